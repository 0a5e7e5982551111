#pragma once
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// Language and code page of a version record (0x0415, 0x04E2: Polish, Windows-1250).
struct TVersionTranslation {
    quint16 Language = 0;
    quint16 CodePage = 0;
};

// A version record: translations, string values per translation ("041504E2")
// and the fixed versions, most significant 32 bits in the upper half.
struct TVersionBlock {
    QList<TVersionTranslation> Translations;
    QHash<QString, QHash<QString, QString>> StringFileInfo;
    quint64 FileVersion = 0;
    quint64 ProductVersion = 0;
};

// The program's own record, made from the build's version numbers.
TVersionBlock ProgramVersionBlock();

class TVersionInfo {
public:
    // Only the program's own file carries a record.
    explicit TVersionInfo(const QString& FileName);
    TVersionInfo(const QString& FileName, std::optional<TVersionBlock> Block);

    bool Valid() const { return Block.has_value(); }
    QString GetFileName() const { return FileName; }
    std::optional<TVersionTranslation> GetTranslation() const;
    QString GetTranslationHex() const;
    QString GetStringValue(const QString& Name) const;
    QString GetComments() const;
    QString GetCompanyName() const;
    QString GetProductName() const;
    // Fall back to the fixed version when the string value is empty.
    QString GetFileVersion() const;
    QString GetProductVersion() const;
    quint64 GetFixedFileVersion() const;
    quint64 GetFixedProductVersion() const;
    // Last modification as a day serial; 0 when the file does not exist.
    double GetFileDate() const;

private:
    QString FileName;
    std::optional<TVersionBlock> Block;
};

// "major.minor.release.build" from the four 16-bit parts, most significant first.
QString VersionToStr(quint64 Version);

// The one shared instance: the first call decides the file (empty: the program
// itself), later calls return it whatever name they pass.
TVersionInfo& GetVersionInfo(const QString& FileName = QString());
