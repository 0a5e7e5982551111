// Every panel a form opens over one of its positions, reached by the keyboard in the document
// window: it opens in its first amount, so that digits typed at once go there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

#include "ReturnsSandbox.h"
#include "formengine/UFormulData.h"
#include "formview/AdderGrid_Form.h"
#include "formview/FormulField_Frame.h"
#include "docwindow/UFormulWindowController.h"

using namespace Qt::StringLiterals;

namespace {

QStringList document(const QString& Symbol, const QString& Id, const QString& Main, const QStringList& Data = {})
{
    QStringList lines{u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol="_s + Symbol,
                      u"ProjectFileName="_s + Symbol + u".AFDef"_s, u"[PARAM]"_s, u"ID="_s + Id};
    if (!Main.isEmpty())
        lines << u"MDID1="_s + Main << u"ALIAS="_s + Id;
    return lines << u"[FormulData]"_s << Data << u"[ENDDATA]"_s;
}

// A joint PIT-37 with the attachments and slips that have panels of their own, and a PIT-36
// with its PIT/ZG.
QStringList pit37Set()
{
    return document(u"PIT37_12"_s, u"p37"_s, {}, {u"6=02"_s, u"8=01"_s})
           + document(u"PITO_15"_s, u"PITO_Z1"_s, u"p37"_s) + document(u"USP5_2"_s, u"USPW"_s, u"p37"_s)
           + document(u"BPW5_1"_s, u"BPW"_s, {});
}
QStringList pit36Set()
{
    return document(u"PIT36_12"_s, u"p36"_s, {}, {u"6=02"_s, u"8=01"_s})
           + document(u"PITZG_2"_s, u"PITZG_Z1"_s, u"p36"_s);
}

struct PanelsByKeyboard : TDocumentWindowSandbox {
    void SetUp() override
    {
        TDocumentWindowSandbox::SetUp();
        answers->setFallback(Questions::Button::No);
        openWindow();
    }
    void load(const QStringList& Lines)
    {
        frame().CloseAllDocuments();
        ASSERT_NO_FATAL_FAILURE(readSet(Lines));
    }
    // The tab of the document of form Symbol clicked.
    void show(const QString& Symbol)
    {
        QTabBar* tabs = frame().TabControl();
        for (int i = 0; i < tabs->count(); ++i)
            if (frame().TabDocument(i)->FormSymbol() == Symbol)
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return frame().ActiveDocument() && frame().ActiveDocument()->FormSymbol() == Symbol;
        }));
    }
    TFrame_FormulField* panel() { return shownFrame<TFrame_FormulField>(); }
    // The panel of Position of the document of form Form, open with its first amount.
    void openPanel(const QString& Form, const QString& Position)
    {
        show(Form);
        goTo(Position);
        ASSERT_TRUE(panelHasTheKeyboard()) << qPrintable(focused());
    }
    // The panel shown with the keyboard in one of its rows.
    bool panelHasTheKeyboard()
    {
        return QTest::qWaitFor([&] {
            activateIfNoneIs();
            QWidget* w = QApplication::focusWidget();
            return panel() != nullptr && w && panel()->isAncestorOf(w);
        });
    }
    QString focused()
    {
        QWidget* w = QApplication::focusWidget();
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && w->objectName().isEmpty())
            return b->text();
        return w ? w->objectName() : u"none"_s;
    }
    // Text typed key by key where the keyboard is, then Enter.
    void typeAndEnter(const QString& Text)
    {
        TypeKeys(Text);
        PressKey(Qt::Key_Return);
    }
    QString value(const QString& Symbol)
    {
        TFormulField* f = frame().ActiveDocument()->FindField(Symbol);
        return f ? f->GetValueText() : u"(none)"_s;
    }
};

TEST_F(PanelsByKeyboard, EveryPanelOpensInItsFirstAmount)
{
    const struct {
        QStringList (*set)();
        QString form;
        QString position;
        QString amount;   // the panel's first amount
    } panels[] = {
        {pit37Set, u"PIT37_12"_s, u"36"_s, u"e_KosztySP"_s},   {pit37Set, u"PIT37_12"_s, u"63"_s, u"e_KosztySP"_s},
        {pit37Set, u"PITO_15"_s, u"17"_s, u"e_kw1"_s},         {pit37Set, u"PITO_15"_s, u"18"_s, u"e_kw1"_s},
        {pit37Set, u"USP5_2"_s, u"5"_s, u"e_Kwota"_s},         {pit37Set, u"BPW5_1"_s, u"7"_s, u"e_Kwota"_s},
        {pit36Set, u"PIT36_12"_s, u"42"_s, u"e_KosztySP"_s},   {pit36Set, u"PIT36_12"_s, u"85"_s, u"e_KosztySP"_s},
        {pit36Set, u"PITZG_2"_s, u"9"_s, u"e_PrzychodSP"_s},   {pit36Set, u"PITZG_2"_s, u"10"_s, u"e_PrzychodSP"_s},
    };
    for (const auto& p : panels) {
        SCOPED_TRACE((p.form + u' ' + p.position).toStdString());
        load(p.set());
        show(p.form);
        goTo(p.position);
        ASSERT_TRUE(panelHasTheKeyboard()) << qPrintable(focused());
        QTest::keyClicks(QApplication::focusWidget(), u"4321"_s);
        auto* amount = panel()->findChild<QLineEdit*>(p.amount);
        ASSERT_NE(amount, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), amount)
            << qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : u"none"_s);
        EXPECT_EQ(amount->text(), u"4321"_s);
    }
}

// Amounts go down a panel's rows, one Enter after another, as in the adder: each month of the
// rehabilitation panel takes its own amount, December goes on to the second page, and the
// last row stays where it is.
TEST_F(PanelsByKeyboard, EnterGoesDownTheMonthsOfTheRehabilitationPanel)
{
    load(pit37Set());
    openPanel(u"PITO_15"_s, u"17"_s);
    typeAndEnter(u"80,00"_s);
    EXPECT_EQ(focused(), u"e_kw2"_s);
    typeAndEnter(u"230,50"_s);
    EXPECT_EQ(focused(), u"e_kw3"_s);
    for (int month = 3; month <= 12; ++month)
        typeAndEnter(u"150"_s);
    EXPECT_EQ(focused(), u"e_kw14"_s);
    typeAndEnter(u"100"_s);
    typeAndEnter(u"3000"_s);
    typeAndEnter(u"10"_s);
    EXPECT_EQ(focused(), u"e_kw13"_s);
    typeAndEnter(u"7"_s);
    EXPECT_EQ(focused(), u"e_kw13"_s);
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(value(u"840"_s), u"80,00"_s);
    EXPECT_EQ(value(u"841"_s), u"230,50"_s);
    EXPECT_EQ(value(u"851"_s), u"150,00"_s);
    EXPECT_EQ(value(u"855"_s), u"10,00"_s);
    EXPECT_EQ(value(u"852"_s), u"7,00"_s);
    // 130,50 and ten months of 50,00 above the limit; 100,00, 2 280,00 and 10,00 capped; 7,00.
    EXPECT_EQ(value(u"17"_s), u"3 027,50"_s);
    EXPECT_TRUE(answers->asked().empty()) << answers->asked().front().question.text.toStdString();
}

// A Tab or Shift+Tab pressed in the panel before the amounts are typed down the months is done
// once: December's Enter, after a changed amount, leads to the first row of the second page and
// the amount typed next is stored there.
TEST_F(PanelsByKeyboard, EnterFromAChangedDecemberAfterATabReachesTheSecondPagesFirstRow)
{
    const struct {
        QString name;
        QList<std::pair<int, Qt::KeyboardModifiers>> keys;   // pressed after the panel opens
        int firstMonth;                                     // where the keys leave the keyboard
    } cases[] = {
        {u"Tab"_s, {{Qt::Key_Tab, Qt::NoModifier}}, 2},
        {u"Tab, Shift+Tab"_s, {{Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Backtab, Qt::ShiftModifier}}, 1},
        {u"Tab, Tab"_s, {{Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Tab, Qt::NoModifier}}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        load(pit37Set());
        openPanel(u"PITO_15"_s, u"17"_s);
        for (const auto& [key, modifiers] : c.keys)
            PressKey(key, modifiers);
        ASSERT_EQ(focused(), u"e_kw%1"_s.arg(c.firstMonth));
        // Between two keys of a person the loop runs, and what a key posted is done.
        const auto typeOn = [&](const QString& Text) {
            typeAndEnter(Text);
            QCoreApplication::processEvents();
        };
        for (int month = c.firstMonth; month <= 12; ++month)
            typeOn(u"150"_s);
        ASSERT_NE(panel(), nullptr);
        EXPECT_EQ(focused().toStdString(), "e_kw14");
        typeOn(u"40"_s);
        EXPECT_EQ(value(u"851"_s).toStdString(), "150,00");
        EXPECT_EQ(value(u"853"_s).toStdString(), "40,00");
        EXPECT_TRUE(answers->asked().empty()) << answers->asked().front().question.text.toStdString();
    }
}

// Every panel of rows: from its first amount, one Enter after another goes down its rows as
// Tab does (the buttons passed by), and stays in the last row; the amount typed first is stored.
TEST_F(PanelsByKeyboard, EnterGoesDownTheRowsOfEveryPanel)
{
    const QStringList nip1 = document(u"NIP1_4"_s, u"NIP1"_s, {});
    const QStringList costs{u"e_KosztySP"_s, u"Wielu stosunków pracy"_s, u"Dojazdów do pracy z innej miejscowości"_s,
                            u"Był wypłacany dodatek za rozłąkę"_s, u"e_KosztyBezLim"_s};
    // The kinds of words are rows only of a payment in cash ("Wpłata" unticked here).
    const QStringList slip{u"e_Kwota"_s, u"Przelew"_s, u"Wpłata"_s};
    QStringList months;
    for (int entry : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 13})
        months << u"e_kw%1"_s.arg(entry);
    const struct {
        QStringList set;
        QString form;
        QString position;
        QString symbol;   // the position the first amount is stored in, and as what
        QString stored;
        QStringList rows; // the rows Enter reaches, the first amount first
    } panels[] = {
        {pit37Set(), u"PIT37_12"_s, u"36"_s, u"36"_s, u"100,00"_s,
         costs},
        {pit37Set(), u"PIT37_12"_s, u"63"_s, u"63"_s, u"100,00"_s,
         costs},
        {pit36Set(), u"PIT36_12"_s, u"42"_s, u"42"_s, u"100,00"_s,
         costs},
        {pit36Set(), u"PIT36_12"_s, u"85"_s, u"85"_s, u"100,00"_s,
         costs},
        {pit36Set(), u"PITZG_2"_s, u"9"_s, u"9"_s, u"100,00"_s, QStringList{u"e_PrzychodSP"_s} + costs.mid(0)},
        {pit37Set(), u"USP5_2"_s, u"5"_s, u"5"_s, u"100,00"_s,
         slip},
        {pit37Set(), u"BPW5_1"_s, u"7"_s, u"7"_s, u"100"_s,
         slip},
        // The computed row takes no focus: the typed one is the only row.
        {pit37Set(), u"PIT37_12"_s, u"89"_s, u"299"_s, u"100,00"_s, {u"S_299"_s}},
        {pit37Set(), u"PITO_15"_s, u"17"_s, u"840"_s, u"100,00"_s, months},
        {pit37Set(), u"PITO_15"_s, u"18"_s, u"860"_s, u"100,00"_s, months},
        {nip1, u"NIP1_4"_s, u"130"_s, {}, {}, {u"c_s"_s, u"c_or"_s}},
    };
    for (const auto& p : panels) {
        SCOPED_TRACE((p.form + u' ' + p.position).toStdString());
        load(p.set);
        openPanel(p.form, p.position);
        QStringList reached{focused()};
        if (qobject_cast<QLineEdit*>(QApplication::focusWidget()))
            TypeKeys(u"100"_s);
        // Enter until the focus stays where it is.
        for (int i = 0; i < 30 && panel(); ++i) {
            PressKey(Qt::Key_Return);
            if (focused() == reached.back())
                break;
            reached << focused();
        }
        EXPECT_EQ(reached.join(u" | "_s).toStdString(), p.rows.join(u" | "_s).toStdString());
        ASSERT_NE(panel(), nullptr);
        if (!p.symbol.isEmpty())
            EXPECT_EQ(value(p.symbol).toStdString(), p.stored.toStdString());
        EXPECT_TRUE(answers->asked().empty()) << answers->asked().front().question.text.toStdString();
    }
}

// The costs panel: the amount, then its switches, one Enter after another.
TEST_F(PanelsByKeyboard, EnterGoesDownTheRowsOfTheCostsPanel)
{
    load(pit37Set());
    openPanel(u"PIT37_12"_s, u"36"_s);
    typeAndEnter(u"1000"_s);
    ASSERT_NE(panel(), nullptr);
    EXPECT_TRUE(qobject_cast<QCheckBox*>(QApplication::focusWidget())) << qPrintable(focused());
    EXPECT_EQ(panel()->findChild<QLineEdit*>(u"e_KosztySP"_s)->text(), u"1000"_s);
    EXPECT_TRUE(answers->asked().empty());
}

// A month whose amounts were listed in the adder takes no typing of its own: the adder opens
// again, and what is typed there joins its rows.
TEST_F(PanelsByKeyboard, AMonthFilledThroughTheAdderAddsToItsRows)
{
    load(document(u"PIT37_12"_s, u"p37"_s, {}, {u"6=02"_s, u"8=01"_s})
         + document(u"PITO_15"_s, u"PITO_Z1"_s, u"p37"_s, {u"841=130,\"as=100=,30=\""_s}));
    openPanel(u"PITO_15"_s, u"17"_s);
    ASSERT_EQ(value(u"841"_s), u"130,00"_s);
    PressKey(Qt::Key_Return);
    ASSERT_EQ(focused(), u"e_kw2"_s);
    answers->enqueue(Questions::Button::Yes);
    bool added = false;
    whenModal<TForm_AdderGrid>([&](TForm_AdderGrid* adder) {
        typeAndEnter(u"20"_s);
        EXPECT_EQ(adder->AmountText(1), u"100"_s);
        EXPECT_EQ(adder->AmountText(2), u"30"_s);
        EXPECT_EQ(adder->AmountText(3), u"20"_s);
        added = true;
        adder->OKBtnClick();
    });
    TypeKeys(u"5"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return added && !QApplication::activeModalWidget(); }));
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_TRUE(answers->asked()[0].question.text.contains(u"Czy otworzyć sumator"_s));
    EXPECT_TRUE(QTest::qWaitFor([&] { return value(u"841"_s) == u"150,00"_s; })) << qPrintable(value(u"841"_s));
    EXPECT_EQ(frame().ActiveDocument()->FindField(u"841"_s)->AdderData(), u"100=,30=,20="_s);
}

}   // namespace
