#pragma once
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TF3IFile;
class TLoadBudget;
class TFormulData;
class TFormulField;
class TStringList;
struct TBlockKeys;

// The saved set data file: an F3I container with one text record per document.
// A record is a short header block ("[FileInfo]" in the first record only, then
// "[Files]" with the form symbol, the definition file name and the file kind)
// followed by the document's data text.

// The kind this program writes into "DedicationId".
QString DataFileDedicationId();   // "ZEFO2006NG_1_1"
// Filter and default extension of the open and save dialogs.
QString DataFileDialogFilter();
QString DataFileDefaultExt();     // "ZEFO2007NG"
// The file name with its extension replaced by the backup extension.
QString DataFileBackupName(const QString& FileName);
// Copies the data file over the backup copy. The old backup is replaced only
// by a complete copy; a missing file or a failing copy leaves it as it was (a
// new set has nothing to copy). Answers "" or, when the backup's name belongs to a
// folder or another thing that is not a regular file, the Polish note that no
// backup was made.
QString MakeDataFileBackup(const QString& FileName);
// Records are compressed unless the application parameter "NOZIP" is true or
// the command line carries -NOZIP=.
bool DataFileCompressed();

// Appends one document's record lines to Lines. First adds the "[FileInfo]"
// block naming Symbols (every form symbol of the set, in saving order). A
// document that could not be opened gives its kept text unchanged.
void AppendDataRecordLines(TFormulData& Data, bool First, const QStringList& Symbols, bool WithEmpty,
                           bool SysValues, bool ExtSymbols, TStringList& Lines);
// The form symbols of Docs in their order.
QStringList DataFileSymbols(const std::vector<TFormulData*>& Docs);

// The data-transfer text of Docs: each document's record lines between
// "[BEGINDATA]" and "[ENDDATA]" appended to Strings.
void SaveSetToStrings(const std::vector<TFormulData*>& Docs, TStringList& Strings, bool WithEmpty, bool SysValues,
                      bool ExtSymbols);

// A data-transfer text written set by set, so that only one set need be open at a time.
// The records of each set go at once to a private temporary file; the text is written
// whole at the end, opened by the "[FileInfo]" lines that name the symbols of every set.
// The result is what SaveSetToStrings makes of all the documents in one list.
class TSetTextWriter {
public:
    // Throws EQORError when the temporary file cannot be made.
    TSetTextWriter();
    ~TSetTextWriter();
    TSetTextWriter(const TSetTextWriter&) = delete;
    TSetTextWriter& operator=(const TSetTextWriter&) = delete;

    // The records of the next set's documents, in saving order. Throws EQORError.
    void AddSet(const std::vector<TFormulData*>& Docs, bool WithEmpty, bool SysValues, bool ExtSymbols);
    // Writes the whole text to FileName through a temporary file renamed into place.
    // False when it did not reach the disk whole (the file on disk stays as it was);
    // Failure then gets why, in Polish.
    bool SaveToFile(const QString& FileName, QString* Failure = nullptr);
    // The notes of UnencodableCharacterNotes for every set added, the first ones named.
    QStringList UnencodableNotes() const;

private:
    std::unique_ptr<class QFile> m_body;
    QStringList m_symbols;
    std::unique_ptr<class TUnencodableNotes> m_unencodable;
    int m_documents = 0;
};

// What a set file was on disk when a window last read or wrote it. Another copy of the
// program that saves the same set replaces the file, which changes its stamp.
struct TDataFileStamp {
    QString FileName;   // empty: nothing known
    qint64 Size = -1;
    qint64 Modified = 0;   // nanoseconds
    quint64 Device = 0;
    quint64 Inode = 0;

    // Of the file as it is now; FileName stays empty for a file that is not there.
    static TDataFileStamp Of(const QString& FileName);
    bool operator==(const TDataFileStamp&) const = default;
};

// Whether the file named by Known has changed on disk since Known was taken (it was
// replaced or written); a file that is gone has not, nothing of it can be lost.
bool DataFileChangedOnDisk(const TDataFileStamp& Known);
// The question before such a file is written over: Yes overwrites, No saves under
// another name, Cancel does not save. Cancel is the default.
QString DataFileChangedOnDiskText(const QString& FileName);

// Where a document was read from: the number of its block in the text (of its record in a
// file) and whether its fields were keyed by their numbers. The ID its block gave is the
// reader's (GivenIDVariable), which tells an empty ID from none; GivenID stands for it where
// the block was not read (a document kept unopened).
void NoteDocumentOrigin(TFormulData& Data, int Block, const TBlockKeys& Keys);
// The records of the document then carry its "ID=", "MDID" and "LDID" lines as its input
// gave them, whatever the reading linked: IDs given twice or naming no document, and main
// documents left unlinked in a circle, stay the user's to see and mend.
void WriteLinksAsGiven(TFormulData& Data);
// The ID the document's block gave it (empty too); for a block that gave none, "BLOK" and
// the block's number, so that the same input is written the same; else its own.
QString InputDocumentID(const TFormulData& Data);
// The document as the person who wrote its input knows it, for the messages of a batch run:
// "PIT37_12 (blok 2, ID kowalski)", "(blok 2, bez ID)" for a block that gave no ID (never the
// ID made when it was read), "(blok 2, puste ID)" for "ID="; by its symbol and ID alone when it was not read from an input.
QString InputDocumentName(const TFormulData& Data);
// A position as the form prints it and, where that differs, by the key its input used:
// "89a (299)".
QString InputPositionName(const TFormulField& Field);

// The lines of a data-transfer text whose characters the code page of the file cannot
// hold (they are written as "?"): one Polish note each, naming the document and the
// position (or the line's key outside the field values) and the characters. A block that
// has the ID of one of Docs (those it was written from) names it by InputDocumentName.
// A text of any size gives a message that fits the screen: the first lines are named, each
// with its first characters and how many in all, and one more note counts the other lines.
QStringList UnencodableCharacterNotes(const QStringList& Lines, const std::vector<TFormulData*>& Docs = {});

// The notes of UnencodableCharacterNotes gathered over the texts of many sets, named up to
// the same bound.
class TUnencodableNotes {
public:
    void AddText(const QStringList& Lines, const std::vector<TFormulData*>& Docs);
    bool IsEmpty() const { return m_lines == 0; }
    QStringList Notes() const;

private:
    QStringList m_named;
    qsizetype m_lines = 0;   // lines that lost characters, named or not
};

enum class TDataFileWriteResult {
    Saved,            // renamed into place
    WriteProtected,   // refused before anything was written (message shown)
    Failed,           // the write to disk failed (message naming the file shown)
};

// Writes Docs (saving order) to FileName as data records: the backup copy
// first (a backup that cannot be made because a folder or the like holds its
// name is told, and the save goes on), then the container, which reaches the
// disk through a temporary file renamed into place. An error while the records are assembled is passed on and
// leaves the file on disk as it was. A failed write names the file and what the
// system says stands in its way.
TDataFileWriteResult WriteDataFile(const QString& FileName, const std::vector<TFormulData*>& Docs, bool WithEmpty,
                                   bool SysValues, bool ExtSymbols);

// The message texts of a failing read or save.
QString DataFileMissingText(const QString& FileName);
QString DataFileUnreadableText(const QString& FileName);
QString DataFileForeignText(const QString& FileName, const QString& DedicationName);
QString DataFileNoKindText(const QString& FileName);
QString DataFileWriteProtectedText();
// The two lines appended to a damaged record before it is loaded.
QStringList DataFileDamageLines();

// Asked for a file of a kind that is not accepted: Kind and Name may be
// changed; Action 0 refuses, 1 abandons silently, 2 reads on.
using TDataFileDedicationHandler = std::function<void(const QString& FileName, QString& Kind, QString& Name,
                                                      const QStringList& FirstRecord, int& Action)>;

// Reads a data file record by record. Open makes the file-level checks and
// shows their messages; NextRecord then hands out the records one by one,
// starting with the first.
class TDataFileReader {
public:
    enum class TOpenResult {
        Data,         // a data file of an accepted kind (or read on by the handler)
        Definition,   // a form definition container: load it as a definition
        Failed,       // missing, unreadable or refused; the message was shown
        Abandoned,    // the handler abandoned it; nothing shown
    };

    // The file is a load of its own, or part of the load Budget belongs to.
    explicit TDataFileReader(const QString& FileName);
    TDataFileReader(const QString& FileName, TLoadBudget& Budget);
    ~TDataFileReader();
    TDataFileReader(const TDataFileReader&) = delete;
    TDataFileReader& operator=(const TDataFileReader&) = delete;

    TOpenResult Open(const TDataFileDedicationHandler& OnDedication = {});
    // The next record's lines, with the damage lines appended when its
    // checksum did not match (ending each of its "[BEGINDATA]" blocks). The load
    // the reader is part of may then take more by what the record holds
    // (TLoadBudget::GrantRecord), once its lines are paid for. False
    // when reading has ended: the container is at its end, or the record handed
    // out last began with "[D3I]". Errors of a damaged container are passed on.
    bool NextRecord(QStringList& Lines);
    // Whether the record handed out last was damaged (and got the damage lines).
    bool LastRecordDamaged() const { return FLastDamaged; }
    // The records the container says it holds (0 before it is open).
    int RecordCount() const;
    void Close();

    const QString& FileName() const { return FFileName; }
    const QString& DedicationId() const { return FDedicationId; }
    const QString& DedicationName() const { return FDedicationName; }

private:
    std::unique_ptr<TF3IFile> openContainer() const;

    QString FFileName;
    TLoadBudget* FBudget = nullptr;
    std::unique_ptr<TF3IFile> FFile;
    QStringList FFirstRecord;
    qint64 FFirstStored = 0;   // its bytes in the file, its header's with them
    bool FFirstDamaged = false;
    bool FFirstPending = false;
    bool FStop = false;
    bool FLastDamaged = false;
    QString FDedicationId;
    QString FDedicationName;
};

// The documents of the data file FileName as the blocks of a data-transfer text, each record's
// documents ended by "[ENDDATA]", read as part of the load Budget belongs to: so a batch run
// converts a saved set set by set, as it converts a transfer text. Lines gets them, appended
// record by record as they are read, only when the file opens as Data.
TDataFileReader::TOpenResult ReadDataFileBlocks(const QString& FileName, TLoadBudget& Budget, TStringList& Lines);
