#pragma once
#include <QString>
#include <QStringView>

// How the program's own settings texts ("name=value" lines under "[section]" headers) keep
// any text: one rule, written and read by every store of them. A character that would end a
// line, split a name from its value or open a header or a comment goes as "%" and its two hex
// digits, as "%" itself does; so does a blank of any kind at either end of a part, which
// readers of such texts trim. A store in Windows-1250 writes a character outside the code
// page as "%u" and four hex digits.
namespace IniText {

enum class Part { Section, Name, Value };

QString escaped(QStringView text, Part part, bool codePageOnly = false);
// One character as "%" and two hex digits, or as "%u" and four when wide or beyond them.
QString hexEscape(char16_t c, bool wide);
// Whether the character at At is a blank at an end, which readers trim (QString::trimmed).
bool trimmedAway(QStringView text, qsizetype at);
// What escaped gave back as it was; any other text as it stands.
QString unescaped(QStringView text);

}   // namespace IniText
