#pragma once
#include <QString>
#include <QVariant>

#include <memory>

#include "foundation/TStringList.h"

// Text forms of non-text values wherever the program keeps values as text (INI files and
// the settings store), the same under every locale:
// - Booleans "1" and "0";
// - integers in plain decimal, "-" for negatives;
// - floating-point numbers with "." as decimal point and the fewest digits that read back
//   to the same number ("0.1", "2.5e-07", "1e+21");
// - texts as they are, an unassigned value as the empty text; anything else as QVariant
//   writes it (dates in ISO form).
QString IniBoolText(bool Value);
QString IniFloatText(double Value);
QString IniValueText(const QVariant& Value);

// An INI file held in memory. Section and key names are matched without regard to case and
// keep the spelling they were first written with; sections and keys keep their order.
// The file is Windows-1250 text with CR LF line ends: "[section]", then its lines, then an
// empty line. Reading trims every line and the name and value around the first "=",
// skips empty lines and lines starting with ";", and drops lines before the first section;
// a line without "=" is kept as it is. When a name occurs twice the first one counts.
class TMemIniFile : public TObject {
public:
    // Loads FileName; a missing file (or no name) gives an empty INI. Throws EQORError naming
    // the file when an existing one cannot be read, is no regular file or is past 1 MB.
    explicit TMemIniFile(const QString& FileName = QString());
    ~TMemIniFile() override;
    TMemIniFile(const TMemIniFile&) = delete;
    TMemIniFile& operator=(const TMemIniFile&) = delete;

    const QString& FileName() const;
    // A new file name; with Reload the content is read from it (as the constructor does).
    void Rename(const QString& FileName, bool Reload);
    void Clear();

    QString ReadString(const QString& Section, const QString& Ident, const QString& Default) const;
    void WriteString(const QString& Section, const QString& Ident, const QString& Value);
    // Texts that are not whole numbers read as Default.
    int ReadInteger(const QString& Section, const QString& Ident, int Default) const;
    void WriteInteger(const QString& Section, const QString& Ident, int Value);
    // Any whole number other than 0 is true; other texts read as Default.
    bool ReadBool(const QString& Section, const QString& Ident, bool Default) const;
    void WriteBool(const QString& Section, const QString& Ident, bool Value);
    double ReadFloat(const QString& Section, const QString& Ident, double Default) const;
    void WriteFloat(const QString& Section, const QString& Ident, double Value);

    bool SectionExists(const QString& Section) const;
    bool ValueExists(const QString& Section, const QString& Ident) const;
    // These three empty Strings first.
    void ReadSection(const QString& Section, TStringList& Strings) const;   // key names
    void ReadSections(TStringList& Strings) const;
    void ReadSectionValues(const QString& Section, TStringList& Strings) const;   // lines
    void EraseSection(const QString& Section);
    void DeleteKey(const QString& Section, const QString& Ident);

    // The content as the lines of the file, and the content replaced by such lines.
    void GetStrings(TStringList& List) const;
    void SetStrings(const TStringList& List);

    // The file holds what the user typed: it is written as the owner's alone, as the
    // settings store's file is.
    void SetPrivate(bool Private);

    // Changes since the content was loaded or last written.
    bool Modified() const;
    // The most a file is read from, and so the most written to one.
    static constexpr qint64 MaxFileBytes = qint64(1) << 20;
    // What UpdateFile would write.
    QByteArray FileBytes() const;
    // Writes the file (nothing without a file name). Throws EQORError naming the file when
    // that fails, or when the content is past MaxFileBytes, which the file would not be read
    // back from; the content stays unsaved.
    virtual void UpdateFile();

private:
    struct Data;
    std::unique_ptr<Data> d;
};

// A TMemIniFile that writes its unsaved changes to its file when it goes, if it has a file
// name. A failure there is swallowed (a destructor never throws): whoever must know calls
// UpdateFile first.
class TAutoSaveMemIniFile : public TMemIniFile {
public:
    using TMemIniFile::TMemIniFile;
    ~TAutoSaveMemIniFile() override;
};
