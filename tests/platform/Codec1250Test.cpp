#include <gtest/gtest.h>

#include "platform/Codec1250.h"

using namespace Qt::StringLiterals;

// Every byte but the four the code page gives no character: they are read as the control
// characters of their number, and no text is written with them, so that nothing the program
// writes is taken for UTF-8 by them.
TEST(Codec1250, EveryByteRoundTrips)
{
    QByteArray all;
    QByteArray written;
    for (int b = 0; b < 256; ++b) {
        all.append(char(b));
        written.append(b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 ? '?' : char(b));
    }
    EXPECT_EQ(Codec1250::fromUnicode(Codec1250::toUnicode(all)), written);
    EXPECT_EQ(Codec1250::toUnicode("\x81\x98"), u"\u0081\u0098"_s);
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
    EXPECT_EQ(Codec1250::fromUnicode(u"a\U0001F600b\u0083"), QByteArray("a??b?"));
}

// The characters a text lacks are counted each once, whatever their number, and the first
// of them named: a note of tens of thousands of them gives a message of one line.
TEST(Codec1250, UnencodableCharactersAreCountedAndTheFirstNamed)
{
    QString many = u"Zażółć "_s;
    // Chinese characters of the basic plane, then of the next one (each two UTF-16 units).
    for (char32_t c = 0x4E00, n = 0; n < 61000; ++n, c = c == 0x9FFF ? 0x20000 : c + 1)
        many += QString::fromUcs4(&c, 1);
    many += many;
    const struct {
        const char* what;
        QString text;
        qsizetype count;
        QString named;
    } cases[] = {
        {"none", u"ŻÓŁW ˙ \u0098"_s, 0, QString()},
        {"one, twice", u"a中b中"_s, 1, u"中"_s},
        {"beyond the basic plane", u"\U0001F600x\U0001F600\U0001F601"_s, 2, u"\U0001F600, \U0001F601"_s},
        {"the control characters of unused bytes", u"\u0081\u0090"_s, 2, u"\u0081, \u0090"_s},
        {"among letters of the code page", u"ĀāĂăĄąĆćĈĉĊċ"_s, 6, u"Ā, ā, Ĉ, ĉ, Ċ, ċ"_s},
        {"sixty-one thousand, twice over", many, 61000,
         u"一, 丁, 丂, 七, 丄, 丅, 丆, 万, 丈, 三 i jeszcze 60990 innych"_s},
    };
    for (const auto& c : cases) {
        const Codec1250::Unencodable lost = Codec1250::unencodable(c.text, 8 + 2 * (c.count > 1000));
        EXPECT_EQ(lost.count, c.count) << c.what;
        EXPECT_EQ(Codec1250::encodable(c.text), c.count == 0) << c.what;
        EXPECT_EQ(lost.text().toStdString(), c.named.toStdString()) << c.what;
    }
    const struct {
        QString text;
        QString named;
    } counted[] = {
        {u"ĀāĈĉĊċĜĝĞ"_s, u"Ā, ā, Ĉ, ĉ, Ċ, ċ, Ĝ, ĝ i jeszcze 1 inny"_s},
        {u"ĀāĈĉĊċĜĝĞğ"_s, u"Ā, ā, Ĉ, ĉ, Ċ, ċ, Ĝ, ĝ i jeszcze 2 inne"_s},
        {u"ĀāĈĉĊċĜĝĞğĠġĢģ"_s, u"Ā, ā, Ĉ, ĉ, Ċ, ċ, Ĝ, ĝ i jeszcze 6 innych"_s},
    };
    for (const auto& c : counted)
        EXPECT_EQ(Codec1250::unencodable(c.text, 8).text().toStdString(), c.named.toStdString());
}

TEST(Codec1250, TextFromAnotherProgramIsReadAsUtf8WhenItIsSome)
{
    const QString polish = QStringLiteral("Zażółć gęślą jaźń ŁÓDŹ");
    const struct {
        const char* what;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"UTF-8 holding a byte Windows-1250 has no character for (Ł)", polish.toUtf8(), polish},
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
        {"a letter before the data text's own \"˙\" (D3 98)", "x\xD3\x98y", u"xÓ\u0098y"_s, false},
        {"a text of the program's that reads as UTF-8 of the code page", Codec1250::fromUnicode(u"MÄ…LLER"),
         u"MÄ…LLER"_s, true},
        {"UTF-8 of the code page without a byte the code page lacks", u"JÓŹWIAK RÓŻA"_s.toUtf8(),
         Codec1250::toUnicode(u"JÓŹWIAK RÓŻA"_s.toUtf8()), true},
        {"UTF-8 holding a byte the code page lacks", u"a😀 Ł"_s.toUtf8(), u"a😀 Ł"_s, false},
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
        EXPECT_EQ(!doubt.isEmpty(), c.doubt) << c.what << " " << doubt.toStdString();
    }
}
