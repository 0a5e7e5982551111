#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

// Windows-1250, the single-byte code page of every file format the program
// reads and writes. Our own table keeps the mapping identical everywhere.
// Byte 0xFF maps to U+02D9, which data texts use as their line-break escape.
namespace Codec1250 {
QString toUnicode(QByteArrayView bytes);
// A text that may come from another program. UTF-8 when it begins with the UTF-8 byte order
// mark (dropped) and is UTF-8. Without the mark, the program's own Windows-1250 is read as
// such; UTF-8 only where it could be no text of the program's (its Windows-1250 reading
// holds a byte the code page leaves without a character). A text that reads validly both
// ways and differently is never guessed: it is read as Windows-1250 with a doubt, why (in
// Polish); empty when the reading is sure. So is the mark before a text that is no UTF-8
// or is the program's own Windows-1250 text.
QString decodeText(QByteArrayView bytes, QString& doubt);
QString textToUnicode(QByteArrayView bytes);   // decodeText, the doubt left unsaid
QByteArray fromUnicode(QStringView text);   // characters without a byte become '?'
// Whether every character of text has its byte.
bool encodable(QStringView text);

// The characters of a text that have no byte (and so become '?'): the first of them in the
// order they first appear, each once, and how many different ones there are in all. Made in
// time linear in the text, whatever it holds.
struct Unencodable {
    QStringList first;
    qsizetype count = 0;
    bool isEmpty() const { return count == 0; }
    // The first ones, then how many more: "中, 文 i jeszcze 3 inne".
    QString text() const;
};
// At most Shown characters are kept in first.
Unencodable unencodable(QStringView text, qsizetype shown = 10);

char16_t byteToChar(unsigned char b);
// -1 when the character has no byte in the code page. The bytes Windows-1250 leaves without
// a character (0x81, 0x83, 0x88, 0x90) are read as the control characters of their number,
// but no text is written with them: nothing the program writes then holds them. 0x98 is
// the data texts' own "˙" and is written.
int charToByte(char16_t c);
}
