#include <gtest/gtest.h>

#include "platform/Codec1250.h"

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
