#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

// Who may read a file that is made new; a file that exists keeps its own permissions.
enum class FileAccess {
    OwnerOnly,   // what the user saves: sets, backups, exports (a tax return is private)
    Usual,       // as the umask leaves it
};

// Why a save did not reach the disk.
enum class SaveFailure { None, DiskFull, WriteError, CannotCreate };

// Replaces a file in one step: the old file stays until the new content is whole on disk.
// QSaveFile alone does not do this for a small content: its buffer is written out inside
// commit(), and commit() answers true even when that write fails (a full disk then leaves
// an empty file in place of the old one).
class SafeFile {
public:
    explicit SafeFile(const QString& FileName, FileAccess Access = FileAccess::OwnerOnly);
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Writing straight into the file when its folder takes no new file (QSaveFile's fallback).
    void setDirectWriteFallback(bool Enabled);
    bool open();
    // Of the new content, whatever the old file had; after open().
    bool setPermissions(QFileDevice::Permissions Permissions) { return m_file.setPermissions(Permissions); }
    // False once anything failed; what follows is not written.
    bool write(QByteArrayView Bytes);
    // Nothing is committed; the file on disk stays as it was.
    void cancel();
    // The new content takes the file's place only when every byte of it reached the disk.
    bool commit();

    QString fileName() const;
    SaveFailure failure() const { return m_failure; }
    // Polish: why the file was not saved and what became of the one on disk ("" when nothing
    // failed nor was cancelled).
    QString failureText() const;

private:
    void fail(SaveFailure Failure);

    QSaveFile m_file;
    FileAccess m_access;
    bool m_existed = false;
    bool m_cancelled = false;
    SaveFailure m_failure = SaveFailure::None;
};

// Polish text for a save that did not reach the disk: the reason (none for a cancelled one)
// and what became of the file.
QString SaveFailureText(SaveFailure Failure, bool FileExisted);

// Writes Bytes as the whole new content of FileName through a SafeFile; on failure Failure
// (when given) gets its Polish text.
bool SaveBytesToFile(const QString& FileName, QByteArrayView Bytes, FileAccess Access, QString* Failure = nullptr);
