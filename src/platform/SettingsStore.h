#pragma once
#include <QString>
#include <QStringList>

#include <memory>

// The program's settings store in place of the registry: one INI file per scope, keys as
// registry paths ("Software\Maker\Zefo 2007\Ustawienia"), values as texts (callers choose
// the text form of numbers and flags).
//
// Key paths and value names match case-insensitively and keep the spelling they were
// created with; empty path elements ("a\\b\", "\a") are ignored, as the registry does.
// All stores on the same file within the process share one content, so a change made
// through one is seen at once through the others. The content reaches the disk on flush()
// and, when still unsaved, when the last store on the file goes. Between processes (two
// copies of the program) a flush re-reads the file just before writing it and writes what
// this process changed since it last read or wrote the file over what the other wrote:
// values and keys this one did not touch keep the other's content. The file is its
// owner's alone (0600; an existing file loses the group's and others' access).
//
// File form (UTF-8, "\n"): one "[key path]" line per key in the order the keys were made,
// then its "name=value" lines in the order they were made, then an empty line. "%" and
// control characters are written as %XX; in names also "=" and a leading "[" or ";".
// A missing file reads as an empty store. A file that cannot be read whole (unreadable,
// lines that are not valid UTF-8, lines that are no key, value under a key, comment or empty
// line) gives what can be read; it is renamed to "settings.unreadable.ini" (or "-2",
// "-3"...) beside it, so the next flush writes a new file and loses nothing, and the user is
// told once the event loop runs what was read of it ("nothing" where nothing was). When it
// cannot be renamed it is never written. A symbolic link is never renamed: what the file it
// names holds is copied aside under that name and the link stays; one through which nothing
// can be read (a loop, a file the user may not read) is neither renamed nor written.
// A file past 1 MiB, far more than the program writes, is not read at all and is set aside
// the same way.
// A name that is no regular file (a folder, a FIFO, a socket, a device) is neither read,
// waited on, renamed nor written, and the user is told why.
// Stores stay usable until the process ends, also from exit handlers.
class SettingsStore {
public:
    enum class Scope { User, Local };

    explicit SettingsStore(Scope scope);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = default;
    SettingsStore& operator=(const SettingsStore&) = default;

    // The folder of a scope's file: "Zefo 2007" below the user's config folder (User) or
    // data folder (Local); below root/"user" and root/"local" once setRootFolder(root) has
    // been called (tests). An empty root returns to the standard folders. Applies to
    // stores made afterwards.
    static QString folder(Scope scope);
    static void setRootFolder(const QString& root);

    // Empty when the standard folder is unknown; such a store cannot be flushed.
    QString filePath() const;

    QString readValue(const QString& key, const QString& name, bool* found = nullptr) const;
    // False only for an empty key path. Makes the key when missing.
    bool writeValue(const QString& key, const QString& name, const QString& value);
    // False when there was no such value.
    bool deleteValue(const QString& key, const QString& name);
    QStringList valueNames(const QString& key) const;             // in the order they were made
    QStringList subkeys(const QString& key) const;                // names only, sorted; "" lists the top
    bool createKey(const QString& key);                           // false only for an empty path
    bool deleteKey(const QString& key);                           // with every key below it; false when none
    bool keyExists(const QString& key) const;                     // "" (the top) always exists

    // Writes the content atomically (QSaveFile) when it changed; false when that fails.
    bool flush();

    // At the end of the program: writes what is still unsaved, and when a save failed in
    // this run (since the last call) tells the error output and leaves a note for the next
    // start (Polish).
    static void reportFailedSaves();
    // At the start: what the last run could not save reaches the user once the event
    // loop runs; the note is removed.
    static void reportFailedSavesOfLastRun();

private:
    struct Content;
    std::shared_ptr<Content> m_content;
};
