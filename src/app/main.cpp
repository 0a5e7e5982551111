#include <QApplication>
#include <QMainWindow>

#include "ZefoVersion.h"
#include "formengine/UFormUtils.h"
#include "formengine/UUrzedySkarbowe.h"
#include "foundation/UFolders.h"
#include "foundation/UProduct.h"
#include "foundation/UQORUtils.h"
#include "platform/ShellServices.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral(ZEFO_PRODUCT_NAME));
    QApplication::setApplicationVersion(QStringLiteral(ZEFO_VERSION_TEXT));

    // Start-up in a fixed order; nothing registers itself from a static initializer.
    InitFormUtils();
    StartTaxOfficeTables();
    ShellServices::setAllowedFolders({GetExeDir(), GetAppDataFolder(), GetCommonAppDataFolder()});
    LoadPortalFiles();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Zefo 2007 - Rozliczenie podatków za 2007 rok."));
    window.resize(1024, 768);
    window.show();
    const int rc = app.exec();
    FreeAutoFreeList();
    return rc;
}
