/*
 * Asks the user for a folder, through the hook if one is set and otherwise through Qt's dialog,
 * and writes the user's documents folder to the settings.
 */
#include "options/UFolderDialog.h"

#include <QFileDialog>

#include "foundation/UApliParams.h"

using namespace Qt::StringLiterals;

TBrowseForFolder& BrowseForFolderHook()
{
    static TBrowseForFolder hook;
    return hook;
}

bool BrowseForFolder(QWidget* Owner, const QString& Caption, QString& Folder)
{
    if (BrowseForFolderHook())
        return BrowseForFolderHook()(Owner, Caption, Folder);
    const QString chosen = QFileDialog::getExistingDirectory(Owner, Caption, Folder);
    // An empty path means the dialog was cancelled; Folder then keeps the caller's value.
    if (chosen.isEmpty())
        return false;
    Folder = chosen;
    return true;
}

void SetUserDocumentsFolder(const QString& Folder)
{
    TApliParams* params = ApliParams();
    params->SetSectionStore(u"UserFolders"_s, 0);
    params->WriteSectionValue(u"UserFolders"_s, u"DocumentsDir_def"_s, Folder);
}
