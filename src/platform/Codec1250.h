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
// A text that may come from another program: UTF-8 when it begins with the UTF-8 byte
// order mark (dropped) and is UTF-8, or is valid UTF-8 with at least one multi-byte
// character that gives only characters of Windows-1250 (or could be no Windows-1250);
// else Windows-1250, so that what the program wrote always reads back as written. A text
// valid both ways whose Windows-1250 reading is no Polish text, and the mark before a text
// that is no UTF-8, are read as Windows-1250 with a doubt: why (in Polish); empty when the
// reading is sure.
QString decodeText(QByteArrayView bytes, QString& doubt);
QString textToUnicode(QByteArrayView bytes);   // decodeText, the doubt left unsaid
QByteArray fromUnicode(QStringView text);   // characters without a byte become '?'
// The characters of text that have no byte (and so become '?'), each once, in the order
// they first appear; empty when the whole text has its bytes.
QStringList unencodable(QStringView text);
char16_t byteToChar(unsigned char b);
// -1 when the character has no byte in the code page.
int charToByte(char16_t c);
}
