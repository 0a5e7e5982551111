#pragma once

#include <QByteArrayView>
#include <QFileDevice>
#include <QString>

// Files that hold what the user typed (names, PESEL and NIP numbers, paths) are the
// owner's alone, also when an earlier version left them readable by others.

// What such a file gets: a new one 0600; one that exists keeps its owner's bits and loses
// the group's and others' (a stricter mode stays).
QFileDevice::Permissions PrivateFilePermissions(const QString& FileName);

// Writes Bytes as the whole new content of FileName through a SafeFile with those
// permissions; on failure Failure (when given) gets the Polish reason.
bool SavePrivateFile(const QString& FileName, QByteArrayView Bytes, QString* Failure = nullptr);

// Polish: what the system says stands in the way of writing FileName (its folder missing
// or not writable, a read-only medium, a write-protected file, a name that is no regular
// file, a link the writer does not follow); "" when it sees nothing.
QString CannotWriteReason(const QString& FileName);

// Makes Folder and every folder missing on its way the owner's alone, whatever the umask:
// the names of what the program keeps there are taxpayers' names. Folders that exist stay
// as they are, except that Tighten takes the group's and others' bits from Folder itself
// when it is the user's own (a folder only the program uses, which an older run may have
// left open to others). True when Folder is a folder afterwards.
enum class ExistingFolder { Keep, Tighten };
bool MakePrivateFolder(const QString& Folder, ExistingFolder Existing = ExistingFolder::Keep);
