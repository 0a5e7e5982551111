#pragma once
#include <QString>
#include <QStringList>
#include <QByteArray>

// Files that the program carries inside itself, found by file name: PA2007.HTA
// is the built-in resource PA2007_HTA (names compared without regard to case).
QString ResourceNameForFile(const QString& fileName);
bool ResourceExistsForFile(const QString& fileName);
// Appends the resource's bytes to stream; false when missing or empty.
bool LoadResourceToStream(const QString& fileName, QByteArray& stream);
// Replaces list with the resource read as text; false when missing or empty.
bool LoadResourceToStrings(const QString& fileName, QStringList& list);
