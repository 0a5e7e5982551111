/*
 * Checks that opening a definition file counts as one load: what reading the container and parsing
 * its definitions take is added up, and going over the budget gives an error text that names the
 * file. Each case writes its records to a temporary file through TF3IFile, and openDefinition then
 * reads and parses them. The same record maker runs twice, with the full number of parts, which
 * must be refused, and with a tenth of it, which must open.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "formengine/UDefinitionCache.h"
#include "formengine/UFormulData.h"
#include "foundation/UF3I.h"
#include "foundation/ULoadBudget.h"
#include "platform/QORError.h"

using namespace Qt::StringLiterals;

namespace {

QByteArray dig(const QByteArray& Body)
{
    return ".DIG_V_1.0.0#U=0#D=2007-01-15##\r\n[OPIS]\r\nSYMBOL=PROBA\r\n[KARTKA]\r\nNRSTR=1\r\n" + Body;
}

// One colour compresses to very little, but decoded the picture takes 600 * 600 * 4 = 1440000
// bytes. One of them fits into the 4194304 bytes set below, ten do not.
QByteArray picture(int Index)
{
    QImage img(600, 600, QImage::Format_RGBA8888);
    img.fill(0);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return "[RYSUNEK]\r\nNAZWA=budzet" + QByteArray::number(Index) + "\r\nRODZAJ=0\r\nDANE=" + png.toHex() + "\r\n";
}

// Reads the container and parses each of its definitions, as opening the file does;
// the text of the error that stopped it, if one did.
QString openDefinition(const QString& Path)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        return u"not opened"_s;
    try {
        const TDefinitionContainer container(&file);
        container.RethrowFailure();
        for (int i = 0; i < container.Records().size(); ++i) {
            // Records of another kind, such as the ".INF_" one written first, are not parsed. The
            // signature line is cut off before the rest goes to the parser.
            const QByteArray& payload = container.Records()[i].Payload;
            if (payload.startsWith(".DIG_"))
                container.Definition(i, payload.mid(payload.indexOf('\n') + 1));
        }
    } catch (const EQORError& e) {
        return e.text();
    }
    return QString();
}

TEST(DefinitionContainer, ReadingAndParsingAreOneLoadOfTheFileWhoseRefusalNamesIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"wzor.AFDef"_s);
    const struct {
        const char* what;
        int parts;   // in the accepted file a tenth of them
        std::function<QList<QByteArray>(int)> records;
    } cases[] = {
        {"lines", 12000, [](int n) { return QList<QByteArray>{dig(QByteArray("[KRESKA]\r\n").repeated(n))}; }},
        {"fields", 4000,
         [](int n) {
             QByteArray fields;
             for (int i = 1; i <= n; ++i)
                 fields += "[POLE]\r\nNRP=" + QByteArray::number(i) + "\r\n";
             return QList<QByteArray>{dig(fields)};
         }},
        // Long lines: their characters are held beside the record's bytes while parsed.
        {"long keys in [PARAM]", 1000,
         [](int n) {
             QByteArray keys = "[PARAM]\r\n";
             for (int i = 0; i < n; ++i)
                 keys += "K" + QByteArray::number(i) + QByteArray(1990, 'x') + "=1\r\n";
             return QList<QByteArray>{dig(keys)};
         }},
        // Each record alone within the budget: together they are not.
        {"a picture in each of many records", 10,
         [](int n) {
             QList<QByteArray> records;
             for (int i = 0; i < n; ++i)
                 records << dig(picture(i));
             return records;
         }},
    };
    // Lowers the budget for this scope, so that small files are enough to go over it.
    const TScopedLoadFloor floor(4 << 20);
    for (const auto& c : cases) {
        for (const bool refused : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (refused ? " refused" : " accepted"));
            QFile::remove(path);
            {
                // The inner scope destroys the writer before the file is opened for reading.
                TF3IFile file(path, true);
                file.WriteRecord(QByteArray(".INF_V_1.0.0##\r\ninfo\r\n"), true, QString(), false);
                for (const QByteArray& r : c.records(refused ? c.parts : c.parts / 10))
                    file.WriteRecord(r, true, QString(), false);
                ASSERT_TRUE(file.SaveToDisk());
            }
            EXPECT_EQ(openDefinition(path), refused ? TLoadBudget::DamagedText(path) : QString());
        }
    }
}

}   // namespace
