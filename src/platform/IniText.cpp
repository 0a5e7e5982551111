/*
 * Turns text into a form that survives a line-based settings file, and back. The way out escapes
 * character by character and leaves plain ones alone; the way in undoes both escape forms and
 * copies the rest. Both work on UTF-16 units, so a character held as a surrogate pair counts as
 * two.
 */
#include "platform/IniText.h"

#include "platform/Codec1250.h"

namespace IniText {

namespace {
int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    return -1;
}

// The number the Count hex digits from At give; -1 unless all of them are there.
int hexNumber(QStringView text, qsizetype at, int count)
{
    if (at + count > text.size())
        return -1;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const int d = hexDigit(text[at + i]);
        if (d < 0)
            return -1;
        n = n * 16 + d;
    }
    return n;
}

QString hex(char16_t c, int digits) { return QString::number(c, 16).toUpper().rightJustified(digits, u'0'); }
}   // namespace

QString hexEscape(char16_t c, bool wide)
{
    // A line feed gives %0A; U+2003 is above 0xFF and gives %u2003 even when wide is false.
    return wide || c > 0xFF ? QStringLiteral("%u") + hex(c, 4) : u'%' + hex(c, 2);
}

bool trimmedAway(QStringView text, qsizetype at)
{
    return (at == 0 || at == text.size() - 1) && text[at].isSpace();
}

QString escaped(QStringView text, Part part, bool codePageOnly)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Blanks inside the text stay; a name also escapes = anywhere, but [ and ; only at its
        // start.
        const bool special = c == u'%' || c < 0x20 || c == 0x7F || trimmedAway(text, i)
            || (part == Part::Name && (c == u'=' || (i == 0 && (c == u'[' || c == u';'))));
        if (special)
            out += hexEscape(c, false);
        else if (codePageOnly && Codec1250::charToByte(c) < 0)
            out += hexEscape(c, true);
        else
            out += QChar(c);
    }
    return out;
}

QString unescaped(QStringView text)
{
    if (!text.contains(u'%'))
        return text.toString();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'%') {
            // The two-digit form is tried first; u is no hex digit, so %u03B1 falls through to the
            // four-digit form.
            if (const int n = hexNumber(text, i + 1, 2); n >= 0) {
                out += QChar(char16_t(n));
                i += 2;
                continue;
            }
            if (i + 1 < text.size() && text[i + 1] == u'u')
                if (const int n = hexNumber(text, i + 2, 4); n >= 0) {
                    out += QChar(char16_t(n));
                    i += 5;
                    continue;
                }
        }
        // A % without its digits, as in "50% off", is kept.
        out += text[i];
    }
    return out;
}

}   // namespace IniText
