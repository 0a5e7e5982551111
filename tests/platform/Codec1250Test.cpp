#include <gtest/gtest.h>

#include "platform/Codec1250.h"

using namespace Qt::StringLiterals;

TEST(Codec1250, EveryByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    EXPECT_EQ(Codec1250::fromUnicode(Codec1250::toUnicode(all)), all);
}

TEST(Codec1250, PolishLettersAndLineBreakEscape)
{
    const QString text = QStringLiteral("Zażółć gęślą jaźń ŁÓDŹ");
    const QByteArray bytes = Codec1250::fromUnicode(text);
    EXPECT_EQ(bytes.size(), text.size());
    EXPECT_EQ(static_cast<unsigned char>(bytes[2]), 0xBF);   // ż
    EXPECT_EQ(Codec1250::toUnicode(bytes), text);
    EXPECT_EQ(Codec1250::toUnicode(QByteArray("\xFF")), QString(QChar(0x02D9)));
}

TEST(Codec1250, UnmappableCharacterBecomesQuestionMark)
{
    EXPECT_EQ(Codec1250::fromUnicode(u"a\u4E2Db"), QByteArray("a?b"));
}

TEST(Codec1250, TextFromAnotherProgramIsReadAsUtf8WhenItIsSome)
{
    const QString polish = QStringLiteral("Zażółć gęślą jaźń");
    const struct {
        const char* what;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"UTF-8", polish.toUtf8(), polish},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + polish.toUtf8(), polish},
        {"the mark alone", "\xEF\xBB\xBF", QString()},
        {"Windows-1250", Codec1250::fromUnicode(polish), polish},
        {"ASCII", "10=Jan", QStringLiteral("10=Jan")},
        {"line-break escape", "a\xFF" "b", QStringLiteral(u"a\u02D9b")},
        {"cut UTF-8", polish.toUtf8().left(3), Codec1250::toUnicode(polish.toUtf8().left(3))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Codec1250::textToUnicode(c.bytes), c.text) << c.what;
}

// What the program writes reads back as written, though its bytes happen to be UTF-8 too;
// a text that reads validly both ways and differently, or the mark of UTF-8 before a text
// that is none, is read as Windows-1250 and the doubt is said.
TEST(Codec1250, TheProgramsOwnTextReadsBackAndADoubtIsSaid)
{
    const struct {
        const char* what;
        QByteArray bytes;
        QString text;
        bool doubt;
    } cases[] = {
        {"a name whose letters are UTF-8 too", Codec1250::fromUnicode(u"JÓŹWIAK"), u"JÓŹWIAK"_s, false},
        {"another", Codec1250::fromUnicode(u"RÓŻA"), u"RÓŻA"_s, false},
        {"UTF-8 of the code page", u"JÓŹWIAK RÓŻA"_s.toUtf8(), u"JÓŹWIAK RÓŻA"_s, false},
        {"UTF-8 whose Windows-1250 reading holds unused bytes", u"a😀"_s.toUtf8(), u"a😀"_s, false},
        {"UTF-8 beyond the code page", u"MUÑOZ"_s.toUtf8(), Codec1250::toUnicode(u"MUÑOZ"_s.toUtf8()), true},
        {"UTF-8 of another script", u"中文"_s.toUtf8(), Codec1250::toUnicode(u"中文"_s.toUtf8()), true},
        {"the mark before Windows-1250", "\xEF\xBB\xBF" + Codec1250::fromUnicode(u"ŻÓŁW"), u"ŻÓŁW"_s, true},
        {"the mark before Windows-1250 that is UTF-8 too", "\xEF\xBB\xBF" + Codec1250::fromUnicode(u"JÓŹWIAK"),
         u"JÓŹWIAK"_s, true},
        {"the mark before UTF-8 beyond the code page", "\xEF\xBB\xBF" + u"MUÑOZ ЖУК"_s.toUtf8(), u"MUÑOZ ЖУК"_s,
         false},
    };
    for (const auto& c : cases) {
        QString doubt;
        EXPECT_EQ(Codec1250::decodeText(c.bytes, doubt), c.text) << c.what;
        EXPECT_EQ(!doubt.isEmpty(), c.doubt) << c.what;
    }
}
