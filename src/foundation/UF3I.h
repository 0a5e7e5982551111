#pragma once
#include <QBuffer>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

class QFile;
class QIODevice;
class TLoadBudget;

// F3I: the program's container of named records. A file header line, records
// (each a header line and its stored bytes), and an end marker with the record
// count. All header texts are single bytes in Windows-1250.

struct TF3IVersion {
    quint16 Major = 0;
    quint16 Minor = 0;
    quint16 Release = 0;
};

// Both the file format and the records are written as 1.0.0.
inline constexpr TF3IVersion F3IProgramVersion{1, 0, 0};

// The instance handle the identifiers start with; kept so identifiers look as
// they always did.
inline constexpr quint32 F3IModuleInstance = 4194304;

// Header of the record last written or read.
struct TF3IRecordHeader {
    TF3IVersion Version;
    bool Compressed = false;   // "Z"
    bool Scrambled = false;    // "C"
    bool IsBin = false;
    bool IsText = false;
    QString ScrambleText;      // kept by the writer, cleared by the reader
    QString Name;
    qint64 Size = 0;           // stored bytes
    quint32 CRC = 0;
};

// Version texts: "V_" major "." minor "." release " ". Returns 0 or 20.
int ParseF3IVersion(QByteArrayView text, TF3IVersion& version);
// The template with "_xx.xx.xx" replaced by "_" and the version.
QByteArray FormatF3IVersion(QByteArrayView templ, const TF3IVersion& version);
// 0 equal, 1 the record's is lower, -1 the record's is higher. Minor weighs
// more than Major, Release does not count.
int CompareF3IVersion(const TF3IVersion& programVersion, const TF3IVersion& recordVersion);

// Tokens of a record header line (the text before its line feed).
QByteArray GetF3IRecordKind(QByteArrayView line);
// Each returns 0, or 22 when the token is missing or not a number.
int GetF3IHeaderName(QByteArrayView line, QString& name);
int GetF3IHeaderSize(QByteArrayView line, qint64& size);
int GetF3IHeaderCRC(QByteArrayView line, quint32& crc);

// The lines of a record's text (CR LF, CR or LF end a line; a final break adds none), each
// decoded from its own bytes, so that the whole text is never held decoded at once.
QStringList F3IRecordLines(QByteArrayView bytes);
// How many line breaks F3IRecordLines finds in bytes (it makes one line more at most).
qint64 F3IRecordBreaks(QByteArrayView bytes);

// Instance handle, now as day serial * 10^10, and a process-wide counter
// (one for file identifiers, another for record names).
QString MakeF3IFileId();
QString MakeF3IRecordName();

// Reflected CRC-32 (polynomial EDB88320) without the final inversion.
quint32 CRC32Update(quint32 reg, const void* data, qint64 count);

class TCRC32 {
public:
    TCRC32() = default;
    void Reset() { FCRC = 0xFFFFFFFFu; }
    // From the stream's current position to its end.
    void UpdateFromStream(QIODevice* stream);
    void UpdateFromStream(QByteArrayView data);
    quint32 GetCRC() const { return FCRC; }

private:
    quint32 FCRC = 0xFFFFFFFFu;
};

class TF3IFile {
public:
    // Reading: the file must be an F3I container (EQORError otherwise); a file
    // that does not exist leaves the container without a stream. Writing: the
    // records are built in memory and reach the disk through SaveToDisk.
    // Records read are charged to a load of the container's own (its file, or its
    // image, by size), or to budget when the container is part of a load that holds it.
    explicit TF3IFile(const QString& fileName, bool forWrite = false);
    TF3IFile(const QString& fileName, TLoadBudget& budget);
    // A container in memory: a copy of source, or a new image when newFile is
    // set or source is absent.
    static std::unique_ptr<TF3IFile> CreateFromStream(QIODevice* source, bool newFile = false);
    static std::unique_ptr<TF3IFile> CreateFromStream(const QByteArray& source, bool newFile = false);
    static std::unique_ptr<TF3IFile> CreateFromStream(QIODevice* source, TLoadBudget& budget);
    static std::unique_ptr<TF3IFile> CreateFromStream(const QByteArray& source, TLoadBudget& budget);
    // Saves an unsaved image as SaveToDisk would, but never throws: callers
    // that need to know the outcome call SaveToDisk themselves.
    ~TF3IFile();
    TF3IFile(const TF3IFile&) = delete;
    TF3IFile& operator=(const TF3IFile&) = delete;

    bool Open(bool forWrite);
    // Writes the image and the end marker through a temporary file renamed
    // into place. False when there is nothing to save (NoWrite, no file name,
    // not a writing container) or the file is read-only; EQORError on failure.
    bool SaveToDisk();

    // Append one record; an empty name is generated. Return the name used
    // (empty when stream is absent). EQORError for a name with a blank, a line
    // feed or a zero byte, or one that makes the header line too long.
    QString WriteRecord(QIODevice* stream, bool compress, const QString& scrambleText, bool binary,
                        const QString& name = QString());
    QString WriteRecord(const QByteArray& data, bool compress, const QString& scrambleText, bool binary,
                        const QString& name = QString());
    // The lines as Windows-1250 text with CR LF breaks, under a generated name.
    QString WriteStrings(const QStringList& list, bool compress, const QString& scrambleText, bool binary);

    // Decode the record at the position and append it to dest; returns its
    // name. A checksum mismatch only sets LastError to 30. What a record decodes
    // to (bytes, and lines each charged as the string it becomes) is charged to
    // the container's load: past its budget, ELoadTooCostly (LastError 30).
    QString ReadRecord(QIODevice* dest);
    QString ReadRecord(QByteArray& dest);
    // Replaces list with the record's lines (CR LF, CR or LF breaks). Their characters
    // are charged with the bytes, before either is held; the bytes are given back once
    // the lines are made, each line from its own bytes.
    QString ReadStrings(QStringList& list);

    bool Eof() const;
    void Reset();
    void Rewrite();
    QString GetFileId();
    qint64 GetPosition() const;
    void SetPosition(qint64 position);
    void SetReadOnly(bool flag) { FReadOnly = flag; }

    const QString& FileName() const { return FFileName; }
    QIODevice* FileStream() const;
    QBuffer* MemStream() const { return FMemStream.get(); }
    QIODevice* Stream() const { return FStream; }
    int LastError() const { return FLastError; }
    int RecordCount() const { return FRecordCount; }
    const QString& FileId() const { return FFileId; }
    bool ReadOnly() const { return FReadOnly; }
    const QString& HeaderLine() const { return FHeaderLine; }   // with its line feed
    bool NoWrite() const { return FNoWrite; }
    void SetNoWrite(bool flag) { FNoWrite = flag; }
    const TF3IRecordHeader& CurrentHeader() const { return FCurrentHeader; }

private:
    TF3IFile();
    static std::unique_ptr<TF3IFile> fromImage(const QByteArray& source, TLoadBudget* budget);
    void ReadEndMarker(const QString& nameForMessage);
    void ReadFileHeader();
    QByteArray ReadHeaderLine();
    void ParseRecordHeader(const QByteArray& line);
    QByteArray ReadPlainPayload();
    QByteArray ReadEncodedPayload(qint64 CostPerByte);
    // The next record's bytes, charged CostPerByte each beside a string per line.
    QByteArray ReadChargedPayload(qint64 CostPerByte);
    void UseMemoryImage();
    [[noreturn]] void Fail(int code, const QString& name);
    [[noreturn]] void Fail(int code);

    QString FFileName;
    std::unique_ptr<QFile> FFileStream;
    std::unique_ptr<QBuffer> FMemStream;
    QIODevice* FStream = nullptr;
    int FLastError = 0;
    int FRecordCount = 0;
    // Records read since the first, checked against the end marker's count; -1 when the
    // position was set elsewhere and the count read so far is not known.
    int FRecordsRead = -1;
    qint64 FFirstRecordAt = -1;
    QString FFileId;
    bool FReadOnly = false;
    QString FHeaderLine;
    bool FNoWrite = false;
    bool FSaved = false;   // the image on disk matches the memory image
    // The load of a container that is part of none; made on the first record read.
    std::unique_ptr<TLoadBudget> FOwnBudget;
    TLoadBudget* FBudget = nullptr;   // the load holding the container, when one does
    TLoadBudget& ReadBudget();
    TF3IRecordHeader FCurrentHeader;
};
