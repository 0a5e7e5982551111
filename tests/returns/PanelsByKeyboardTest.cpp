// Every panel a form opens over one of its positions, reached by the keyboard in the document
// window: it opens in its first amount, so that digits typed at once go there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

#include "ReturnsSandbox.h"
#include "formengine/UFormulData.h"
#include "formview/FormulField_Frame.h"
#include "foundation/TStringList.h"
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
        TStringList lines;
        lines.AddStrings(Lines);
        ASSERT_TRUE(frame().Controller().LoadDataFile(QString(), false, &lines, false, true, true));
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
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel() != nullptr; }));
        QTest::keyClicks(QApplication::focusWidget(), u"4321"_s);
        auto* amount = panel()->findChild<QLineEdit*>(p.amount);
        ASSERT_NE(amount, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), amount)
            << qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : u"none"_s);
        EXPECT_EQ(amount->text(), u"4321"_s);
    }
}

}   // namespace
