#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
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

// The box of a short question is as wide as its whole title, which a window manager would
// otherwise cut.
TEST(MessageBoxAnswerer, BoxIsWideEnoughForItsTitle)
{
    const QString title = u"UWAGA ! Zamykanie dokumentów !"_s;
    QFont bold = QApplication::font();
    bold.setBold(true);
    const int titleWidth = QFontMetrics(bold).horizontalAdvance(title);
    int width = 0;
    QRect geometry;
    QRect screen;
    // Only records: an assertion here would leave the question open and the test hanging.
    bool boxShown = false;
    const QObject whileTheTestRuns;
    QTimer::singleShot(0, &whileTheTestRuns, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* box = qobject_cast<QMessageBox*>(modal);
        boxShown = box != nullptr;
        if (!box) {
            if (modal)
                modal->close();
            return;
        }
        width = box->width();
        geometry = box->frameGeometry();
        screen = box->screen()->availableGeometry();
        box->button(QMessageBox::No)->click();
    });
    TMessageBoxAnswerer answerer;
    const Questions::Button answer = answerer.answer(
        {u"Zapisać ?"_s, title, Questions::Button::Yes | Questions::Button::No, Questions::Button::Yes,
         Questions::Kind::Question});
    ASSERT_TRUE(boxShown);
    EXPECT_EQ(answer, Questions::Button::No);
    EXPECT_GT(width, titleWidth);
    EXPECT_TRUE(screen.contains(geometry));
}
