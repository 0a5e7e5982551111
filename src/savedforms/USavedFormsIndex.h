#pragma once
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

#include "foundation/controls/UQORForm.h"

class QLabel;
class QPushButton;
class TFastMemIniFile;
class TStringList;

// The index of saved sets: an INI file in the documents folder that lists the taxpayers
// found in the saved data files ([podatnicy]: key=display name) and, per taxpayer, the
// data files holding them ([formul_<key>]: path relative to the documents folder=file
// name without extension).
//
// Keys and paths come from typed names and file names. A character the INI text would
// take as structure ("=", "[", "]", ";", line breaks, "%", blanks at either end, one
// the code page has no byte for) is written as "%" and two hex digits ("%u" and four for
// the last kind), so no name can break a line or a section; every other text is written
// as it stands.

// The section of the taxpayers.
inline constexpr const char* kTaxpayersSection = "podatnicy";

QString EncodeIndexText(const QString& Text);
QString DecodeIndexText(const QString& Text);

// The documents folder + IndexName + ".index".
QString SavedFormsIndexFileName(const QString& IndexName);
// Lower-cased, then upper-case at the start and after every blank and '-'.
QString TitleCaseWords(const QString& Text);

// FileName relative to Folder as the index keeps it: "\" between folders, "..\" per
// level climbed, every name encoded.
QString SavedFormsRelativePath(const QString& FileName, const QString& Folder);
// A stored path read back as a path below Folder (Folder + the decoded path).
QString SavedFormsStoredPathToFile(const QString& StoredPath, const QString& Folder);

// One name=value line of the index, decoded.
struct TIndexLine {
    QString Name;
    QString Value;
    QString RawName;   // as the file holds it
};
// The decoded lines of a section in their order.
QList<TIndexLine> ReadIndexSection(const TFastMemIniFile& Index, const QString& Section);
// "formul_" + the key as the file holds it.
QString SavedFormsFileSection(const QString& RawKey);
// Whether every taxpayer of the index has a file. The index never keeps one without, so a
// taxpayer without means the file was cut short.
bool SavedFormsIndexIsWhole(const TFastMemIniFile& Index);

using TIndexFields = std::array<int, 3>;
// The entries of one record (its lines) of FileName: the taxpayer from TaxpayerFields
// and, when given, the spouse from SpouseFields. Keys written are added to SeenKeys.
void WriteIndexEntries(TFastMemIniFile& Index, const QStringList& RecordLines, const QString& FileName,
                       const std::optional<TIndexFields>& SpouseFields, const TIndexFields& TaxpayerFields,
                       TStringList* SeenKeys);
// The entries of every return record of a data file. A file that is not a container
// throws EQORError; a damaged record ends the reading of that file.
void AddFileToSavedFormsIndex(TFastMemIniFile& Index, const QString& FileName, const QString& IndexName,
                              TStringList* SeenKeys);
// After a save: the file's old entries go, its records' entries come. Throws EQORError.
void UpdateSavedFormsIndex(const QString& FileName, const QString& IndexName);
// Removes FileName from the index and from the disk. A file that exists outside the
// documents folder is neither deleted nor removed: false then.
bool DeleteSavedFormsFile(const QString& FileName);
// Whether FileName lies inside Folder (their canonical paths, links resolved), so the program
// may delete it. A name holding a NUL never does.
bool IsInsideFolder(const QString& FileName, const QString& Folder);

// The index made anew from the data files (names ending with DataExtension) of Folder
// and its sub-folders, written in one step over the old one. Progress is called with
// every path visited; true from it stops the rebuild and leaves the old index as it was:
// false returned then. A data file that cannot be read (no container, damaged, a FIFO) is
// left out, and all such are named in one message once the index is written.
using TRebuildProgress = std::function<bool(const QString& Path)>;
bool BuildSavedFormsIndex(const QString& Folder, const QString& IndexName, const QString& DataExtension,
                          const TRebuildProgress& Progress);

// The box shown while the index is made anew.
class TForm_TrwaSynchronizacja : public TQORForm {
    Q_OBJECT
public:
    explicit TForm_TrwaSynchronizacja(QWidget* Owner = nullptr);

    bool Cancelled() const { return m_Cancelled; }
    void SetCancelled(bool Value) { m_Cancelled = Value; }
    QLabel* Label1 = nullptr;
    QPushButton* BitBtn1 = nullptr;

protected:
    void reject() override;

private:
    bool m_Cancelled = false;
};

// The box while a rebuild runs, else none.
TForm_TrwaSynchronizacja* RebuildProgressBox();
// With a box: lets pending events run, shows Path and returns whether the user asked
// to stop. Without one: false.
bool ShowRebuildProgress(const QString& Path);

// BuildSavedFormsIndex with the progress box over Owner, which is disabled meanwhile.
// False when the user stopped it. Everything is put back however it ends.
bool RebuildSavedFormsIndex(QWidget* Owner, const QString& Folder, const QString& IndexName,
                            const QString& DataExtension);
