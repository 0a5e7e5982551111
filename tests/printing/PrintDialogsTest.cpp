/*
 * Drives the printer choice dialog, the page order dialog and the print status window with
 * simulated clicks and keys, then checks what they hand back. The two dialogs block their caller,
 * so a test first arms WhenShown and then makes the call; the code it handed over works the
 * controls from inside the dialog's event loop and has to close the dialog, or the call does not
 * return. The PrintDialogs fixture gives these tests three image printers, a temporary settings
 * folder and an answerer that records messages. The status window does not block, so its tests
 * call TPrintInfo directly and pair BeginShow with EndShow.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <functional>
#include <memory>

#include "foundation/UApliParams.h"
#include "foundation/UPageOrder.h"
#include "foundation/controls/USpinFloatEdit.h"
#include "platform/Printers.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "printing/PrinterSelect_Form.h"
#include "printing/SelectPages_Form.h"
#include "printing/UPrintInfo.h"

using namespace Qt::StringLiterals;

namespace {
// Runs Act on the modal dialog of class D once it is shown.
template <class D> void WhenShown(std::function<void(D*)> Act)
{
    // The timer outlives this function, which returns before the dialog exists, so it is on the
    // heap and frees itself. It uses deleteLater because it is still inside its own timeout
    // signal.
    auto* timer = new QTimer;
    // Shared, because the lambda holds its captures as constants and still has to count from one
    // tick to the next.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, Act] {
        if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
            // Stopped before Act runs: an event loop started within Act would otherwise let the
            // timer fire again and run Act a second time.
            timer->stop();
            timer->deleteLater();
            Act(dialog);
        } else if (++*tries > 500) {
            // Reached on the 501st tick, after about five seconds at 10 ms a tick.
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the dialog was not shown";
        }
    });
    timer->start(10);
}

// A click on the round mark of a choice.
void Choose(QRadioButton* Button)
{
    // A radio button reacts only over its mark and text, so the default click in the middle could
    // miss when the button is wider than its text.
    QTest::mouseClick(Button, Qt::LeftButton, {}, QPoint(6, Button->height() / 2));
}

struct PrintDialogs : ::testing::Test {
    QTemporaryDir root;
    std::shared_ptr<Questions::ScriptedAnswerer> answers = std::make_shared<Questions::ScriptedAnswerer>();
    // Declared after answers, since members are initialised in order of declaration and this one
    // takes the pointer.
    Questions::ScopedAnswerer scope{answers};

    void SetUp() override
    {
        // The folder is changed before the parameters are freed, so that what is read next comes
        // from the temporary store.
        SettingsStore::setRootFolder(root.filePath(u"reg"_s));
        FreeApliParams();
        Printers::SetProvider({[] { return QStringList{u"Drukarka A"_s, u"Drukarka B"_s, u"Drukarka C"_s}; },
                               [](const QString& Name) -> std::unique_ptr<TPrinterDevice> {
                                   auto printer = std::make_unique<TImagePrinter>(50);
                                   printer->SetName(Name);
                                   return printer;
                               }});
    }
    void TearDown() override
    {
        Printers::SetProvider({});
        FreeApliParams();
        SettingsStore::setRootFolder({});
    }
};

TEST_F(PrintDialogs, ThePrinterChosenBecomesTheCurrentPrinter)
{
    Printers::SetIndex(1);
    EXPECT_EQ(Printers::Current().Name(), u"Drukarka B"_s);
    QStringList listed;
    // A combo box gives -1 for no choice, so -2 can only mean that the dialog code never ran.
    int shownChoice = -2;
    WhenShown<TPrinterSelectDialog>([&](TPrinterSelectDialog* d) {
        EXPECT_EQ(d->windowTitle(), u"Wybór drukarki"_s);
        for (int i = 0; i < d->c_PrinterList->count(); ++i)
            listed << d->c_PrinterList->itemText(i);
        shownChoice = d->c_PrinterList->currentIndex();
        d->c_PrinterList->setFocus();
        // One step down from index 1, the printer current at the start, to index 2.
        QTest::keyClick(d->c_PrinterList, Qt::Key_Down);
        QTest::mouseClick(d->OKBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(SelectPrinterDialog());
    EXPECT_EQ(listed, QStringList({u"Drukarka A"_s, u"Drukarka B"_s, u"Drukarka C"_s}));
    EXPECT_EQ(shownChoice, 1);
    EXPECT_EQ(Printers::Index(), 2);
    EXPECT_EQ(Printers::Current().Name(), u"Drukarka C"_s);
    EXPECT_TRUE(answers->asked().empty());
}

TEST_F(PrintDialogs, WithoutAChosenPrinterTheDialogSaysSoAndStaysOpen)
{
    Printers::SetIndex(2);
    bool stillOpen = false;
    WhenShown<TPrinterSelectDialog>([&](TPrinterSelectDialog* d) {
        d->c_PrinterList->setCurrentIndex(-1);
        QTest::mouseClick(d->OKBtn, Qt::LeftButton);
        // Read before Cancel is clicked, as that click closes the dialog whatever OK did.
        stillOpen = d->isVisible();
        QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
    });
    EXPECT_FALSE(SelectPrinterDialog());
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text, u"Proszę wybrać drukarkę."_s);
    EXPECT_EQ(answers->asked()[0].question.caption, u"UWAGA !"_s);
    EXPECT_EQ(answers->asked()[0].question.kind, Questions::Kind::Error);
    // No choice makes the default printer, the first, current.
    EXPECT_EQ(Printers::Index(), 0);
    EXPECT_EQ(Printers::Current().Name(), u"Drukarka A"_s);
}

TEST_F(PrintDialogs, ThePageOrderDialogBuildsTheTextOfTheChoicesMade)
{
    // The expected text comes from the builder itself, for pages 1 to 3. The comparison therefore
    // tests which page count and flags the dialog passes on, not the builder's own format.
    auto order = [](int PerSheet, int Flags) {
        QString text;
        BuildPageOrder(quint16(PerSheet), quint8(Flags), 1, text, 3);
        return text;
    };
    QStringList seen;
    QString startText;
    int startFrom = 0, startTo = 0;
    WhenShown<TForm_SelectPages>([&](TForm_SelectPages* d) {
        EXPECT_EQ(d->windowTitle(), u"Wybór metody sortowania stron"_s);
        startText = d->e_Pages->text();
        startFrom = int(d->e_PageStart->Value());
        startTo = int(d->e_PageStop->Value());
        // Two pages a side, typed.
        d->e_PagesPerSheet->Edit()->setFocus();
        // With the old value selected, the typed 2 replaces it instead of being added to its
        // digits.
        d->e_PagesPerSheet->Edit()->selectAll();
        QTest::keyClicks(d->e_PagesPerSheet->Edit(), u"2"_s);
        seen << d->e_Pages->text();
        Choose(d->rb_reSequential);
        seen << d->e_Pages->text();
        Choose(d->rb_Sequential);
        Choose(d->rb_BookletSingle);
        seen << d->e_Pages->text();
        // A click on the picture beside a choice makes it.
        QTest::mouseClick(d->findChild<QLabel*>(u"Image5"_s), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(d->rb_bookletDouble->isChecked());
        seen << d->e_Pages->text();
        // A booklet of one page a side is refused: nothing to show.
        d->e_PagesPerSheet->SetValue(1);
        seen << d->e_Pages->text();
        // Back to two pages a side, because the remaining choices are compared with texts built
        // for two.
        d->e_PagesPerSheet->SetValue(2);
        Choose(d->rb_SeqPage);
        Choose(d->rb_SeqRectoFirst);
        seen << d->e_Pages->text();
        // Takes the recto first choice back, so the text returned at the end is the plain order(2,
        // 1) and not the last one put in seen.
        Choose(d->rb_SeqPrint);
        QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
    });
    QString text = u"1,2,3"_s;
    EXPECT_TRUE(SelectPageOrder(1, 3, text));
    EXPECT_EQ(startText, u"1,2,3"_s);
    EXPECT_EQ(startFrom, 1);
    EXPECT_EQ(startTo, 3);
    // In order: sequential, reversed (32 added), single booklet, double booklet, the refused
    // booklet as an empty text, and recto first (8 added to 1).
    EXPECT_EQ(seen, QStringList({order(2, 1), order(2, 1 | 32), order(2, 2), order(2, 4), QString(), order(2, 1 | 8)}));
    // One literal anchors the builder's format: three pages at two a side leave the second place
    // of the last side empty.
    EXPECT_EQ(seen[0], u"[1,2],[3,]"_s);
    EXPECT_EQ(text, order(2, 1));

    // Cancel: the result is false, the line is handed back all the same.
    WhenShown<TForm_SelectPages>([](TForm_SelectPages* d) {
        EXPECT_TRUE(d->e_Pages->text().isEmpty());   // "-1" is shown as nothing
        Choose(d->rb_reSequential);
        QTest::mouseClick(d->BitBtn2, Qt::LeftButton);
    });
    text = u"-1"_s;
    // The text is overwritten even on false, so a caller has to look at the result before using
    // it.
    EXPECT_FALSE(SelectPageOrder(1, 4, text));
    QString descending;
    BuildPageOrder(1, 1 | 32, 1, descending, 4);
    EXPECT_EQ(text, descending);
}

TEST(PrintInfo, TheStatusWindowShowsItsLinesWhileAnyJobShowsIt)
{
    TPrintInfo info;
    // A line added while no job shows the window is dropped, and no window is made for it.
    info.AddLine(u"przed"_s);
    EXPECT_TRUE(info.Lines().isEmpty());
    EXPECT_EQ(info.Form(), nullptr);

    info.BeginShow();
    // Shows are counted: after two of them the first EndShow leaves the window up and the second
    // hides it.
    info.BeginShow();
    ASSERT_NE(info.Form(), nullptr);
    TPrintInfoForm* form = info.Form();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), u"Status wyduku"_s);
    // At the top right corner, its frame included.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(form->frameGeometry().topRight(), screen.topRight());
    // The stop button in the middle at the foot, the lines above it.
    EXPECT_NEAR(form->BtnStop->x() * 2 + form->BtnStop->width(), form->width(), 1);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1; two rows stay free
    // below the button.
    EXPECT_EQ(form->BtnStop->geometry().bottom() + 1, form->height() - 2);
    EXPECT_LE(form->HTMLInfo->geometry().bottom(), form->BtnStop->y() - 2);

    info.AddLine(u"Drukowanie strony <b>1</b>"_s);
    info.AutoBR = true;
    info.Center = true;
    info.AddLine(u"Strona 2"_s);
    // AutoBR and Center act on lines as they are added: the first line stays as it was, and the
    // break of the second goes inside the centring tags.
    EXPECT_EQ(info.Lines(), QStringList({u"Drukowanie strony <b>1</b>"_s, u"<center>Strona 2<br></center>"_s}));
    EXPECT_TRUE(form->HTMLInfo->toPlainText().contains(u"Strona 2"_s));

    info.EndShow();
    EXPECT_TRUE(form->isVisible());
    info.EndShow();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(info.Form(), form);   // hidden, not freed
    // Closing it by its title bar hides it too, and breaks nothing off.
    bool broken = false;
    info.OnBreak = [&](TPrintInfo*) { broken = true; };
    info.BeginShow();
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(broken);
    // Closing the window does not stand in for EndShow; the job still owes it.
    info.EndShow();

    // The next job shares the window, with the lines it had until cleared.
    info.BeginShow();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(info.Lines().size(), 2);
    info.Clear();
    EXPECT_TRUE(info.Lines().isEmpty());
    EXPECT_TRUE(form->HTMLInfo->toPlainText().isEmpty());
    info.EndShow();
}

TEST(PrintInfo, TheStatusWindowStandsWholeOnTheScreenOfItsOwner)
{
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    QScreen* screen = owner.screen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    // Declared after owner, so it is destroyed before the widget it points to.
    TPrintInfo info(&owner);
    // As it comes, and after the person made it larger than the screen.
    for (const QSize& size : {QSize(), area.size() + QSize(300, 200)}) {
        info.BeginShow();
        ASSERT_NE(info.Form(), nullptr);
        if (size.isValid()) {
            info.Form()->resize(size);
            // Hidden and shown again, because the size and place are checked as a new show leaves
            // them.
            info.EndShow();
            info.BeginShow();
        }
        const QRect frame = info.Form()->frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                          << frame.height();
        EXPECT_EQ(frame.topRight(), area.topRight());
        EXPECT_EQ(info.Form()->screen(), screen);
        info.EndShow();
    }
}

TEST(PrintInfo, TheStopButtonAndEscAskForTheJobToBeBrokenOff)
{
    TPrintInfo info;
    QList<TPrintInfo*> breaks;
    info.OnBreak = [&](TPrintInfo* Sender) { breaks << Sender; };
    info.BeginShow();
    QTest::mouseClick(info.Form()->BtnStop, Qt::LeftButton);
    QTest::keyClick(info.Form(), Qt::Key_Escape);
    // One request for the click and one for Esc, both naming the TPrintInfo they came from.
    EXPECT_EQ(breaks, QList<TPrintInfo*>({&info, &info}));
    EXPECT_TRUE(info.Form()->isVisible());   // the job closes it, not the button
    info.EndShow();
}
}
