// Documents of a real set closed in the orders that matter: each closing frees the closed
// document's calculation object once, and what stays is calculated again without reaching
// into what went (the sanitizer build checks the memory side).
#include <gtest/gtest.h>

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

#include "ReturnsSandbox.h"
#include "formengine/UFormulCalc.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "platform/Codec1250.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "returns/UAttachmentModule.h"
#include "returns/UReturnModule.h"
#include "docwindow/FormWindows_Form.h"
#include "docwindow/FormulWindow_Frame.h"
#include "docwindow/UFormulWindowController.h"

using namespace Qt::StringLiterals;

namespace {

// A PIT-37 with its PIT/D and PIT-2K attached.
void readPit37WithAttachments(TStringList& Lines)
{
    // ZEFO_FIXTURES has to be a string literal macro, as it is joined to the path at compile time.
    QFile f(QStringLiteral(ZEFO_FIXTURES "/batch/pit37_pitd.txt"));
    // The text is decoded from Windows-1250 bytes. If the file cannot be opened, Lines stays as it
    // was, and the count check in load() reports it.
    if (f.open(QIODevice::ReadOnly))
        Lines.SetText(Codec1250::toUnicode(f.readAll()));
}

struct ClosingDocuments : TReturnsSandbox {

    // The set goes in as lines, with no file name. Exactly three documents must result, the return
    // and its two attachments, since the tests name all three by symbol. A failed ASSERT here
    // leaves only this helper, not the test that called it.
    static void load(TFormulWindowController& Set, bool Show = false)
    {
        TStringList lines;
        readPit37WithAttachments(lines);
        ASSERT_GT(lines.Count(), 0);
        ASSERT_TRUE(Set.LoadDataFile(QString(), false, &lines, false, Show, true));
        ASSERT_EQ(Set.DocumentCount(), 3);
    }
    static TFormulData* bySymbol(TFormulWindowController& Set, const QString& Symbol)
    {
        // Looked up by symbol each time, because positions in the set can shift as documents
        // close; the first match wins.
        for (int i = 0; i < Set.DocumentCount(); ++i)
            if (Set.GetDocument(i)->FormSymbol() == Symbol)
                return Set.GetDocument(i);
        return nullptr;
    }
    // Every open document has its own object and the manager knows no other.
    static void expectOneObjectPerDocument(TFormulWindowController& Set)
    {
        TFormulCalcManager& calcs = Set.CalcManager();
        // Equal counts together with the back pointers checked below make the match one to one: a
        // leftover object of a closed document would raise the count. With no documents left, only
        // the zero count is checked.
        EXPECT_EQ(calcs.CalcCount(), Set.DocumentCount());
        for (int i = 0; i < Set.DocumentCount(); ++i) {
            TCustomFormulCalc* calc = calcs.CalcOfData(Set.GetDocument(i));
            ASSERT_NE(calc, nullptr) << i;
            EXPECT_EQ(calc->FormulData(), Set.GetDocument(i));
        }
    }
};

}   // namespace

TEST_F(ClosingDocuments, EachOrderFreesTheClosedObjectsAndCalculatesWhatStays)
{
    struct Case {
        const char* Name;
        QStringList Order;   // form symbols, closed one after another
    };
    // Each order names all three symbols, so every case ends with an empty set. In the first, both
    // attachments are calculated with their return already gone.
    const std::vector<Case> cases{
        {"main first", {u"PIT37_12"_s, u"PITD_19"_s, u"PIT2K_4"_s}},
        {"attachment first", {u"PITD_19"_s, u"PIT2K_4"_s, u"PIT37_12"_s}},
        {"main between its attachments", {u"PIT2K_4"_s, u"PIT37_12"_s, u"PITD_19"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TFormulWindowController set;
        load(set);
        expectOneObjectPerDocument(set);
        for (const QString& symbol : c.Order) {
            TFormulData* doc = bySymbol(set, symbol);
            ASSERT_NE(doc, nullptr) << qPrintable(symbol);
            // Taken before closing, since doc must not be used afterwards. QPointer turns null
            // when its object is destroyed, so the check after closing touches no freed memory; it
            // must start non-null or that check would prove nothing.
            const QPointer<TCustomFormulCalc> calc = set.CalcManager().CalcOfData(doc);
            ASSERT_FALSE(calc.isNull());
            set.CloseDocument(doc);
            EXPECT_TRUE(calc.isNull()) << qPrintable(symbol) << " keeps its object after closing";
            expectOneObjectPerDocument(set);
            // Recalculating after each closing makes the remaining documents run without the
            // closed one; after the third closing the loop has nothing to do.
            set.CalcManager().CheckAll(true);
            for (int i = 0; i < set.DocumentCount(); ++i)
                set.CalculateDocument(set.GetDocument(i), nullptr);
        }
        EXPECT_EQ(set.CalcManager().CalcCount(), 0);
    }
}

TEST_F(ClosingDocuments, TheWholeSetClosesAndLoadsAgainIntoTheSameController)
{
    TFormulWindowController set;
    load(set);
    std::vector<QPointer<TCustomFormulCalc>> objects;
    for (int i = 0; i < set.DocumentCount(); ++i)
        objects.emplace_back(set.CalcManager().CalcOfData(set.GetDocument(i)));
    set.CloseAllDocuments();
    for (const QPointer<TCustomFormulCalc>& o : objects)
        EXPECT_TRUE(o.isNull());
    EXPECT_EQ(set.CalcManager().CalcCount(), 0);

    // The same controller is used again, and the count of three in load() also shows that no
    // document of the first set was left.
    load(set);
    expectOneObjectPerDocument(set);
    set.CalcManager().CheckAll(true);
}

TEST_F(ClosingDocuments, ADocumentWindowClosesWithItsSet)
{
    // The window is expected to delete itself on closing, so the test only watches it; set refers
    // into it and must not be used after that.
    QPointer<TForm_FormWindow> form = new TForm_FormWindow;
    TFormulWindowController& set = form->Frame().Controller();
    load(set, true);
    form->Frame().DoChangeFormuls();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // Gathered before the first tab closes, so the object of PIT2K_4 is among those checked at the
    // end.
    std::vector<QPointer<TCustomFormulCalc>> objects;
    for (int i = 0; i < set.DocumentCount(); ++i)
        objects.emplace_back(set.CalcManager().CalcOfData(set.GetDocument(i)));
    // The attachment's own tab closes first, then the window with the rest.
    ASSERT_TRUE(form->Frame().CloseDocument(bySymbol(set, u"PIT2K_4"_s), false));
    expectOneObjectPerDocument(set);
    form->close();
    // Waiting runs the event loop, which a deletion deferred by close() needs in order to happen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.isNull(); }));
    for (const QPointer<TCustomFormulCalc>& o : objects)
        EXPECT_TRUE(o.isNull());
}
