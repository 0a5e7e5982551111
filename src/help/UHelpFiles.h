#pragma once
#include <QByteArray>
#include <QString>

// Where the program's help files are looked for, and which names are its own.

// The program's own folder (ending with "/"); tests may point it elsewhere.
QString HelpProgramFolder();
void SetHelpProgramFolder(const QString& Folder);
// The archive file Name may stand for: a bare name in the program's folder or its
// "HTML" folder, or a full path into one of them; empty for anything else.
QString FindHelpFile(const QString& Name);
// True for a name without folders, drive or "..": safe to look up in a folder.
bool IsBareFileName(const QString& Name);
// True when Name (or its file-name part) is help the program has of its own: a file
// beside it, a built-in archive or page, or one it keeps in memory itself (portal,
// partner and donation pages). Help that comes with an opened file never takes such a name.
bool IsProgramHelpName(const QString& Name);
// Help that came inside an opened file: stored as the named in-memory file Name (a
// reference more when one is there), remembering FileName, the file it came with.
void PutFileHelp(const QString& Name, const QByteArray& Content, const QString& FileName);
// The file the in-memory help Name came with; empty for help that is the program's.
QString FileHelpOrigin(const QString& Name);
// The part of Name after its last "/" or "\".
QString HelpFileNamePart(const QString& Name);
// Folder with a "/" at its end; an empty folder stays empty.
QString FolderWithSlash(const QString& Folder);
