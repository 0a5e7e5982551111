#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QFileDevice>
#include <QString>

#include <functional>
#include <optional>
#include <sys/types.h>

// Who may read a file that is made new; a file that exists keeps its own permissions.
enum class FileAccess {
    OwnerOnly,   // what the user saves: sets, backups, exports (a tax return is private)
    Usual,       // as the umask leaves it
};

// Why a save did not reach the disk.
enum class SaveFailure {
    None,
    DiskFull,
    WriteError,
    CannotCreate,
    NotAFile,   // the name belongs to a folder, a device, a FIFO or a socket: never replaced
    Refused,    // a file the user may not write, or a link the system would not follow: never replaced
};

// Replaces a file in one step: the old file stays until the new content is whole on disk.
// The new content goes to a temporary copy beside the file, readable by the owner alone
// from its first byte, and is renamed into place. A file written over keeps its owner,
// group, mode and access list: the copy takes them before it takes the name, and where it
// cannot (the file is another user's, written through its access list) the whole new
// content, once on disk beside it, is written over the file in place; a whole copy of the old
// content waits beside it, on disk first, until the new content is. A symbolic link is written through to
// the file it names and stays a link, unless the system would not let an open follow it
// (one another user planted in a folder everyone may write to) or it names no file.
class SafeFile {
public:
    explicit SafeFile(const QString& FileName, FileAccess Access = FileAccess::OwnerOnly);
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Writing straight into the file when its folder takes no new file.
    void setDirectWriteFallback(bool Enabled) { m_directFallback = Enabled; }
    bool open();
    // Of the new content, whatever the old file had; after open(). The copy stays the
    // owner's alone while it is written and gets these when it takes the file's place.
    bool setPermissions(QFileDevice::Permissions Permissions);
    // False once anything failed; what follows is not written.
    bool write(QByteArrayView Bytes);
    // Nothing is committed; the file on disk stays as it was.
    void cancel();
    // The new content takes the file's place only when every byte of it reached the disk.
    bool commit();

    QString fileName() const { return m_name; }
    SaveFailure failure() const { return m_failure; }
    // Polish: why the file was not saved, as the system tells it, and what became of the
    // one on disk ("" when nothing failed nor was cancelled).
    QString failureText() const;

private:
    void fail(SaveFailure Failure, int Errno);
    bool flushBuffer();
    void discard();
    mode_t finalMode() const;
    // Gives the copy the old file's owner, group and access list; false where it cannot.
    bool takeOldFilesOwners();
    // Writes the whole copy over the old file, which keeps its inode and all it has.
    bool writeOverInPlace();
    // A whole copy of File's content, on disk beside it under a name of its own, before it is
    // written over; false (failed) where it cannot be made.
    bool keepOldContent(int File);

    QString m_name;
    QString m_target;   // m_name with its links followed
    FileAccess m_access;
    bool m_directFallback = false;
    int m_fd = -1;
    bool m_unnamed = false;   // no name on disk until commit
    bool m_direct = false;
    QString m_tempName;
    QByteArray m_buffer;
    bool m_existed = false;
    mode_t m_existingMode = 0;
    uid_t m_existingOwner = 0;
    gid_t m_existingGroup = 0;
    std::optional<QByteArray> m_existingAcl;   // the old file's access list as stored
    bool m_existingAclKnown = true;            // whether the system told it
    bool m_partlyWritten = false;   // the file was being written over in place when it failed
    QString m_keptCopy;             // then the whole new content is here
    QString m_oldCopy;              // and the whole old content here
    bool m_oldCopiesFull = false;   // every name for a copy of the old content was taken
    mode_t m_targetKind = 0;   // of a name that is not a regular file
    QString m_refusal;         // why the name is Refused
    std::optional<mode_t> m_mode;
    bool m_cancelled = false;
    SaveFailure m_failure = SaveFailure::None;
    int m_errno = 0;
    bool m_errorInFolder = false;   // the copy could not be made in the file's folder
};

// Polish text for a save that did not reach the disk: the reason (none for a cancelled one)
// and what became of the file.
QString SaveFailureText(SaveFailure Failure, bool FileExisted);

// Polish: what the system's error Errno means for writing FileName; InFolder when it came
// from making a new file in the file's folder rather than from the file itself.
QString WriteErrorReason(int Errno, const QString& FileName, bool InFolder);

// Polish: why Name cannot be saved over when it is not a regular file ("" when it is one
// or is not there).
QString NotAFileReason(const QString& Name);

// Whether a process of Uid, in group Gid and Groups, may write a file of Mode owned by Owner
// and Group, by the mode bits alone. The writer asks the kernel for an ordinary user and
// keeps this rule for the superuser, whom the bits do not bind: that one is refused only a
// file no one may write, as it was made read-only on purpose.
bool MayWriteFile(mode_t Mode, uid_t Owner, gid_t Group, uid_t Uid, gid_t Gid, const QList<gid_t>& Groups);

// Whether the system lets Uid follow a link owned by LinkOwner in a folder of FolderMode
// owned by FolderOwner: in a sticky folder everyone may write to (such as the temporary
// folder) only the user's own links and the folder owner's are followed.
bool MayFollowLink(uid_t LinkOwner, mode_t FolderMode, uid_t FolderOwner, uid_t Uid);

// Polish: why the writer refuses Name outright as a file the user may not write or a link
// it does not follow ("" when it does not).
QString RefusedNameReason(const QString& Name);

// Polish: where the whole old content of FileName is, when a write over it in place was cut
// short (killed, the power gone) and left a copy of it beside the file ("" when none was).
QString InterruptedWriteNote(const QString& FileName);

// The content of Name (its first MaxBytes bytes when MaxBytes >= 0) when it is a regular file
// that can be read. A folder, a FIFO, a socket or a device is never read nor waited on:
// NotAFile (when given) gets why, as the writer tells it.
std::optional<QByteArray> ReadRegularFile(const QString& Name, QString* NotAFile = nullptr, qint64 MaxBytes = -1);

// Writes Bytes as the whole new content of FileName through a SafeFile; on failure Failure
// (when given) gets its Polish text.
bool SaveBytesToFile(const QString& FileName, QByteArrayView Bytes, FileAccess Access, QString* Failure = nullptr);

// For tests: file systems that refuse an unnamed temporary file, and a look at the
// temporary copy made in its place the moment it exists.
struct SafeFileTestHooks {
    bool RefuseUnnamedTemp = false;
    std::function<void(const QString& TempName)> NamedTempMade;
};
SafeFileTestHooks& safeFileTestHooks();
