#pragma once
// Texts made of the characters that settings and index files treat specially, beside
// plain and Polish letters, blanks of every kind and characters outside Windows-1250.

#include <QString>

#include <random>

inline QString randomIniText(std::mt19937& Rng, int MaxLength)
{
    static const char16_t kAlphabet[] = {u'a', u'Z', u'0', u'u', u'A', u'ą', u'Ż', u' ', u'\t', u'%', u'=', u'[', u']',
                                         u';', u'\\', u'\r', u'\n', u',', u'"', 0x01, 0x7F, 0x85, 0xA0, 0x2003,
                                         0x3000, 0x4E2D, 0x20AC, 0x00C0};
    QString s;
    const int length = 1 + int(Rng() % unsigned(MaxLength));
    for (int i = 0; i < length; ++i)
        s += QChar(kAlphabet[Rng() % std::size(kAlphabet)]);
    return s;
}
