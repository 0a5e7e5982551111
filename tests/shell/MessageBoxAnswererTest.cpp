#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>

#include "docwindow/MessageBoxAnswerer.h"

using namespace Qt::StringLiterals;

// Qt's own dialogs speak Polish: the texts of its standard buttons and file dialog.
TEST(QtTranslations, StandardDialogTextsArePolish)
{
    ASSERT_TRUE(QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + u"/qtbase_pl.qm"_s))
        << "qt6-translations-l10n is not installed (scripts/install-deps.sh)";
    ASSERT_TRUE(InstallQtTranslations());
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Anuluj"_s);
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), u"Szukaj w:"_s);
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), u"Nazwa &pliku:"_s);
    // Other tests read Qt's English texts.
    const auto installed = qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(installed.isEmpty());
    qDeleteAll(installed);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Cancel"_s);
}
