#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "formengine/UFormUtils.h"
#include "formengine/UFormulData.h"
#include "formengine/USourceElements.h"
#include "foundation/ULoadBudget.h"
#include "platform/QORError.h"

#include "../CraftedPictures.h"

namespace {

// A one-colour picture of the size given: a few kilobytes as PNG, whatever its size decoded.
QString pngHex(int Width, int Height)
{
    QImage img(Width, Height, QImage::Format_Mono);
    img.fill(0);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return QString::fromLatin1(bytes.toHex());
}

// Count pictures named Prefix1..PrefixCount of the size given, as picture sections or
// as the binary sections of older definitions.
QString definitionWithPictures(const QString& Prefix, int Count, int Width, int Height, bool Binary)
{
    QString text;
    const QString hex = pngHex(Width, Height);
    for (int i = 1; i <= Count; ++i) {
        text += Binary ? QStringLiteral("[RYSUNEK_BIN]\nNAZWA=%1%2\nRODZAJ=0\nDANE=%3\n")
                       : QStringLiteral("[RYSUNEK]\nNAZWA=%1%2\nRODZAJ=0\nP1.X=10\nP1.Y=10\nP2.X=200\nP2.Y=200\nDANE=%3\n");
        text = text.arg(Prefix).arg(i).arg(hex);
    }
    return text;
}

TFormDefinitionPtr parse(const QString& Text)
{
    TStringList lines;
    lines.SetText(QStringLiteral("[OPIS]\nSYMBOL=OBRAZKI\n") + Text);
    return ParseFormDefinition(&lines, 1);
}

TEST(DefinitionPictures, PicturesTakingFarMoreThanAnyRealDefinitionRefuseItAsDamaged)
{
    const struct {
        const char* prefix;
        int count, width, height;
        bool binary;
    } cases[] = {
        {"wielki", 20, 7000, 4500, false},   // each alone beyond the share
        {"wiele", 30, 2000, 1500, false},    // 12 MB each: the sixth is one too many
        {"bin", 30, 2000, 1500, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        const QString text = definitionWithPictures(QString::fromLatin1(c.prefix), c.count, c.width, c.height, c.binary);
        ASSERT_LT(text.size(), 1 << 20);
        QString error;
        try {
            parse(text);
        } catch (const EQORError& e) {
            error = e.text();
        }
        EXPECT_EQ(error, QStringLiteral("W danych z definicją dokumentu stwierdzono uszkodzenia lub celowe zmiany !"));
        // Nothing of the refused definition stays behind (the named pictures of the
        // binary sections belong to no element and stay until the program ends).
        for (int i = 1; i <= c.count && !c.binary; ++i)
            EXPECT_EQ(FindPicture(QStringLiteral("%1%2").arg(QString::fromLatin1(c.prefix)).arg(i)), nullptr) << i;
    }
}

TEST(DefinitionPictures, PicturesOfRealSizeLoadAndGoWithTheDefinition)
{
    // A background of 150 dpi behind each of four pages, and small pictures besides.
    {
        const TFormDefinitionPtr definition =
            parse(definitionWithPictures(QStringLiteral("strona"), 4, 1240, 1754, false)
                  + definitionWithPictures(QStringLiteral("godlo"), 20, 120, 140, false));
        ASSERT_NE(definition, nullptr);
        for (int i = 1; i <= 4; ++i) {
            const QImage* page = FindPicture(QStringLiteral("strona%1").arg(i));
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->size(), QSize(1240, 1754));
        }
        ASSERT_NE(FindPicture(QStringLiteral("godlo20")), nullptr);
        EXPECT_EQ(FindPicture(QStringLiteral("godlo20"))->size(), QSize(120, 140));
    }
    EXPECT_EQ(FindPicture(QStringLiteral("strona1")), nullptr);
}

// A picture is paid for by what its decoder allocates: the frame an icon holds, not the
// size its directory states, and eight bytes a pixel of a 16-bit picture, not four. One
// that cannot be decoded refuses the definition as damaged; text a picture carries is
// never read, however much it inflates to.
TEST(DefinitionPictures, APictureIsPaidForWhatItDecodesToNotWhatItsHeaderStates)
{
    constexpr qint64 kFloor = qint64(16) << 20;
    const TScopedLoadFloor floor(kFloor);
    const struct {
        const char* name;
        QByteArray bytes;
        bool refused;
    } cases[] = {
        // 25 MB behind a directory entry of 16 x 16: the decoder is stopped.
        {"ikona", CraftedIcon(QSize(16, 16), QSize(2500, 2500)), true},
        {"uszkodzony", PngWithBadChecksum(CraftedPng(QSize(1, 1))), true},
        {"opisany", PngWithChunks(CraftedPng(QSize(1, 1)), QList<QByteArray>(20, PngTextChunk("zTXt", 7900000))), false},
        // 26 MB decoded, 13 MB at four bytes a pixel: its header already says it does not fit.
        {"glebia16", CraftedPng(QSize(1800, 1800), QImage::Format_RGBA64), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QStringLiteral("[RYSUNEK]\nNAZWA=%1\nRODZAJ=0\nP1.X=10\nP1.Y=10\nP2.X=200\nP2.Y=200\nDANE=%2\n")
                                 .arg(QString::fromLatin1(c.name), QString::fromLatin1(c.bytes.toHex()));
        ASSERT_LT(text.size(), 1 << 20);
        TFormDefinitionPtr definition;
        QString error;
        try {
            definition = parse(text);
        } catch (const EQORError& e) {
            error = e.text();
        }
        EXPECT_EQ(error, c.refused ? QStringLiteral("W danych z definicją dokumentu stwierdzono uszkodzenia lub celowe zmiany !")
                                   : QString());
        const QImage* picture = FindPicture(QString::fromLatin1(c.name));
        EXPECT_EQ(picture != nullptr, !c.refused);
        if (picture) {
            EXPECT_EQ(picture->size(), QSize(1, 1));
        }
    }
}

}   // namespace
