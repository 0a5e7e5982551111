// The PIT-37 filled in the document window as a user does it (keys and clicks
// from the window's top), compared with the same return through the batch run.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QBackingStore>
#include <QCheckBox>
#include <QClipboard>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyleHints>
#include <QFile>
#include <QInputMethodEvent>
#include <QComboBox>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "BatchRun.h"
#include "ReturnsSandbox.h"
#include "../ScopedHook.h"
#include "../ModalStep.h"
#include "../PaintedRegion.h"
#include "../QueuedEvents.h"
#include "../shell/WindowSteps.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/USourceElements.h"
#include "formview/AdderGrid_Form.h"
#include "formview/AutoField_Frame.h"
#include "formview/DocumentWindowHooks.h"
#include "formview/FormulField_Frame.h"
#include "formview/UFormulElements.h"
#include "formview/UFormulEditManager.h"
#include "formview/UFormulEditor.h"
#include "formview/UFormulErrPanel.h"
#include "formview/UFormulPanel.h"
#include "formview/UFormulScrollBox.h"
#include "foundation/TStringList.h"
#include "foundation/controls/UAutoComplement.h"
#include "foundation/UApliParams.h"
#include "foundation/UMemIniFile.h"
#include "platform/Codec1250.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "returns/UFrame_KosztySPField.h"
#include "returns/UAttachmentModule.h"
#include "returns/UReturnModule.h"
#include "docwindow/FormWindows_Form.h"
#include "docwindow/MessageBoxAnswerer.h"
#include "docwindow/TypedAhead.h"
#include "docwindow/UDataFile.h"
#include "docwindow/USaveSet.h"
#include "docwindow/FormulWindow_Frame.h"
#include "docwindow/UFormulWindowController.h"
#include "options/DictParams_Frame.h"

using namespace Qt::StringLiterals;

namespace {

// What the new-return wizard fixes before the user types: an individual return.
const QStringList kStart{u"[BEGINDATA]"_s, u"[Files]"_s,       u"ProjectSymbol=PIT37_12"_s,
                         u"ProjectFileName=PIT37_12.AFDef"_s, u"[PARAM]"_s, u"ID=okno"_s,
                         u"[FormulData]"_s, u"6=01"_s,          u"8=01"_s};

// Kowalski of the batch fixture as his return names him: NIP, office, date of birth, PESEL
// and address.
const QStringList kKowalski{u"1=1234563218"_s, u"7=\"URZĄD SKARBOWY WARSZAWA-ŚRÓDMIEŚCIE\""_s,
                            u"9=\"KOWALSKI\""_s, u"10=\"JAN\""_s, u"11=14-05-1944"_s, u"12=44051401359"_s,
                            u"13=MAZOWIECKIE"_s, u"14=WARSZAWA"_s, u"15=WARSZAWA"_s, u"17=10"_s,
                            u"19=WARSZAWA"_s, u"20=00-950"_s, u"21=WARSZAWA"_s};

// Typed in the window: income from two employers, their costs in the row for
// several employments (2 400,00, above its limit), advances, and the social and
// health contributions in the sub-fields of 89 and 104.
using batchrun::TTyped;
const TTyped kTyped[] = {{u"35"_s, u"52340"_s, u"52340.00"_s},
                         {u"437"_s, u"2400"_s, u"2400.00"_s},
                         {u"39"_s, u"4150"_s, u"4150"_s},
                         {u"299"_s, u"7175,81"_s, u"7175.81"_s},
                         {u"314"_s, u"3500,33"_s, u"3500.33"_s}};

// The computed positions compared with the batch run: costs, income, the
// contributions, base, tax, tax due and the settlement.
const char* const kComputed[] = {"36", "37", "60", "89", "91", "99", "100", "101", "103",
                                 "104", "108", "112", "113", "114", "115", "126"};

struct Pit37Window : TDocumentWindowSandbox {
    TFormulData* doc = nullptr;
    const int m_FlashTime = QGuiApplication::styleHints()->cursorFlashTime();

    void SetUp() override
    {
        TDocumentWindowSandbox::SetUp();
        // A blinking caret would paint in among what the tests count.
        QGuiApplication::styleHints()->setCursorFlashTime(0);
        openWindow(kStart);
    }
    // A window of its own for a set given as lines, or read from File.
    void openWindow(const QStringList& Lines, const QString& File = {})
    {
        ASSERT_NO_FATAL_FAILURE(TDocumentWindowSandbox::openWindow());
        if (File.isEmpty()) {
            TStringList lines;
            lines.AddStrings(Lines);
            ASSERT_TRUE(frame().Controller().LoadDataFile(QString(), false, &lines, false, true, true));
        } else
            ASSERT_TRUE(frame().Controller().OpenDataFile(File, true));
        doc = frame().ActiveDocument();
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(doc->FormSymbol(), u"PIT37_12"_s);
    }
    void TearDown() override
    {
        TDocumentWindowSandbox::TearDown();
        QGuiApplication::styleHints()->setCursorFlashTime(m_FlashTime);
    }

    TFormulField* field(const QString& Symbol) { return doc->FindField(Symbol); }
    static QWidget* focus() { return QApplication::focusWidget(); }
    TFrame_AutoField* openFrame() { return shownFrame<TFrame_AutoField>(); }
    TFrame_KosztySPField* costsFrame() { return shownFrame<TFrame_KosztySPField>(); }
    // The income in 35 and its costs in the box that opens, then on to the advances in 39.
    void typeIncomeAndCosts(const QString& Income, const QString& Costs)
    {
        goTo(u"35"_s);
        typeHere(Income);
        tab();
        ASSERT_TRUE(QTest::qWaitFor([&] { return costsFrame() != nullptr; }));
        typeHere(Costs);
        QTest::mouseClick(costsFrame()->b_Dalej, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return edited() == u"39"_s; }));
    }
    void typeHere(const QString& Text)
    {
        QWidget* w = focus();
        ASSERT_NE(w, nullptr);
        QTest::keyClicks(w, Text);
    }
    void tab() { QTest::keyClick(focus(), Qt::Key_Tab); }
    // The row edit of a sub-field in the open frame.
    QLineEdit* row(const QString& Symbol)
    {
        TFrame_AutoField* frame = openFrame();
        return frame ? frame->findChild<QLineEdit*>(u"S_"_s + Symbol) : nullptr;
    }
    QString caption(const QString& Symbol)
    {
        TFrame_AutoField* frame = openFrame();
        auto* label = frame ? qobject_cast<QLabel*>(frame->Rows().FindControl(field(Symbol), u"TLabel"_s)) : nullptr;
        return label ? label->text() : QString();
    }
    // Centre of a position on its page, in the view's viewport, once scrolled into view.
    QPoint showField(const QString& Symbol)
    {
        TFormulScrollBox* view = frame().ActiveView();
        TFormulField* f = field(Symbol);
        TFormulPanel* panel = view->FindPanelByPage(f->SourceElement()->Page);
        panel->BuildPage();
        QRect r;
        EXPECT_TRUE(panel->GetElementRect(f->SourceElement(), r));
        view->SetVertPosition(view->VertPosition() + panel->Top() + r.top() - 100);
        QCoreApplication::processEvents();
        return r.center() + QPoint(panel->Left(), panel->Top());
    }
};

TEST_F(Pit37Window, SubFieldRowsFillTheReturnAsTheBatchRunComputesIt)
{
    openWindow(kStart + kKowalski);
    // Income, then Tab: the costs of 36 open in their own frame, on the costs edit.
    goTo(u"35"_s);
    ASSERT_EQ(edited(), u"35"_s);
    typeHere(u"52340"_s);
    tab();
    ASSERT_TRUE(QTest::qWaitFor([&] { return costsFrame() != nullptr; })) << "edited: " << qPrintable(edited());
    TFrame_KosztySPField* costs = costsFrame();
    EXPECT_TRUE(costs->l_Caption->text().startsWith(u"Podpola do poz. 36. Koszty uzyskania"_s));
    // The frame opened on a field below the view and is shown whole.
    const QRect shown = frame().ActiveView()->viewport()->rect();
    EXPECT_TRUE(shown.intersects(costs->geometry()));
    ASSERT_EQ(focus(), costs->e_KosztySP);

    // Two employers: the box for several employments, then on past the frame.
    typeHere(u"2400"_s);
    QTest::mouseClick(costs->c_WieleSP, Qt::LeftButton, {}, QPoint(8, costs->c_WieleSP->height() / 2));
    EXPECT_EQ(field(u"437"_s)->GetAmount(), Currency::fromDouble(2400));
    EXPECT_TRUE(field(u"436"_s)->GetValueText().isEmpty());
    QTest::mouseClick(costs->b_Dalej, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return costsFrame() == nullptr; }));
    EXPECT_EQ(field(u"437"_s)->GetAmount(), Currency::fromDouble(2400));
    EXPECT_EQ(field(u"36"_s)->GetAmount(), Currency::parse(u"1953.23"_s).value());

    // Out of the frame, Tab passes the computed 37 and 38 to the advances.
    ASSERT_TRUE(QTest::qWaitFor([&] { return edited() == u"39"_s; })) << "edited: " << qPrintable(edited());
    typeHere(u"4150"_s);
    tab();

    // The social contributions through 89 from the field box: its row 89a takes them,
    // the position itself shows what the form computes and takes no typing.
    goTo(u"89"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return openFrame() != nullptr; }));
    EXPECT_EQ(openFrame()->l_Caption->text(), u"Podpola do poz.89"_s);
    EXPECT_TRUE(caption(u"299"_s).startsWith(u"89a. Składki na ubezpieczenia społeczne podatnika"_s));
    EXPECT_TRUE(caption(u"89"_s).startsWith(u"89. Składki na ubezpieczenia społeczne podatnika - w wysokości"_s));
    ASSERT_EQ(focus(), row(u"299"_s));
    typeHere(u"7175,81"_s);
    tab();
    ASSERT_TRUE(QTest::qWaitFor([&] { return openFrame() == nullptr; }));
    EXPECT_EQ(field(u"89"_s)->GetAmount(), Currency::parse(u"7175.81"_s).value());

    // The health contribution through a click on 104 on the page.
    const QPoint at = showField(u"104"_s);
    QTest::mouseClick(frame().ActiveView()->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return openFrame() != nullptr; }));
    EXPECT_EQ(openFrame()->l_Caption->text(), u"Podpola do poz.104"_s);
    ASSERT_NE(row(u"104"_s), nullptr);
    EXPECT_TRUE(row(u"104"_s)->isReadOnly()) << "a computed position is typed through its sub-field";
    ASSERT_EQ(focus(), row(u"314"_s));
    typeHere(u"3500,33"_s);
    tab();
    ASSERT_TRUE(QTest::qWaitFor([&] { return openFrame() == nullptr; }));
    EXPECT_EQ(field(u"104"_s)->GetAmount(), Currency::parse(u"3500.33"_s).value());

    for (const TTyped& t : kTyped)
        EXPECT_EQ(field(t.Field)->GetAmount(), Currency::parse(t.Stored).value()) << qPrintable(t.Field);
    // The same return through the batch run of the program.
    ASSERT_NO_FATAL_FAILURE(batchrun::expectComputedAsTheWindow(doc, kStart + kKowalski, kTyped, kComputed));
    // And the return itself: 52 340,00 - 1 953,23 - 7 175,81 = 43 210,96, tax
    // 0,19 x 43 211 - 572,54 = 7 637,55, less 3 500,33 = 4 137,22; 4 150 paid: 13 back.
    EXPECT_EQ(field(u"112"_s)->GetAmount(), Currency::fromDouble(4137));
    EXPECT_EQ(field(u"115"_s)->GetAmount(), Currency::fromDouble(13));
}

// A transfer text holding what the return computes, the 1% for an organisation among it,
// marks no position as differing from its calculation once loaded in the window, whether
// the load calculates or not, however the amount is written.
TEST_F(Pit37Window, ATransferTextHoldingTheComputedAmountsMarksNoMismatch)
{
    // Kowalski of the batch fixture with health 1 442,51: 101 = 7 811,51, 108 = 6 369,00,
    // 112 = 6 369; 126 = 1% = 63,69, cut to ten grosze: 63,60.
    QStringList input = kStart + kKowalski;
    input << u"35=52340.00"_s << u"436=1302.00"_s << u"39=4150"_s
          << u"299=7175.81"_s << u"314=1442.51"_s << u"124=\"FUNDACJA POMOCY DZIECIOM\""_s << u"125=0000012345"_s
          << u"126=63.60"_s << u"[ENDDATA]"_s;
    QTemporaryDir dir;
    const QString inputFile = dir.filePath(u"in.txt"_s);
    {
        QFile f(inputFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Codec1250::fromUnicode(input.join(u"\r\n"_s) + u"\r\n"_s));
    }
    const batchrun::TRun run = batchrun::runProgram(inputFile);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QStringList own = Codec1250::toUnicode(run.output).remove(u'\r').split(u'\n', Qt::SkipEmptyParts);
    ASSERT_TRUE(own.contains(u"112=6369"_s) || own.contains(u"112=6369.00"_s)) << run.output.toStdString();
    ASSERT_TRUE(own.contains(u"126=63.60"_s)) << run.output.toStdString();
    // Only what was typed holds no computed position until the load calculates it.
    const struct {
        const char* what;
        QStringList text;
        bool computed;
    } texts[] = {{"the program's own", own, true}, {"as typed", input, false}};
    for (const auto& t : texts) {
        for (const bool calc : {false, true}) {
            if (!calc && !t.computed)
                continue;
            TStringList lines;
            lines.AddStrings(t.text);
            ASSERT_TRUE(frame().Controller().LoadDataFile(QString(), false, &lines, false, true, calc));
            doc = frame().ActiveDocument();
            ASSERT_NE(doc, nullptr);
            frame().Controller().CalcManager().CheckForm(doc, false);
            EXPECT_EQ(field(u"126"_s)->GetAmount(), Currency::parse(u"63.60"_s).value()) << t.what;
            for (const TFormulField* f : doc->Fields())
                EXPECT_NE(f->ErrorKind(), ekMismatch)
                    << t.what << (calc ? ", calculated" : "") << ": position " << qPrintable(f->GetNumberText())
                    << " holds " << qPrintable(f->GetValueText()) << ": " << qPrintable(f->ErrorText());
        }
    }
}

// The field balloon over the row above hid values typed a moment before (the first name
// under the balloon of the birth date, the costs under that of 40): typed on, position
// after position, with room round it in the view the balloon of each one leaves every
// value shown on the pages in sight.
TEST_F(Pit37Window, FieldBalloonLeavesEveryValueShownInSight)
{
    frame().SetFieldsHints(true);
    QLabel* balloon = frame().FieldBalloon();
    TFormulScrollBox* view = frame().ActiveView();
    // The values the balloon stands over, as position=text.
    const auto covered = [&] {
        const QRect over(view->viewport()->mapFromGlobal(balloon->mapToGlobal(QPoint())), balloon->size());
        QStringList values;
        for (int p = 0; p < view->PanelCount(); ++p) {
            TFormulPanel* panel = view->GetPanel(p);
            const TFormulElementList& elements = panel->Elements();
            for (int i = 0; i < elements.Count(); ++i) {
                const auto* value = dynamic_cast<const TFormulFieldLabel*>(elements.GetItem(i));
                const TElementLook look = value ? value->Look() : TElementLook();
                if (look.Shown && !look.Text.trimmed().isEmpty()
                    && look.Bounds.translated(panel->Left(), panel->Top()).intersects(over))
                    values += value->Source()->Symbol + u'=' + look.Text;
            }
        }
        return values;
    };
    // The position typed in, its text, and the position Tab goes on to.
    const struct {
        QString field;
        QString text;
        QString next;
    } steps[] = {{u"9"_s, u"Nowak"_s, u"10"_s},         {u"10"_s, u"Anna"_s, u"11"_s},
                 {u"11"_s, u"15-03-1980"_s, u"12"_s},   {u"12"_s, u"80031512349"_s, u"13"_s},
                 {u"13"_s, u"dolnoslaskie"_s, u"14"_s}, {u"14"_s, u"klodzki"_s, u"15"_s},
                 {u"15"_s, u"Klodzko"_s, u"16"_s},      {u"16"_s, u"Zielona"_s, u"17"_s},
                 {u"17"_s, u"5"_s, u"18"_s},            {u"39"_s, u"4100"_s, u"40"_s}};
    goTo(u"35"_s);
    typeHere(u"45000"_s);
    tab();
    ASSERT_TRUE(QTest::qWaitFor([&] { return costsFrame() != nullptr; }));
    typeHere(u"1335"_s);
    QTest::mouseClick(costsFrame()->b_Dalej, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return edited() == u"39"_s; }));
    goTo(u"9"_s);
    for (const auto& s : steps) {
        if (edited() != s.field)
            goTo(s.field);
        ASSERT_EQ(edited(), s.field);
        typeHere(s.text);
        // The next position stands well inside the view, with room round it.
        showField(s.next);
        tab();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return edited() == s.next && balloon->isVisible() && balloon->text().contains(s.next + u'.');
        })) << qPrintable(s.next);
        EXPECT_EQ(covered().join(u", "_s).toStdString(), "") << "balloon of " << qPrintable(s.next);
    }
}

// An amount typed straight into 89 was wiped by the next pass: the position now
// opens its rows, and the page keeps what the row gives.
TEST_F(Pit37Window, ComputedPositionOpensItsRowsInsteadOfTakingTyping)
{
    const QPoint at = showField(u"89"_s);
    QTest::mouseClick(frame().ActiveView()->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return openFrame() != nullptr; }));
    EXPECT_EQ(focus(), row(u"299"_s));
    ASSERT_NE(row(u"89"_s), nullptr);
    EXPECT_TRUE(row(u"89"_s)->isReadOnly());
    QTest::keyClicks(row(u"89"_s), u"999"_s);
    EXPECT_TRUE(row(u"89"_s)->text().isEmpty() || !row(u"89"_s)->text().contains(u"999"_s));
}

// A click opens a position on the page; Alt+O and a number typed then open the number's
// position, not the clicked one, and the amount typed next goes there.
TEST_F(Pit37Window, AltOAfterAClickOnTheFormOpensTheNumberTyped)
{
    const QPoint at = showField(u"53"_s);
    QTest::mouseClick(frame().ActiveView()->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return edited() == u"53"_s; }));
    QCoreApplication::processEvents();
    PressKey(Qt::Key_O, Qt::AltModifier);
    QCoreApplication::processEvents();
    TypeKeys(u"35"_s);
    EXPECT_EQ(frame().FieldBox()->currentText(), u"35"_s);
    PressKey(Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(edited(), u"35"_s);
    TypeKeys(u"1234"_s);
    PressKey(Qt::Key_Tab);
    EXPECT_EQ(field(u"35"_s)->GetAmount(), Currency::parse(u"1234"_s).value());
    EXPECT_TRUE(field(u"53"_s)->GetValueText().isEmpty());

    // The filing boxes of 6 are not the box's to open: "6" opens no other position (not 60).
    PressKey(Qt::Key_O, Qt::AltModifier);
    QCoreApplication::processEvents();
    TypeKeys(u"6"_s);
    PressKey(Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_NE(edited(), u"60"_s);
    EXPECT_FALSE(frame().FieldBox()->view()->isVisible());
}

// The sub-field box of 89 in a wide and a narrow window, at a scale where its captions are
// wider than the room the view leaves: every caption is read whole, wrapped inside the box,
// and the box stands inside the view.
TEST_F(Pit37Window, SubFieldCaptionsAreReadWholeInsideTheView)
{
    const struct {
        int width;
        double scale;
    } cases[] = {{1000, 150.0}, {520, 100.0}, {520, 150.0}};
    for (const auto& c : cases) {
        form->resize(c.width, 760);
        QCoreApplication::processEvents();
        frame().ActiveView()->SetScale(c.scale);
        QCoreApplication::processEvents();
        QTest::mouseClick(frame().ActiveView()->viewport(), Qt::LeftButton, {}, showField(u"89"_s));
        ASSERT_TRUE(QTest::qWaitFor([&] { return openFrame() != nullptr; }));
        QCoreApplication::processEvents();
        TFrame_AutoField* box = openFrame();
        const QString at = u"%1 px, %2 %"_s.arg(c.width).arg(c.scale);
        EXPECT_TRUE(box->parentWidget()->rect().contains(box->geometry())) << qPrintable(at);
        QWidget* rows = box->RowsBox()->viewport();
        const QList<QLabel*> captions = box->RowsBox()->widget()->findChildren<QLabel*>();
        ASSERT_EQ(captions.size(), 2) << qPrintable(at);
        for (QLabel* caption : captions) {
            const QString text = caption->text().left(12) + u" at "_s + at;
            const QRect shown(caption->mapTo(rows, QPoint()), caption->size());
            EXPECT_TRUE(rows->rect().contains(shown)) << qPrintable(text);
            const int needed = caption->wordWrap() ? caption->heightForWidth(caption->width())
                                                   : caption->sizeHint().height();
            EXPECT_LE(needed, caption->height()) << qPrintable(text);
            if (!caption->wordWrap()) {
                EXPECT_LE(caption->sizeHint().width(), caption->width()) << qPrintable(text);
            }
        }
        manager()->StopEdit();
    }
}

// The row of the error panel that reads Text, -1 when none does.
int panelRow(TFrame_FormulWindow& Frame, const QString& Text)
{
    const QListWidget* list = Frame.ErrPanel()->ListBox();
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().contains(Text))
            return i;
    return -1;
}

// The filing boxes of 6 on a form opened directly, with no filing mode chosen: the message
// that asks for a box, double-clicked, opens the first box; the keys tick it no more than
// the mouse does, as the boxes are not the form's to change.
TEST_F(Pit37Window, AFilingBoxTheMouseCannotTickTheKeysCannotEither)
{
    ASSERT_NE(frame().Controller().LoadDefinition(u"PIT37_12.AFDef"_s, nullptr, false, true, true), nullptr);
    doc = frame().ActiveDocument();
    TFormulField* box = doc->FindField(u"6"_s, u"1"_s);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->ReadOnly());
    goTo(u"35"_s);
    typeHere(u"52340"_s);
    tab();
    const QString asked = u"Należy zaznaczyć kwadrat w poz.6!"_s;
    ASSERT_TRUE(QTest::qWaitFor([&] { return panelRow(frame(), asked) >= 0; }));

    // The mouse on the box: nothing opens, nothing is ticked.
    QTest::mouseClick(frame().ActiveView()->viewport(), Qt::LeftButton, {}, showField(u"6"_s));
    QCoreApplication::processEvents();
    EXPECT_NE(edited(), u"6"_s);
    EXPECT_TRUE(box->GetValueText().isEmpty());

    // The message opens the box; Space, as a click, leaves it as it is.
    QListWidget* list = frame().ErrPanel()->ListBox();
    const QRect line = list->visualItemRect(list->item(panelRow(frame(), asked)));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, line.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return edited() == u"6"_s; }));
    QTest::keyClick(focus(), Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_TRUE(box->GetValueText().isEmpty() || !box->GetChecked());
    EXPECT_TRUE(doc->FindField(u"6"_s)->GetValueText().remove(u'0').isEmpty());
}

// A minus typed into the health contribution's row: the row keeps it, the error panel
// says so, and the tax is computed as with the row empty. By hand: 37 = 52 340 - 1 302 =
// 51 038 = 100; 101 = 7 674,41 + 30% x (51 038 - 43 405) = 9 964,31; 104 = 0; 112 = 9 964.
TEST_F(Pit37Window, ANegativeContributionIsShownWrongAndCountsForNothing)
{
    goTo(u"35"_s);
    typeHere(u"52340"_s);
    tab();
    ASSERT_TRUE(QTest::qWaitFor([&] { return costsFrame() != nullptr; }));
    typeHere(u"1302"_s);
    QTest::mouseClick(costsFrame()->b_Dalej, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return edited() == u"39"_s; }));
    QTest::mouseClick(frame().ActiveView()->viewport(), Qt::LeftButton, {}, showField(u"104"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return openFrame() != nullptr; }));
    ASSERT_EQ(focus(), row(u"314"_s));
    typeHere(u"-3500,33"_s);
    tab();
    ASSERT_TRUE(QTest::qWaitFor([&] { return openFrame() == nullptr; }));
    const QString wrong = u"Kwota nie może być ujemna."_s;
    ASSERT_TRUE(QTest::qWaitFor([&] { return panelRow(frame(), wrong) >= 0; }));
    EXPECT_EQ(field(u"314"_s)->GetAmount(), Currency::parse(u"-3500.33"_s).value());
    EXPECT_EQ(field(u"37"_s)->GetAmount(), Currency::fromDouble(51038));
    EXPECT_EQ(field(u"101"_s)->GetAmount(), Currency::parse(u"9964.31"_s).value());
    EXPECT_TRUE(field(u"104"_s)->GetAmount().isZero());
    EXPECT_EQ(field(u"112"_s)->GetAmount(), Currency::fromDouble(9964));
}

// A minus typed over the computed tax: the position keeps it, the error panel says why, and
// the settlement counts the computed tax. By hand (as above) 112 = 9 964; nothing paid:
// 114 = 9 964, 115 = 0.
TEST_F(Pit37Window, AMinusTypedOverTheComputedTaxIsShownWrongAndMovesNothing)
{
    typeIncomeAndCosts(u"52340"_s, u"1302"_s);
    goTo(u"112"_s);
    ASSERT_EQ(edited(), u"112"_s);
    typeHere(u"-5000"_s);
    tab();
    const QString wrong = u"Kwota nie może być ujemna."_s;
    ASSERT_TRUE(QTest::qWaitFor([&] { return panelRow(frame(), wrong) >= 0; }));
    EXPECT_EQ(field(u"112"_s)->GetAmount(), Currency::fromDouble(-5000));
    EXPECT_EQ(field(u"114"_s)->GetAmount(), Currency::fromDouble(9964));
    EXPECT_TRUE(field(u"115"_s)->GetAmount().isZero());
}

// An amount past what money holds, met while the window computes what was typed, is named
// with the position being computed.
TEST_F(Pit37Window, AnAmountPastWhatMoneyHoldsNamesThePositionComputed)
{
    typeIncomeAndCosts(u"900000000000000"_s, u"0"_s);
    goTo(u"40"_s);
    typeHere(u"900000000000000"_s);
    tab();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers->asked().empty(); }));
    QStringList told;
    for (const auto& asked : answers->asked())
        told << asked.question.text;
    EXPECT_TRUE(told.join(u'\n').contains(QRegularExpression(u"Przekroczenie zakresu kwoty w poz. [0-9]+[.]"_s)))
        << told.join(u'\n').toStdString();
}

// 37 emptied, straight over what is computed or over a value typed there, goes back to what
// is computed at once, its dependants with it, and is saved so, however it was emptied. By
// hand: 35 = 52 340,00, costs 1 302,00: 37 = 51 038,00; advances 39 = 6 000: 115 = 0.
TEST_F(Pit37Window, AComputedPositionEmptiedAnyWayIsComputedAgainAndSavedSo)
{
    const QString file = root.filePath(u"zeznanie.ZEFO2007NG"_s);
    SetSaveFileChooser([&](const TSaveFileRequest&) { return std::optional<QString>(file); });
    const struct TChooserReset {
        ~TChooserReset() { SetSaveFileChooser({}); }
    } reset;
    openWindow(kStart + kKowalski);
    typeIncomeAndCosts(u"52340"_s, u"1302"_s);
    typeHere(u"6000"_s);
    tab();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edited() != u"39"_s; }));
    const char* const shown[] = {"37", "60", "100", "101", "112", "114", "115"};
    std::vector<QString> computed;
    for (const char* n : shown)
        computed.push_back(field(QString::fromLatin1(n))->GetValueText());
    ASSERT_EQ(field(u"37"_s)->GetAmount(), Currency::fromDouble(51038));
    ASSERT_TRUE(field(u"115"_s)->GetAmount().isZero());

    // The editor opens with the value selected.
    const struct {
        const char* Name;
        std::function<void(QWidget*)> Empty;
    } ways[] = {
        {"Delete",
         [](QWidget* W) {
             QTest::keyClick(W, Qt::Key_End);
             QTest::keyClick(W, Qt::Key_Home, Qt::ShiftModifier);
             QTest::keyClick(W, Qt::Key_Delete);
         }},
        {"Backspace", [](QWidget* W) { QTest::keyClick(W, Qt::Key_Backspace); }},
        {"a blank", [](QWidget* W) { QTest::keyClick(W, Qt::Key_Space); }},
        {"blanks", [](QWidget* W) { QTest::keyClicks(W, u"   "_s); }},
        {"Ctrl+X", [](QWidget* W) { QTest::keyClick(W, Qt::Key_X, Qt::ControlModifier); }},
        {"a paste of blanks",
         [](QWidget* W) {
             QGuiApplication::clipboard()->setText(u"  "_s);
             QTest::keyClick(W, Qt::Key_V, Qt::ControlModifier);
         }},
    };
    for (const auto& way : ways) {
        for (const bool typedOver : {false, true}) {
            SCOPED_TRACE(std::string(way.Name) + (typedOver ? " over 1000 typed" : " over the computed value"));
            if (typedOver) {
                goTo(u"37"_s);
                ASSERT_EQ(edited(), u"37"_s);
                typeHere(u"1000"_s);
                tab();
                ASSERT_TRUE(
                    QTest::qWaitFor([&] { return field(u"37"_s)->GetAmount() == Currency::fromDouble(1000); }));
            }
            goTo(u"37"_s);
            ASSERT_EQ(edited(), u"37"_s);
            way.Empty(focus());
            tab();
            ASSERT_TRUE(QTest::qWaitFor([&] { return edited() != u"37"_s; }));
            for (size_t i = 0; i < std::size(shown); ++i)
                EXPECT_EQ(field(QString::fromLatin1(shown[i]))->GetValueText(), computed[i]) << shown[i];
            EXPECT_TRUE(field(u"37"_s)->GetFormula().isEmpty()) << field(u"37"_s)->GetFormula().toStdString();
            EXPECT_EQ(panelRow(frame(), u"Zawartość pola jest niezgodna z obliczoną kwotą !"_s), -1);
        }
    }

    answers->enqueue(Questions::Button::Yes);
    ASSERT_TRUE(ClickFileMenuItem(frame(), u"menu_Exit"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.isNull(); }));
    openWindow({}, file);
    for (size_t i = 0; i < std::size(shown); ++i)
        EXPECT_EQ(field(QString::fromLatin1(shown[i]))->GetValueText(), computed[i]) << shown[i];
    EXPECT_TRUE(field(u"37"_s)->GetFormula().isEmpty());
}

// The editor with the markers under it (its tool bar), in the view's viewport.
QRect editorArea(TFormulEditor& Editor)
{
    QRect area = Editor.Control()->geometry();
    if (Editor.Toolbar() && !Editor.Toolbar()->isHidden())
        area = area.united(Editor.Toolbar()->geometry());
    return area;
}

// A position brought into view by Tab, Shift+Tab and the field box, from below the view's
// bottom edge (124 with the list's marker under it) and from above its top: the view stops
// with the box and the markers under it inside, clear of the edge.
TEST_F(Pit37Window, AnEditorBroughtIntoViewShowsItsMarkersClearOfTheEdge)
{
    TFormulScrollBox* view = frame().ActiveView();
    // A scale at which the page is narrower than the view: only the vertical edges are at stake.
    view->SetScale(75);
    QWidget* viewport = view->viewport();
    const QRect inside = viewport->rect().adjusted(4, 4, -4, -4);
    const struct {
        const char* how;
        QString from;   // shown at the view's edge, next to the position opened
        QString to;
        bool below;     // the position opened lies below the bottom edge
        std::function<void()> act;
    } cases[] = {
        {"Tab", u"123"_s, u"124"_s, true, [&] { tab(); }},
        {"Pole", u"123"_s, u"124"_s, true, [&] { goTo(u"124"_s); }},
        {"Shift+Tab", u"40"_s, u"39"_s, false, [&] { QTest::keyClick(focus(), Qt::Key_Backtab, Qt::ShiftModifier); }},
        {"Pole above", u"40"_s, u"39"_s, false, [&] { goTo(u"39"_s); }},
    };
    for (const auto& c : cases) {
        goTo(c.from);
        ASSERT_EQ(edited(), c.from) << c.how;
        const QRect next = manager()->Editor()->Control()->geometry();
        view->SetVertPosition(view->VertPosition()
                              + (c.below ? next.bottom() + 2 - viewport->height() : next.top() - 2));
        QCoreApplication::processEvents();
        c.act();
        QCoreApplication::processEvents();
        TFormulEditor* editor = manager()->Editor();
        ASSERT_EQ(edited(), c.to) << c.how;
        ASSERT_NE(editor->Toolbar(), nullptr) << c.how;
        EXPECT_FALSE(editor->Toolbar()->isHidden()) << c.how;
        const QRect area = editorArea(*editor);
        EXPECT_TRUE(inside.contains(area)) << c.how << ": " << area.top() << " to " << area.bottom() << " in "
                                           << viewport->height();
    }
}

}   // namespace

namespace {

// What every field shows: its text and, for switches, the tick.
QStringList shownValues(TFormulData& Doc)
{
    QStringList values;
    for (int i = 0; i < Doc.Fields().Count(); ++i) {
        TFormulField* f = Doc.Fields().GetField(i);
        values += f->GetShownText() + (f->GetCheckedShown() ? u"+"_s : u"-"_s);
    }
    return values;
}

// The page image of a shown panel against the page's elements painted by a
// panel of its own, in the format of the window's surface.
int pixelsDifferingFromThePaintedElements(TFormulScrollBox& View, TFormulPanel& Shown, TFormulData& Doc)
{
    QImage::Format format = QImage::Format_RGB32;
    if (QBackingStore* store = View.window()->backingStore();
        store && store->paintDevice() && store->paintDevice()->devType() == QInternal::Image)
        format = static_cast<QImage*>(store->paintDevice())->format();
    TFormulPanel plain;
    plain.SetReferenceDevice(View.viewport());
    plain.SetParentScrollBox(&View);
    plain.SetAALevel(Shown.GetAALevel());
    plain.SetActivePage(Shown.ActivePage());
    plain.SetFormulData(&Doc);
    plain.SetScaleXY(Shown.ScaleY(), Shown.ScaleX());
    plain.BuildPage();
    if (plain.Width() != Shown.Width() || plain.Height() != Shown.Height())
        return -1;
    QImage a(Shown.Width(), Shown.Height(), format);
    QImage b(Shown.Width(), Shown.Height(), format);
    {
        QPainter pa(&a);
        Shown.Paint(pa);
        QPainter pb(&b);
        plain.Paint(pb);
    }
    EXPECT_GT(Shown.CacheStats().Builds, 0);
    EXPECT_EQ(plain.CacheStats().Builds, 0);
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

}   // namespace

// Enter stores the amount and recomputes the return: the view paints again
// only the boxes whose values changed, and every page of the screen shows what
// painting its elements gives, at 100 % and at another scale.
TEST_F(Pit37Window, EnterRepaintsTheChangedBoxesAndPagesShowTheirElements)
{
    TFormulScrollBox* view = frame().ActiveView();
    view->SetScale(100);
    // The field's description comes 300 ms after Enter and the page paints under it: on a busy
    // machine that falls among what Enter paints.
    frame().SetFieldsHints(false);
    goTo(u"40"_s);
    ASSERT_EQ(edited(), u"40"_s);
    showField(u"40"_s);
    view->viewport()->repaint();
    PaintedRegion painted;
    view->viewport()->installEventFilter(&painted);
    const QStringList before = shownValues(*doc);
    typeHere(u"18250,40"_s);
    // What the typing asked to be painted (a busy machine puts it off) is painted now, before
    // Enter, so that only what Enter paints is counted.
    QCoreApplication::sendPostedEvents();
    view->viewport()->repaint();
    painted.Region = QRegion();
    QTest::keyClick(focus(), Qt::Key_Return);
    // The recalculation ends, then paints what it changed.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return field(u"40"_s)->GetAmount() == Currency::parse(u"18250.40"_s).value()
            && !frame().Controller().CalcManager().Calculating();
    }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !painted.Region.isEmpty(); }));
    QCoreApplication::processEvents();

    // The boxes of the positions that show something else now, in the viewport.
    const QStringList after = shownValues(*doc);
    ASSERT_EQ(before.size(), after.size());
    QRegion changed;
    for (int i = 0; i < after.size(); ++i) {
        if (before[i] == after[i])
            continue;
        const TFormulField* f = doc->Fields().GetField(i);
        for (int p = 0; p < view->PanelCount(); ++p) {
            TFormulPanel* panel = view->GetPanel(p);
            for (int k = 0; k < panel->Elements().Count(); ++k) {
                TFormulElement* e = panel->Elements().GetItem(k);
                const TSourceElement* s = e->Source();
                if (s && (s->Symbol == f->Symbol() || s->MarkSymbol == f->Symbol()) && e->Control())
                    changed += e->Control()->BoundsRect().adjusted(-4, -4, 4, 4).translated(panel->Left(),
                                                                                           panel->Top());
            }
        }
    }
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_TRUE((painted.Region - changed).isEmpty()) << "painted outside the changed boxes";
    qint64 area = 0;
    for (const QRect& r : painted.Region)
        area += qint64(r.width()) * r.height();
    EXPECT_LT(area, qint64(view->viewport()->width()) * view->viewport()->height() / 10);

    for (const double scale : {100.0, 75.0}) {
        view->SetScale(scale);
        view->viewport()->repaint();
        for (int p = 0; p < view->PanelCount(); ++p)
            EXPECT_EQ(pixelsDifferingFromThePaintedElements(*view, *view->GetPanel(p), *doc), 0)
                << "page " << p + 1 << " at " << scale << " %";
    }
}

TEST_F(Pit37Window, AVeryLongPasteLeavesTheWindowAsItWasAndTheFieldAtItsMost)
{
    const int width = form->width();
    // 162 000 characters.
    const QString pasted = u"NOWAK-KOWALSKA "_s.repeated(10800);
    QGuiApplication::clipboard()->setText(pasted);
    // 9: the surname's box gives no most, its length does; 12: the PESEL's eleven cells.
    const int surnameMost = FieldTextLimit(field(u"9"_s));
    EXPECT_GE(surnameMost, 40);
    EXPECT_LE(surnameMost, 200);
    for (const auto& [number, most] : {std::pair{u"9"_s, surnameMost}, std::pair{u"12"_s, 11}}) {
        goTo(number);
        ASSERT_EQ(edited(), number);
        QTest::keyClick(focus(), Qt::Key_V, Qt::ControlModifier);
        tab();
        QCoreApplication::processEvents();
        EXPECT_EQ(form->width(), width) << qPrintable(number);
        const QString kept = field(number)->GetValueText();
        EXPECT_EQ(kept.size(), most) << qPrintable(number);
        EXPECT_TRUE(pasted.startsWith(kept)) << qPrintable(number);
        // Once full, a key more changes nothing.
        goTo(number);
        QTest::keyClick(focus(), Qt::Key_End);
        typeHere(u"X"_s);
        tab();
        EXPECT_EQ(field(number)->GetValueText(), kept) << qPrintable(number);
    }
    // What the status bar says is cut to its room.
    QCoreApplication::processEvents();
    EXPECT_EQ(form->width(), width);
}

// Ctrl+S of a set whose note holds 61 000 characters Windows-1250 lacks, all distinct: the set is
// saved, and its message names the first of them and how many there are in all, in one line
// a message box can show.
TEST_F(Pit37Window, CtrlSOfANoteOfThousandsOfForeignCharactersNamesTheFirstAndHowMany)
{
    QString note;
    QStringList first;
    for (char32_t c = 0x4E00, n = 0; n < 61000; ++n, c = c == 0x9FFF ? 0x20000 : c + 1) {
        const QString one = QString::fromUcs4(&c, 1);
        note += one;
        if (first.size() < 10)
            first << one;
    }
    doc->SetNote(note);
    const QString file = root.filePath(u"uwaga.ZEFO2007NG"_s);
    frame().Controller().SetDataFileName(file);
    const size_t asked = answers->asked().size();
    QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QFile::exists(file));
    ASSERT_EQ(answers->asked().size(), asked + 1);
    const QString said = answers->asked().back().question.text;
    EXPECT_TRUE(said.startsWith(u"W wierszu \"NOTE\" dokumentu "_s)) << said.toStdString();
    EXPECT_TRUE(said.contains(u" znaki spoza strony kodowej Windows-1250 ("_s + first.join(u", "_s)
                              + u" i jeszcze 60990 innych) zapisano jako \"?\"."_s))
        << said.toStdString();
    EXPECT_LT(said.size(), 300);
    EXPECT_FALSE(said.contains(u'\n'));
}

// Typing undone or redone leaves the set changed: "Koniec" asks whether to save, and "Tak"
// saves what the steps left, for a return alone and for a joint one.
TEST_F(Pit37Window, KoniecAfterUndoOrRedoAsksAndYesSavesWhatTheStepsLeft)
{
    const QString file = root.filePath(u"zeznanie.ZEFO2007NG"_s);
    SetSaveFileChooser([&](const TSaveFileRequest&) { return std::optional<QString>(file); });
    const struct TChooserReset {
        ~TChooserReset() { SetSaveFileChooser({}); }
    } reset;
    using TValues = std::vector<std::pair<QString, QString>>;
    const struct {
        const char* Name;
        QString Way;   // 6: 01 alone, 02 jointly with the spouse
        TValues Typed;
        QStringList Steps;
        TValues Saved;
    } cases[] = {
        {"undo", u"01"_s, {{u"35"_s, u"1000"_s}, {u"39"_s, u"500"_s}}, {u"menu_UndoData"_s},
         {{u"35"_s, u"1 000,00"_s}, {u"39"_s, u""_s}}},
        {"undo, redo", u"01"_s, {{u"35"_s, u"1000"_s}, {u"39"_s, u"500"_s}}, {u"menu_UndoData"_s, u"menu_RedoData"_s},
         {{u"35"_s, u"1 000,00"_s}, {u"39"_s, u"500,00"_s}}},
        {"joint", u"02"_s, {{u"35"_s, u"1000"_s}, {u"39"_s, u"500"_s}, {u"62"_s, u"2000"_s}, {u"66"_s, u"300"_s}},
         {u"menu_UndoData"_s},
         {{u"35"_s, u"1 000,00"_s}, {u"39"_s, u"500,00"_s}, {u"62"_s, u"2 000,00"_s}, {u"66"_s, u""_s}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QFile::remove(file);
        QStringList start = kStart;
        start.replace(start.indexOf(u"6=01"_s), u"6="_s + c.Way);
        openWindow(start);
        for (const auto& [number, text] : c.Typed) {
            const int entries = frame().Controller().UndoIndex();
            goTo(number);
            ASSERT_EQ(edited(), number);
            typeHere(text);
            QTest::keyClick(focus(), Qt::Key_Return);
            ASSERT_TRUE(QTest::qWaitFor([&] { return frame().Controller().UndoIndex() > entries; })) << qPrintable(number);
        }
        for (const QString& step : c.Steps) {
            // Offered once the commands have caught up with the typing.
            ASSERT_TRUE(QTest::qWaitFor([&] { return frame().Command(step)->isEnabled(); })) << qPrintable(step);
            ASSERT_TRUE(ClickMenuItem(frame(), u"menu_Edit"_s, step)) << qPrintable(step);
        }

        const size_t asked = answers->asked().size();
        answers->enqueue(Questions::Button::Yes);
        ASSERT_TRUE(ClickFileMenuItem(frame(), u"menu_Exit"_s));
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.isNull(); }));
        ASSERT_EQ(answers->asked().size(), asked + 1);
        EXPECT_EQ(answers->asked().back().question.text, u"Czy zapisać zmienione dane w formularzach ?"_s);

        ASSERT_TRUE(QFile::exists(file));
        openWindow({}, file);
        for (const auto& [number, text] : c.Saved)
            EXPECT_EQ(field(number)->GetValueText().toStdString(), text.toStdString()) << qPrintable(number);
    }
}

// The question about a printed set, asked by the key that starts typing into it, lets the
// typing go on: the keys typed while it is up answer nothing, go into the field after "Tak"
// and are dropped after "Nie".
struct PrintedPit37Window : Pit37Window {
    // The real boxes over the window, each question kept.
    struct TBoxes : TMessageBoxAnswerer {
        QStringList Asked;
        Questions::Button answer(const Questions::Question& Question) override
        {
            Asked << Question.text;
            return TMessageBoxAnswerer::answer(Question);
        }
    };
    std::shared_ptr<TBoxes> boxes = std::make_shared<TBoxes>();
    Questions::ScopedAnswerer boxScope{boxes};
    QString asked;

    // Runs each step on the next question box once it stands, modal or not.
    void onBoxes(std::vector<std::function<void(QMessageBox*)>> Steps)
    {
        auto steps = std::make_shared<std::deque<std::function<void(QMessageBox*)>>>(Steps.begin(), Steps.end());
        auto* poll = new QTimer(form);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, steps] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible())
                    continue;
                poll->stop();
                const auto step = std::move(steps->front());
                steps->pop_front();
                EXPECT_TRUE(QTest::qWaitForWindowExposed(box));
                step(box);
                if (steps->empty())
                    poll->deleteLater();
                else
                    poll->start();
                return;
            }
        });
        poll->start(5);
    }
    // The keys typed on: the first ones reach the window under the box, as keys typed before
    // the window manager gives the box the keyboard do, the rest the box. Then a click on Choice.
    std::function<void(QMessageBox*)> typingOn(const QString& TypedOn, Qt::Key LastKey,
                                               QMessageBox::StandardButton Choice)
    {
        return [this, TypedOn, LastKey, Choice](QMessageBox* Box) {
            asked = Box->text();
            const qsizetype intoWindow = (TypedOn.size() + 1) / 2;
            for (qsizetype i = 0; i < TypedOn.size(); ++i)
                QTest::keyClick(i < intoWindow ? form->windowHandle() : Box->windowHandle(),
                                TypedOn[i].toLatin1());
            QTest::keyClick(Box->windowHandle(), LastKey);
            ASSERT_TRUE(Box->isVisible()) << "a key typed on answered the question";
            QTest::mouseClick(Box->button(Choice), Qt::LeftButton);
        };
    }
    void answerTypingOn(const QString& TypedOn, Qt::Key LastKey, QMessageBox::StandardButton Choice)
    {
        onBoxes({typingOn(TypedOn, LastKey, Choice)});
    }
    // A key where the window system puts it: into the window that has the focus. The
    // window manager gives the window the keyboard back once the question is gone.
    void typeFromTop(char Key)
    {
        QTest::keyClick(QGuiApplication::focusWindow(), Key);
        if (!QApplication::activeModalWidget()) {
            QApplication::setActiveWindow(form);
            EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        }
    }
    static QString amount(const TFormulField* F) { return F ? F->GetValueText().remove(u' ') : u"<none>"_s; }
};

TEST_F(PrintedPit37Window, KeysTypedWhileAskedGoIntoTheFieldAfterYesAndNowhereAfterNo)
{
    doc->SetPrinted(true);
    goTo(u"35"_s);
    ASSERT_EQ(edited(), u"35"_s);

    answerTypingOn(u"0000"_s, Qt::Key_Tab, QMessageBox::No);
    typeFromTop('6');
    EXPECT_EQ(asked, u"Ten dokument został już wydrukowany ! Czy ma być ponownie edytowany ?"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(amount(field(u"35"_s)), QString());
    EXPECT_EQ(edited(), u"35"_s);
    EXPECT_TRUE(doc->IsPrinted());

    asked.clear();
    answerTypingOn(u"0000"_s, Qt::Key_Tab, QMessageBox::Yes);
    typeFromTop('6');
    EXPECT_FALSE(asked.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return edited() != u"35"_s; })) << "the Tab typed on did not come";
    EXPECT_EQ(amount(field(u"35"_s)), u"60000,00"_s);
    // The income recomputed: no costs were typed, so it is the whole revenue.
    EXPECT_EQ(amount(field(u"36"_s)), QString());
    EXPECT_EQ(amount(field(u"37"_s)), u"60000,00"_s);
    EXPECT_FALSE(doc->IsPrinted());
}

// Input comes in the order given: a click made while the held keys are handed on comes after
// them, and text an input method commits while asked is held with the keys around it.
TEST_F(PrintedPit37Window, ClicksAndCommittedTextWaitBehindTheOlderKeys)
{
    doc->SetPrinted(true);
    goTo(u"35"_s);
    ASSERT_EQ(edited(), u"35"_s);
    const QPoint at39 = showField(u"39"_s);
    ASSERT_EQ(edited(), u"35"_s);
    // Where the window system puts a click: into the window.
    const QPoint at39InWindow = frame().ActiveView()->viewport()->mapTo(form, at39);

    // The first key handed on brings a click on 39 while the others still wait.
    struct TClickOnHandedKey : QObject {
        std::function<void()> Click;
        bool eventFilter(QObject*, QEvent* Event) override
        {
            if (Click && Event->type() == QEvent::KeyPress && !Event->spontaneous())
                QTimer::singleShot(0, std::exchange(Click, {}));
            return false;
        }
    } clickOnHandedKey;
    clickOnHandedKey.Click = [&] { QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, at39InWindow); };
    form->windowHandle()->installEventFilter(&clickOnHandedKey);
    onBoxes({[&](QMessageBox* Box) {
        QTest::keyClick(form->windowHandle(), '2');
        QInputMethodEvent committed;
        committed.setCommitString(u"34"_s);
        QCoreApplication::sendEvent(form->focusWidget(), &committed);
        QTest::keyClick(form->windowHandle(), '5');
        QTest::keyClick(Box->windowHandle(), '6');
        ASSERT_TRUE(Box->isVisible());
        QTest::mouseClick(Box->button(QMessageBox::Yes), Qt::LeftButton);
    }});
    typeFromTop('1');
    ASSERT_TRUE(QTest::qWaitFor([] { return !TTypedAheadScope::Holding(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return edited() == u"39"_s; }));
    EXPECT_EQ(amount(field(u"35"_s)), u"123456,00"_s);
    EXPECT_EQ(amount(field(u"39"_s)), QString());
}

// A click selects the field's text; the keys held while asked replace it, as typing does in a
// field never printed, though the document changes under the field meanwhile and the text is
// the start of one the field's dictionary knows. After "Nie" the text stays as it was.
TEST_F(PrintedPit37Window, KeysHeldWhileAskedReplaceTheTextTheClickSelected)
{
    RegisterDictParamsDefaults();
    const QString key = AutoComplementKeyAlias(field(u"10"_s)->SymbolList().section(u',', 0, 0));
    ASSERT_FALSE(key.isEmpty());
    const struct TDictionaryErased {
        QString Key;
        ~TDictionaryErased() { AutoComplementDictionary().EraseSection(Key); }
    } erased{key};
    // Typed and remembered before the print.
    goTo(u"10"_s);
    typeHere(u"Marianna"_s);
    tab();
    ASSERT_TRUE(AutoComplementDictionary().ValueExists(key, u"Marianna"_s));
    const struct {
        QMessageBox::StandardButton Choice;
        std::string Text;
    } answers[] = {{QMessageBox::No, "Maria"}, {QMessageBox::Yes, "Joanna"}};
    for (const auto& a : answers) {
        SCOPED_TRACE(a.Choice == QMessageBox::Yes ? "Tak" : "Nie");
        QApplication::setActiveWindow(form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        goTo(u"9"_s);
        field(u"10"_s)->SetValue(u"Maria"_s);
        doc->SetPrinted(true);
        QTest::mouseClick(frame().ActiveView()->viewport(), Qt::LeftButton, {}, showField(u"10"_s));
        ASSERT_TRUE(QTest::qWaitFor([&] { return edited() == u"10"_s; }));
        QCoreApplication::processEvents();

        // The box is up but the window still has the keyboard when the document changes, as
        // when a recalculation lands then.
        const auto typing = typingOn(u"oanna"_s, Qt::Key_Tab, a.Choice);
        onBoxes({[&](QMessageBox* Box) {
            QApplication::setActiveWindow(form);
            ASSERT_TRUE(QTest::qWaitForWindowActive(form));
            doc->NotifyDataLinks();
            typing(Box);
        }});
        typeFromTop('J');
        if (a.Choice == QMessageBox::Yes)
            ASSERT_TRUE(QTest::qWaitFor([&] { return edited() != u"10"_s; })) << "the Tab typed on did not come";
        else
            ASSERT_TRUE(QTest::qWaitFor([] { return !TTypedAheadScope::Holding(); }));
        EXPECT_EQ(field(u"10"_s)->GetValueText().toStdString(), a.Text);
        if (a.Choice == QMessageBox::No) {
            auto* memo = qobject_cast<QPlainTextEdit*>(manager()->Editor()->Control());
            ASSERT_NE(memo, nullptr);
            EXPECT_EQ(memo->toPlainText().toStdString(), a.Text);
        }
    }
}

// The keys typed on are one typing with the key that asked: into an amount from the adder
// the adder's question comes once for all of them, and none goes in.
TEST_F(PrintedPit37Window, KeysTypedOnIntoAnAmountFromTheAdderAskAboutTheAdderOnce)
{
    const QString adderQuestion = u"To pole zawiera dane wprowadzone w sumatorze i nie jest dostępne do bezpośredniej "
                                  u"edycji. Czy otworzyć sumator ?"_s;
    field(u"35"_s)->SetAdderData(u"1"_s);
    doc->SetPrinted(true);
    goTo(u"35"_s);
    ASSERT_EQ(edited(), u"35"_s);
    const QString before = amount(field(u"35"_s));

    // "Tak", then "Nie" to the adder's question each time it comes.
    const auto no = [](QMessageBox* Box) { QTest::mouseClick(Box->button(QMessageBox::No), Qt::LeftButton); };
    onBoxes({typingOn(u"5000"_s, Qt::Key_Tab, QMessageBox::Yes), no, no, no, no, no});
    typeFromTop('7');
    ASSERT_TRUE(QTest::qWaitFor([] { return !TTypedAheadScope::Holding(); }));
    EXPECT_EQ(boxes->Asked.count(adderQuestion), 1) << boxes->Asked.join(u" | "_s).toStdString();
    EXPECT_EQ(amount(field(u"35"_s)), before);
    EXPECT_EQ(edited(), u"35"_s);
}

// A payment slip under a printed return: its amount has a box of its own, from the slip's
// module, and the question names the set.
TEST_F(PrintedPit37Window, AmountTypedIntoTheSlipOfAPrintedSetWaitsForTheAnswer)
{
    RegisterAttachmentModules();
    TFormulData* slip = frame().Controller().LoadDefinition(u"BPW5_1.AFDef"_s, nullptr, true, true, true);
    ASSERT_NE(slip, nullptr);
    doc->AddSubData(slip);
    slip->AddMainData(doc);
    for (int i = 0; i < frame().TabControl()->count(); ++i)
        if (frame().TabDocument(i) == slip)
            frame().TabControl()->setCurrentIndex(i);
    ASSERT_EQ(frame().ActiveDocument(), slip);
    const QString before = amount(slip->FindField(u"7"_s));
    const struct {
        QMessageBox::StandardButton Choice;
        QString Amount;
        bool Printed;
    } answers[] = {{QMessageBox::No, before, true}, {QMessageBox::Yes, u"1234,56"_s, false}};
    for (const auto& a : answers) {
        SCOPED_TRACE(a.Choice == QMessageBox::Yes ? "Tak" : "Nie");
        doc->SetPrinted(true);
        asked.clear();
        goTo(u"7"_s);
        ASSERT_NE(focus(), nullptr);
        ASSERT_EQ(focus()->objectName(), u"e_Kwota"_s);

        answerTypingOn(u"234,56"_s, Qt::Key_Return, a.Choice);
        typeFromTop('1');
        EXPECT_EQ(asked, u"Niektóre dokumenty w zestawie zostały już wydrukowane. Czy edytować ten dokument co może "
                         u"zmienić ich zawartość ?"_s);
        EXPECT_TRUE(QTest::qWaitFor([&] { return amount(slip->FindField(u"7"_s)) == a.Amount; }))
            << amount(slip->FindField(u"7"_s)).toStdString();
        EXPECT_EQ(doc->IsPrinted(), a.Printed);
    }
}

// The boxes of positions with sub-fields ask as well and take the keys typed on after "Tak":
// the costs of 36, reached by Tab from 35, and the row 89a of 89.
TEST_F(PrintedPit37Window, KeysTypedIntoASubFieldBoxOfAPrintedReturnGoInAfterYes)
{
    const struct {
        QString GoTo;
        bool TabOn;     // the box opens on the position after it
        QString Field;  // what the box's first edit writes
        QString Typed;
        QString Stored;
    } boxes[] = {{u"35"_s, true, u"436"_s, u"1200"_s, u"1200,00"_s},
                 {u"89"_s, false, u"299"_s, u"7175,81"_s, u"7175,81"_s}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.Field.toStdString());
        doc->SetPrinted(true);
        asked.clear();
        goTo(b.GoTo);
        if (b.TabOn)
            tab();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QWidget* box = manager()->Editor() ? manager()->Editor()->Control() : nullptr;
            return qobject_cast<TFrame_FormulField*>(box) && qobject_cast<QLineEdit*>(focus())
                && box->isAncestorOf(focus());
        }));

        answerTypingOn(b.Typed.mid(1), Qt::Key_Tab, QMessageBox::Yes);
        typeFromTop(b.Typed[0].toLatin1());
        EXPECT_EQ(asked, u"Ten dokument został już wydrukowany ! Czy ma być ponownie edytowany ?"_s);
        EXPECT_TRUE(QTest::qWaitFor([&] { return amount(field(b.Field)) == b.Stored; }))
            << "the keys typed on did not all come: " << amount(field(b.Field)).toStdString();
        EXPECT_FALSE(doc->IsPrinted());
        // What the box posts itself about the Tab, before the focus goes elsewhere.
        QCoreApplication::processEvents();
    }
}

// A click made while asked goes, after "Tak", where it was aimed: the focus moves to the
// position clicked and the keys typed after it go there, in their order. The keyboard is the
// window's throughout, or the box's until the click gives it back to the window.
TEST_F(PrintedPit37Window, AClickHeldWhileAskedTakesTheFocusAndTheKeysAfterItGoThere)
{
    const struct {
        QString From, Typed, To, TypedThere;
        bool BoxHasKeyboard;
        QString FromStored, ToStored;
    } runs[] = {{u"53"_s, u"11"_s, u"57"_s, u"22"_s, false, u"11,00"_s, u"22,00"_s},
                {u"43"_s, u"33"_s, u"52"_s, u"44"_s, true, u"33,00"_s, u"44,00"_s}};
    for (const auto& r : runs) {
        SCOPED_TRACE(r.To.toStdString());
        QApplication::setActiveWindow(form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        doc->SetPrinted(true);
        goTo(r.From);
        ASSERT_EQ(edited(), r.From);
        // Where the window system puts the click: into the window.
        const QPoint to = frame().ActiveView()->viewport()->mapTo(form, showField(r.To));
        onBoxes({[&](QMessageBox* Box) {
            QWindow* window = form->windowHandle();
            QTest::keyClick(r.BoxHasKeyboard ? Box->windowHandle() : window, r.Typed[1].toLatin1());
            QTest::mouseClick(window, Qt::LeftButton, {}, to);
            for (const QChar c : r.TypedThere)
                QTest::keyClick(window, c.toLatin1());
            QTest::keyClick(window, Qt::Key_Tab);
            ASSERT_TRUE(Box->isVisible()) << "the input typed on answered the question";
            QTest::mouseClick(Box->button(QMessageBox::Yes), Qt::LeftButton);
        }});
        typeFromTop(r.Typed[0].toLatin1());
        ASSERT_TRUE(QTest::qWaitFor([] { return !TTypedAheadScope::Holding(); }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return amount(field(r.To)) == r.ToStored; }))
            << "in " << r.To.toStdString() << ": " << amount(field(r.To)).toStdString() << ", editing "
            << edited().toStdString();
        EXPECT_EQ(amount(field(r.From)), r.FromStored);
        // The Tab typed last left the position clicked.
        EXPECT_NE(edited(), r.To);
        EXPECT_NE(edited(), r.From);
        EXPECT_FALSE(doc->IsPrinted());
    }
}

// The positions committed by a click held while asked change computed cells across the page:
// each cell whose figure changed is painted again once it has the new one, not only those
// the paint under the editor happened to reach.
TEST_F(PrintedPit37Window, AClickHeldWhileAskedPaintsEveryCellOfItsPageThatItChanged)
{
    TFormulScrollBox* view = frame().ActiveView();
    TFormulPanel* panel = view->FindPanelByPage(field(u"57"_s)->SourceElement()->Page);
    // What each paint of the view shows of the page (in the page's pixels) and the figures
    // the page had then.
    struct TPagePaints : QObject {
        TFormulPanel* Panel = nullptr;
        TFormulData* Doc = nullptr;
        std::vector<std::pair<QRegion, QStringList>> Paints;
        bool eventFilter(QObject*, QEvent* Event) override
        {
            if (Event->type() == QEvent::Paint) {
                const QRegion& region = static_cast<QPaintEvent*>(Event)->region();
                Paints.emplace_back(region.translated(-Panel->Left(), -Panel->Top()), shownValues(*Doc));
            }
            return false;
        }
    } paints;
    paints.Panel = panel;
    paints.Doc = doc;
    // The page and the box the Tab opens on the next one in sight together: nothing scrolls.
    view->SetScale(30);
    doc->SetPrinted(true);
    goTo(u"53"_s);
    ASSERT_EQ(edited(), u"53"_s);
    const QPoint to = view->viewport()->mapTo(form, showField(u"57"_s));
    const QStringList before = shownValues(*doc);
    view->viewport()->installEventFilter(&paints);
    onBoxes({[&](QMessageBox* Box) {
        QWindow* window = form->windowHandle();
        QTest::keyClick(window, '1');
        QTest::mouseClick(window, Qt::LeftButton, {}, to);
        QTest::keyClick(window, '2');
        QTest::keyClick(window, '2');
        QTest::keyClick(window, Qt::Key_Tab);
        QTest::mouseClick(Box->button(QMessageBox::Yes), Qt::LeftButton);
    }});
    typeFromTop('1');
    ASSERT_TRUE(QTest::qWaitFor([] { return !TTypedAheadScope::Holding(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return amount(field(u"57"_s)) == u"22,00"_s && !frame().Controller().CalcManager().Calculating();
    }));
    ASSERT_TRUE(RunQueuedEvents());
    view->viewport()->removeEventFilter(&paints);

    const QStringList after = shownValues(*doc);
    QStringList changed;
    for (int i = 0; i < after.size(); ++i) {
        const TFormulField* f = doc->Fields().GetField(i);
        if (before[i] == after[i] || !f->SourceElement() || f->SourceElement()->Page != panel->ActivePage())
            continue;
        changed << f->Symbol();
        // Painted once the figure was the one it has now.
        QRegion painted;
        for (const auto& [region, values] : paints.Paints)
            if (values[i] == after[i])
                painted += region;
        for (int k = 0; k < panel->Elements().Count(); ++k) {
            TFormulElement* e = panel->Elements().GetItem(k);
            if (e->Source() && e->Source()->Symbol == f->Symbol() && e->Control()) {
                const QRect cell = e->Control()->BoundsRect();
                EXPECT_TRUE((QRegion(cell) - painted).isEmpty())
                    << qPrintable(f->Symbol()) << " shows an old figure at " << cell.x() << "," << cell.y();
            }
        }
    }
    for (const QString& symbol : {u"55"_s, u"58"_s, u"60"_s})
        EXPECT_TRUE(changed.contains(symbol)) << qPrintable(symbol) << " in " << qPrintable(changed.join(u' '));
}

// A joint return typed at 79, a sum the adder takes, with the adder's button; the adder
// the button opens is watched for.
struct PrintedJointPit37Window : PrintedPit37Window {
    QToolButton* button = nullptr;
    const QStringList positions{u"79"_s, u"80"_s, u"81"_s, u"82"_s, u"83"_s, u"84"_s, u"85"_s,
                                u"86"_s, u"87"_s, u"88"_s, u"89"_s, u"90"_s, u"91"_s};
    bool adderSeen = false;
    // Sees every adder shown, also one that the input held for it closes at once, before
    // a poll could find it.
    struct TAdderWatch : QObject {
        bool* Seen = nullptr;
        bool eventFilter(QObject* Object, QEvent* Event) override
        {
            if (Event->type() == QEvent::Show && qobject_cast<TForm_AdderGrid*>(Object))
                *Seen = true;
            return false;
        }
    };
    TAdderWatch adderWatch;

    void SetUp() override
    {
        adderWatch.Seen = &adderSeen;
        qApp->installEventFilter(&adderWatch);
        PrintedPit37Window::SetUp();
        QStringList joint = kStart;
        joint.replace(joint.indexOf(u"6=01"_s), u"6=02"_s);
        openWindow(joint);
        goTo(u"79"_s);
        ASSERT_EQ(edited(), u"79"_s);
        button = frame().findChild<QToolButton*>(u"btn_adder"_s);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }));
    }
    void clickAdderButton()
    {
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, button->mapTo(form, button->rect().center()));
    }
    // Runs Step on the adder once it stands and nothing is held for it any longer; it closes
    // with "Anuluj" unless the input held for it closed it.
    void onAdder(std::function<void(TForm_AdderGrid*)> Step)
    {
        adderSeen = false;
        auto* poll = new QTimer(form);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, Step] {
            auto* adder = qobject_cast<TForm_AdderGrid*>(QApplication::activeModalWidget());
            if (!adder || !adder->isVisible())
                return;
            adderSeen = true;
            poll->stop();
            poll->deleteLater();
            ActOnModal<TForm_AdderGrid>(adder, [Step](TForm_AdderGrid* Adder) {
                const QPointer<TForm_AdderGrid> alive(Adder);
                ASSERT_TRUE(QTest::qWaitForWindowExposed(Adder));
                EXPECT_TRUE(QTest::qWaitFor([] { return !TTypedAheadScope::Holding(); }))
                    << "the input held for the adder waits on";
                if (!alive || !Adder->isVisible())
                    return;
                Step(Adder);
                QPushButton* cancel = nullptr;
                for (QPushButton* b : Adder->findChildren<QPushButton*>())
                    if (b->text() == u"&Anuluj"_s)
                        cancel = b;
                ASSERT_NE(cancel, nullptr);
                QTest::mouseClick(Adder->windowHandle(), Qt::LeftButton, {},
                                  cancel->mapTo(Adder, cancel->rect().center()));
            });
        });
        poll->start(5);
    }
    // Where the adder's cell of Row (from 1) and Column comes on the screen, as a user who
    // opened it before knows.
    QPoint adderCell(int Row, int Column)
    {
        QPoint cell;
        onAdder([&](TForm_AdderGrid* Adder) {
            TAdderGrid* grid = Adder->Grid();
            cell = grid->viewport()->mapToGlobal(grid->visualRect(grid->model()->index(Row - 1, Column)).center());
        });
        clickAdderButton();
        EXPECT_FALSE(cell.isNull());
        return cell;
    }
    QStringList amounts()
    {
        QStringList a;
        for (const QString& p : positions)
            a << amount(field(p));
        return a;
    }
    // A click on the window at a point of the screen, then the keys; Tab and Esc as '\t' and
    // '\x1b'.
    static void clickAndType(QWindow* Window, QPoint At, const std::string& Keys)
    {
        QTest::mouseClick(Window, Qt::LeftButton, {}, Window->mapFromGlobal(At));
        for (const char c : Keys)
            if (c == '\t')
                QTest::keyClick(Window, Qt::Key_Tab);
            else if (c == '\x1b')
                QTest::keyClick(Window, Qt::Key_Escape);
            else
                QTest::keyClick(Window, c);
    }
};

// A command that asks first and then opens its window: what was typed and clicked while asked
// goes into that window (a click where it lands in it), and none of it reaches the return
// once the window is closed.
TEST_F(PrintedJointPit37Window, InputHeldWhileAskedGoesIntoTheAdderTheCommandOpensAndNoFurther)
{
    const QPoint cell = adderCell(1, 1);
    ASSERT_EQ(edited(), u"79"_s);
    const QStringList before = amounts();

    doc->SetPrinted(true);
    onBoxes({[&](QMessageBox* Box) {
        asked = Box->text();
        // The adder is not up yet: the click lands on the window under the box.
        clickAndType(form->windowHandle(), cell, "abc\t100\tdef\t200\t");
        ASSERT_TRUE(Box->isVisible()) << "the input typed on answered the question";
        QTest::mouseClick(Box->button(QMessageBox::Yes), Qt::LeftButton);
    }});
    QStringList rows;
    onAdder([&](TForm_AdderGrid* Adder) {
        rows = QStringList{Adder->Description(1), Adder->AmountText(1), Adder->Description(2), Adder->AmountText(2)};
    });
    clickAdderButton();
    EXPECT_EQ(asked, u"Ten dokument został już wydrukowany ! Czy ma być ponownie edytowany ?"_s);
    EXPECT_EQ(rows, (QStringList{u"abc"_s, u"100"_s, u"def"_s, u"200"_s}));
    ASSERT_TRUE(QTest::qWaitFor([] { return !TTypedAheadScope::Holding(); }));
    ASSERT_TRUE(RunQueuedEvents());
    EXPECT_EQ(amounts(), before);
    EXPECT_EQ(edited(), u"79"_s);
    EXPECT_EQ(openFrame(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The adder's question answered while the user goes on: after "Tak" a click held for the
// adder lands in the row it was aimed at, and what follows the adder's close is dropped;
// after "Nie" nothing opens and nothing typed goes anywhere.
TEST_F(PrintedJointPit37Window, HeldInputReachesTheAdderWhereAimedAndNeverPastItsCloseOrANo)
{
    const QPoint cell = adderCell(3, 1);
    const QStringList before = amounts();
    const struct {
        QMessageBox::StandardButton Choice;
        std::string Typed;
        bool Opens;
        QStringList Rows;   // 1 and 3 while the adder stands, once nothing is held
    } runs[] = {{QMessageBox::Yes, "abc\t100\t", true, {u""_s, u""_s, u"abc"_s, u"100"_s}},
                {QMessageBox::Yes, "abc\x1b\x1b" "500\t", true, {}},
                {QMessageBox::No, "abc\t100\t", false, {}}};
    for (const auto& r : runs) {
        SCOPED_TRACE(r.Typed + (r.Choice == QMessageBox::Yes ? " Tak" : " Nie"));
        doc->SetPrinted(true);
        asked.clear();
        onBoxes({[&](QMessageBox* Box) {
            asked = Box->text();
            clickAndType(form->windowHandle(), cell, r.Typed);
            ASSERT_TRUE(Box->isVisible()) << "the input typed on answered the question";
            QTest::mouseClick(Box->button(r.Choice), Qt::LeftButton);
        }});
        QStringList rows;
        onAdder([&](TForm_AdderGrid* Adder) {
            rows = QStringList{Adder->Description(1), Adder->AmountText(1), Adder->Description(3),
                               Adder->AmountText(3)};
        });
        clickAdderButton();
        EXPECT_FALSE(asked.isEmpty());
        ASSERT_TRUE(QTest::qWaitFor([] { return !TTypedAheadScope::Holding(); }));
        ASSERT_TRUE(RunQueuedEvents());
        EXPECT_EQ(adderSeen, r.Opens);
        EXPECT_EQ(rows, r.Rows);
        EXPECT_EQ(amounts(), before);
        EXPECT_EQ(edited(), u"79"_s);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<TForm_AdderGrid*>(w) && w->isVisible()) << "an adder stands";
        QApplication::setActiveWindow(form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }
}

// The field being typed is brought into view when its return comes back with less room
// (taken while another document was shown) and when its own number is chosen in the
// field box.
TEST_F(Pit37Window, TheFieldBeingTypedComesIntoViewBackOnItsReturnAndWhenChosenAgain)
{
    RegisterAttachmentModules();
    frame().CloseAllDocuments();
    TStringList lines;
    lines.AddStrings(kStart + QStringList{u"[ENDDATA]"_s, u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol=PITO_15"_s,
                                          u"ProjectFileName=PITO_15.AFDef"_s, u"[PARAM]"_s, u"ID=okno-o"_s,
                                          u"MDID1=okno"_s, u"ALIAS=PITO_Z1"_s, u"[FormulData]"_s, u"[ENDDATA]"_s});
    ASSERT_TRUE(frame().Controller().LoadDataFile(QString(), false, &lines, false, true, true));
    QTabBar* tabs = frame().TabControl();
    ASSERT_EQ(tabs->count(), 2);
    tabs->setCurrentIndex(0);
    doc = frame().ActiveDocument();
    ASSERT_EQ(doc->FormSymbol(), u"PIT37_12"_s);
    TFormulScrollBox* view = frame().ActiveView();
    goTo(u"109"_s);
    ASSERT_EQ(edited(), u"109"_s);
    QWidget* control = manager()->Editor()->Control();
    auto inSight = [&] { return view->viewport()->rect().contains(control->geometry()); };
    // The field at the foot of the view.
    view->SetVertPosition(view->VertPosition() + control->geometry().bottom() - view->viewport()->height() + 8);
    QCoreApplication::processEvents();
    ASSERT_TRUE(inSight());

    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_EQ(frame().ActiveDocument()->FormSymbol(), u"PITO_15"_s);
    // Room taken from the view while the PIT/O is shown, as its error panel takes it.
    form->resize(form->width(), form->height() - 300);
    QCoreApplication::processEvents();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    ASSERT_EQ(frame().ActiveDocument(), doc);
    ASSERT_EQ(manager()->GetEditedField(), field(u"109"_s));
    EXPECT_TRUE(QTest::qWaitFor(inSight)) << control->geometry().bottom() << " " << view->viewport()->height();

    view->SetVertPosition(0);
    QCoreApplication::processEvents();
    ASSERT_FALSE(inSight());
    goTo(u"109"_s);
    EXPECT_TRUE(inSight()) << control->geometry().bottom() << " " << view->viewport()->height();
    EXPECT_EQ(focus(), control);
}

namespace {

// A PIT-37 with tax left to pay and the payment order to the tax office that the wizard's
// "Przelew podatkowy" adds to it.
struct Pit37SlipWindow : Pit37Window {
    TFormulData* slip = nullptr;
    QString file;

    void SetUp() override
    {
        Pit37Window::SetUp();
        if (HasFatalFailure())
            return;
        RegisterAttachmentModules();
        frame().CloseAllDocuments();
        TStringList lines;
        lines.AddStrings(kStart
                         + QStringList{u"35=52340.00"_s, u"39=1000"_s, u"[ENDDATA]"_s, u"[BEGINDATA]"_s, u"[Files]"_s,
                                       u"ProjectSymbol=USP5_2"_s, u"ProjectFileName=USP5_2.AFDef"_s, u"[PARAM]"_s,
                                       u"ID=okno-przelew"_s, u"MDID1=okno"_s, u"ALIAS=USPW"_s, u"[FormulData]"_s,
                                       u"[ENDDATA]"_s});
        ASSERT_TRUE(frame().Controller().LoadDataFile(QString(), false, &lines, false, true, true));
        takeDocuments();
        file = root.filePath(u"zestaw.ZEFO2007NG"_s);
    }
    void takeDocuments()
    {
        ASSERT_EQ(frame().Controller().DocumentCount(), 2);
        doc = slip = nullptr;
        for (int i = 0; i < 2; ++i) {
            TFormulData* d = frame().Controller().GetDocument(i);
            (d->FormSymbol() == u"PIT37_12"_s ? doc : slip) = d;
        }
        ASSERT_NE(doc, nullptr);
        ASSERT_NE(slip, nullptr);
        ASSERT_EQ(slip->FormSymbol(), u"USP5_2"_s);
    }
    // The tab of Doc clicked.
    void show(TFormulData* Doc)
    {
        QTabBar* tabs = frame().TabControl();
        for (int i = 0; i < tabs->count(); ++i)
            if (frame().TabDocument(i) == Doc)
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame().ActiveDocument() == Doc; }));
    }
    TFormulField* at(const QString& Symbol) { return slip->FindField(Symbol); }
    // The amount in words, in the field that holds it for its length.
    QString words() { return at(u"6"_s)->GetShownText() + u'|' + at(u"26"_s)->GetShownText(); }
    QLineEdit* amountEdit()
    {
        QWidget* box = manager() && manager()->Editor() ? manager()->Editor()->Control() : nullptr;
        return box ? box->findChild<QLineEdit*>(u"e_Kwota"_s) : nullptr;
    }
    QAbstractButton* boxButton(const QString& Caption)
    {
        QWidget* box = manager() && manager()->Editor() ? manager()->Editor()->Control() : nullptr;
        for (QAbstractButton* b : box ? box->findChildren<QAbstractButton*>() : QList<QAbstractButton*>())
            if (b->text() == Caption)
                return b;
        return nullptr;
    }
    // Saved as the window saves the set, and opened again as the window opens a file.
    void saveAndOpen()
    {
        ASSERT_EQ(WriteDataFile(file, {doc, slip}, false, false, false), TDataFileWriteResult::Saved);
        ASSERT_TRUE(frame().Controller().OpenDataFile(file, true));
        takeDocuments();
    }
};

// 1 234,56 paid in cash, typed over the amount the order takes from the return, stays with
// its words through saving, opening, the check before printing and saving again; the
// mismatch with the return's amount stays on show and the printed set is not changed by it.
TEST_F(Pit37SlipWindow, TheAmountTypedIntoTheSlipStaysThroughPrintingSavingAndOpening)
{
    const Currency due = doc->FindField(u"114"_s)->GetAmount();
    ASSERT_GT(due, Currency());
    ASSERT_EQ(at(u"5"_s)->GetAmount(), due);
    show(slip);
    goTo(u"5"_s);
    ASSERT_EQ(focus(), amountEdit());
    typeHere(u"1234,56"_s);
    QAbstractButton* cash = boxButton(u"Wpłata"_s);
    ASSERT_NE(cash, nullptr);
    QTest::mouseClick(cash, Qt::LeftButton, {}, QPoint(8, cash->height() / 2));
    const Currency typed = Currency::parse(u"1234.56"_s).value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return at(u"5"_s)->GetAmount() == typed; }))
        << qPrintable(at(u"5"_s)->GetValueText());
    EXPECT_EQ(at(u"900"_s)->GetValueText(), u"2"_s);
    manager()->StopEdit();
    const QString typedWords = words();

    saveAndOpen();
    EXPECT_EQ(at(u"5"_s)->GetValueText(), u"1 234,56"_s);

    QPointer<TFormulData> printed;
    TPrintWindowHooks showOnly;
    showOnly.Show = [&](QWidget*, TFormulData* D) { printed = D; };
    ScopedHook printing{PrintWindowHook(), showOnly};
    answers->setFallback(Questions::Button::No);   // the errors found: print all the same
    show(doc);
    PressKey(Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return printed == doc; }));
    EXPECT_EQ(at(u"5"_s)->GetAmount(), typed);
    EXPECT_EQ(words(), typedWords);
    EXPECT_EQ(at(u"5"_s)->ErrorKind(), ekMismatch);
    EXPECT_FALSE(slip->Changed());

    saveAndOpen();
    EXPECT_EQ(at(u"5"_s)->GetAmount(), typed);
    EXPECT_EQ(words(), typedWords);
}

// "Dalej >" of the amount's box, and Tab from the box's last row, leave the box stored and
// move the editor on, as the box of 36 does; the button takes no Tab, and Enter or Space on
// it press it. Paid in cash, 6 holds
// the words the form writes, so the walk goes on to 7.
TEST_F(Pit37SlipWindow, DalejAndTabFromTheLastRowOfTheAmountBoxStoreItAndMoveOn)
{
    show(slip);
    const auto dalej = [&] { QTest::mouseClick(boxButton(u"Dalej >"_s), Qt::LeftButton); };
    const auto cash = [&] { QTest::mouseClick(boxButton(u"Wpłata"_s), Qt::LeftButton, {}, QPoint(8, 8)); };
    // The button pressed and the mouse let go off it: the button holds the keys, unpressed.
    const auto keyOnDalej = [&](Qt::Key Key) {
        return [&, Key] {
            QAbstractButton* button = boxButton(u"Dalej >"_s);
            QTest::mousePress(button, Qt::LeftButton);
            QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-10, -10));
            ASSERT_EQ(edited(), u"5"_s);
            QTest::keyClick(focus(), Key);
        };
    };
    const struct {
        const char* how;
        QString typed;
        std::function<void()> leave;
        QString next;
    } ways[] = {// Kwota, Przelew, Wpłata: the word boxes wait for a cash payment.
                {"Tab", u"200"_s,
                 [&] {
                     for (int i = 0; i < 3; ++i)
                         tab();
                 },
                 u"6"_s},
                {"Dalej >", u"100"_s, dalej, u"6"_s},
                {"Enter on Dalej >", u"400"_s, keyOnDalej(Qt::Key_Return), u"6"_s},
                {"Space on Dalej >", u"500"_s, keyOnDalej(Qt::Key_Space), u"6"_s},
                {"Wpłata, Dalej >", u"300"_s,
                 [&] {
                     cash();
                     dalej();
                 },
                 u"7"_s}};
    for (const auto& w : ways) {
        goTo(u"1"_s);
        goTo(u"5"_s);
        ASSERT_EQ(focus(), amountEdit()) << w.how;
        EXPECT_FALSE(boxButton(u"Dalej >"_s)->focusPolicy() & Qt::TabFocus) << w.how;
        typeHere(w.typed);
        w.leave();
        EXPECT_TRUE(QTest::qWaitFor([&] { return edited() == w.next; })) << w.how << " edited: " << qPrintable(edited());
        EXPECT_EQ(amountEdit(), nullptr) << w.how;
        EXPECT_EQ(at(u"5"_s)->GetAmount(), Currency::parse(w.typed).value()) << w.how;
    }
}

}   // namespace
