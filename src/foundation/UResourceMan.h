#pragma once
#include <QIODevice>
#include <QString>
#include <QStringList>

// Files that the program carries inside itself, found by file name: PA2007.HTA
// is the built-in resource PA2007_HTA, a file directly under ":/res/" (only the
// first "." becomes "_"; names are compared without regard to case). A name
// with a folder in it never matches.
bool ResourceExistsForFile(const QString& FileName);
// Writes the resource's bytes into Stream (open for writing) at its current
// position; false, leaving Stream untouched, when missing or empty.
bool LoadResourceToStream(const QString& FileName, QIODevice& Stream);
// Replaces List with the resource's Windows-1250 text split at CR LF, CR or LF;
// false, leaving List untouched, when missing or empty.
bool LoadResourceToStrings(const QString& FileName, QStringList& List);
