#pragma once
#include <QString>

#include <functional>

class QWidget;

// The folder-browse dialog: Folder is where it starts and, on True, the folder chosen.
using TBrowseForFolder = std::function<bool(QWidget* Owner, const QString& Caption, QString& Folder)>;
// What BrowseForFolder shows; tests put in their own. Empty: the standard dialog.
TBrowseForFolder& BrowseForFolderHook();
bool BrowseForFolder(QWidget* Owner, const QString& Caption, QString& Folder);

// Makes Folder the documents folder of the user (section "UserFolders").
void SetUserDocumentsFolder(const QString& Folder);
