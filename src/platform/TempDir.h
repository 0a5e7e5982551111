#pragma once
#include <QString>

// The process's own temporary folder: made on first use with mode 0700 below the system's
// temporary folder and removed with everything in it when the program ends.
// Throws EQORError when it cannot be made.
namespace PrivateTempDir {
QString path();
// A fresh, unpredictable name prefix + random + suffix inside the folder. Path separators in
// prefix and suffix become "_", so the name never leaves the folder. With create set the file
// is made empty with mode 0600 (the name is then also guaranteed unused).
QString newFilePath(const QString& prefix = {}, const QString& suffix = {}, bool create = false);
// A file with no name in the folder, open for reading and writing (a descriptor the caller
// closes): the kernel takes it away when it is closed or the process ends, however it ends.
// Throws EQORError when it cannot be made.
int openUnnamedFile();
// Removes the folders that earlier runs of the user left when they were killed: only those
// this program made, and only once no living process holds them.
void removeStaleFolders();
// Marks Folder (its encoded name) as this process's for as long as it lives, as the
// program's own folder is marked when it is made (for tests). System calls only, so a child
// may call it between fork and exit.
void holdFolder(const char* Folder);
// From now on a stop by SIGTERM, SIGINT or SIGHUP removes the folder and what is in it
// before the process ends as the signal says (without this, only a normal end does).
void removeOnStopSignals();
}
