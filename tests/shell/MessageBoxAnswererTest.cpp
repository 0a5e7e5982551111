#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QLibraryInfo>
#include <QTranslator>

#include "../WatchedFifo.h"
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

// A message quotes what files hold (names, values): a text that looks like HTML is shown as
// it is, and a picture it names is never opened (a FIFO there would wait for ever).
TEST(MessageBoxAnswerer, TextIsShownAsItIsAndNothingItNamesIsOpened)
{
    QTemporaryDir folder;
    const QString fifoName = folder.filePath(u"potok"_s);
    WatchedFifo fifo(fifoName);
    ASSERT_TRUE(fifo.Made());
    const QString text = u"<img src=\"%1\"> Nie znalazłem pliku: <b>dane</b>"_s.arg(fifoName);
    QString shown;
    const QObject whileTheTestRuns;
    QTimer::singleShot(0, &whileTheTestRuns, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            for (const QLabel* label : box->findChildren<QLabel*>())
                if (label->text() == text && label->textFormat() == Qt::PlainText)
                    shown = label->text();
            box->button(QMessageBox::Ok)->click();
        } else if (modal) {
            modal->close();
        }
    });
    TMessageBoxAnswerer answerer;
    answerer.answer({text, u"UWAGA !"_s, Questions::Button::Ok, Questions::Button::Ok, Questions::Kind::Error});
    EXPECT_EQ(shown, text);
    EXPECT_EQ(fifo.Opened(), 0);
}
