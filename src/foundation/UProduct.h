#pragma once
#include <QString>

// What makes this build the 2007 product: its settings key, data files, dialog
// filter and update address, and the side files read at start.

// Settings key and the name of the index of saved sets.
QString ProductKeyName();        // "ZEFO2007NG"
QString ProductDataFileExt();    // ".ZEFO2007NG"
QString ProductBackupFileExt();  // ".~ZEFO2007NG"
QString ProductOpenFilter();     // "description|*.ext|..." pairs
QString ProductInfoactURL();     // the update-information file on the update server
// The application title ("Zefo 2007 - Rozliczenie podatków za 2007 rok."): stored
// with the settings and named in mails. Not Qt's display name, which the window
// system would append to every window's own caption.
QString ProductApplicationTitle();
// Names the running application (name and version) for Qt and the settings.
void SetApplicationIdentity();

// Field values are drawn with anti-aliasing (form view).
extern bool FormulFieldTextAntiAlias;

// Side files next to the program (ProgramFile; the running program when empty), its
// name with the extension replaced: "_portal.f3i", whose first record becomes the
// in-memory file "portal.hta", and "_portal.ico", which becomes the application's
// icon. A missing or unreadable side file is passed over without a word.
void LoadPortalFiles(const QString& ProgramFile = QString());
