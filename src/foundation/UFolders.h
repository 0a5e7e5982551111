#pragma once
#include <QString>
#include <QStringList>

// The program's folder and the user's special folders, each ending with "/".
// Every routine keeps its first non-empty answer for the rest of the run.
QString GetExeDir();              // empty while there is no application object
QString GetAppDataFolder();       // the user's config folder; the program folder when unknown
// The user's data folder: the closest thing to a folder shared by all users that the
// program may write without rights of its own; the program folder when unknown.
QString GetCommonAppDataFolder();
QString GetPersonalFolder();      // documents; the config folder, then the program folder, when unknown

// The folders that are the program's own: its folder, "QORVA" below the config and the
// data folder (the INI files of the parameters) and the folders of the settings store.
// Never the user's whole config or data folder.
QStringList ProgramOwnFolders();

// Tests: the three special folders become Root/AppData/, Root/CommonAppData/ and
// Root/Personal/ (made here); an empty Root returns to the standard folders. Either way the
// kept answers are forgotten.
void RedirectSpecialFolders(const QString& Root);
