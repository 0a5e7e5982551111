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
// From now on a stop by SIGTERM, SIGINT or SIGHUP removes the folder and what is in it
// before the process ends as the signal says (without this, only a normal end does).
void removeOnStopSignals();
}
