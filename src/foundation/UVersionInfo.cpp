/*
 * Builds the version record of the running program and answers questions about a file's version.
 * The one-argument constructor compares resolved paths and gives the record to the program's own
 * file alone; for another file the text readers return empty strings and the fixed versions are 0,
 * while the modification date still comes from the disk. A string is found in two steps: the first
 * translation becomes a hexadecimal key, and that key selects the table in which the name is
 * looked up.
 */
#include "foundation/UVersionInfo.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "ZefoVersion.h"
#include "platform/Clock.h"

namespace {
// Each part must fit in 16 bits, because nothing is masked and a larger one would run into its
// neighbour: 2, 1, 3, 4 gives 0x0002000100030004.
constexpr quint64 versionPair(quint64 a, quint64 b, quint64 c, quint64 d)
{
    return (a << 48) | (b << 32) | (c << 16) | d;
}

QString programFilePath()
{
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

bool isProgramFile(const QString& fileName)
{
    // Canonical paths make a symbolic link to the program match too. A file that does not exist
    // has an empty canonical path, so an unknown own path must not count as equal to it.
    const QString own = QFileInfo(programFilePath()).canonicalFilePath();
    return !own.isEmpty() && QFileInfo(fileName).canonicalFilePath() == own;
}
}

TVersionBlock ProgramVersionBlock()
{
    TVersionBlock block;
    block.Translations.append({0x0415, 0x04E2});
    const QString version = QStringLiteral(ZEFO_VERSION_TEXT);
    // The key must be what GetTranslationHex makes of the first translation above, or no string is
    // found.
    block.StringFileInfo.insert(QStringLiteral("041504E2"), {
        {QStringLiteral("ProductName"), QStringLiteral(ZEFO_PRODUCT_NAME)},
        {QStringLiteral("FileVersion"), version},
        {QStringLiteral("ProductVersion"), version},
        {QStringLiteral("CompanyName"), QStringLiteral("Zefo")},
        {QStringLiteral("Comments"), QStringLiteral("Rozliczenie podatków za 2007 rok.")},
    });
    block.FileVersion = block.ProductVersion = versionPair(
        ZEFO_VERSION_MAJOR, ZEFO_VERSION_MINOR, ZEFO_VERSION_RELEASE, ZEFO_VERSION_BUILD);
    return block;
}

TVersionInfo::TVersionInfo(const QString& FileName)
    : TVersionInfo(FileName, isProgramFile(FileName) ? std::optional(ProgramVersionBlock()) : std::nullopt)
{
}

TVersionInfo::TVersionInfo(const QString& FileName, std::optional<TVersionBlock> Block)
    : FileName(FileName), Block(std::move(Block))
{
}

std::optional<TVersionTranslation> TVersionInfo::GetTranslation() const
{
    if (!Block || Block->Translations.isEmpty())
        return std::nullopt;
    return Block->Translations.first();
}

QString TVersionInfo::GetTranslationHex() const
{
    const auto translation = GetTranslation();
    if (!translation)
        return {};
    // Padding keeps the leading zero (0x0415 gives "0415"), and upper case is needed because the
    // digits come out as "04e2" while the table lookup is case-sensitive.
    return QStringLiteral("%1%2")
        .arg(translation->Language, 4, 16, QLatin1Char('0'))
        .arg(translation->CodePage, 4, 16, QLatin1Char('0'))
        .toUpper();
}

QString TVersionInfo::GetStringValue(const QString& Name) const
{
    if (!Block)
        return {};
    return Block->StringFileInfo.value(GetTranslationHex()).value(Name);
}

QString TVersionInfo::GetComments() const { return GetStringValue(QStringLiteral("Comments")); }
QString TVersionInfo::GetCompanyName() const { return GetStringValue(QStringLiteral("CompanyName")); }
QString TVersionInfo::GetProductName() const { return GetStringValue(QStringLiteral("ProductName")); }

QString TVersionInfo::GetFileVersion() const
{
    const QString text = GetStringValue(QStringLiteral("FileVersion"));
    return text.isEmpty() && Valid() ? VersionToStr(GetFixedFileVersion()) : text;
}

QString TVersionInfo::GetProductVersion() const
{
    const QString text = GetStringValue(QStringLiteral("ProductVersion"));
    return text.isEmpty() && Valid() ? VersionToStr(GetFixedProductVersion()) : text;
}

quint64 TVersionInfo::GetFixedFileVersion() const { return Block ? Block->FileVersion : 0; }
quint64 TVersionInfo::GetFixedProductVersion() const { return Block ? Block->ProductVersion : 0; }

double TVersionInfo::GetFileDate() const
{
    const QFileInfo info(FileName);
    if (FileName.isEmpty() || !info.isFile())
        return 0.0;
    return DateTimeSerial::fromDateTime(info.lastModified());
}

QString VersionToStr(quint64 Version)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(Version >> 48)
        .arg((Version >> 32) & 0xFFFF)
        .arg((Version >> 16) & 0xFFFF)
        .arg(Version & 0xFFFF);
}

TVersionInfo& GetVersionInfo(const QString& FileName)
{
    // A first call without a name must come after the application object is made; before that the
    // path is empty and this instance stays without a record.
    static TVersionInfo shared(FileName.isEmpty() ? programFilePath() : FileName);
    return shared;
}
