// A document's revision moves on with everything its data text writes: an undo step takes
// again only the documents whose revision moved, so a change that moves none is lost.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "formengine/UDIG.h"
#include "formengine/UDataText.h"
#include "formengine/UFieldBuilder.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulDataList.h"
#include "formengine/UFormulField.h"
#include "foundation/UApliParams.h"
#include "foundation/UFolders.h"
#include "platform/Currency.h"
#include "platform/SettingsStore.h"

using namespace Qt::StringLiterals;

namespace {

// A document of the small definition: text 10, amount 20, number 21, integer 22, date 23,
// text 24 (number text 24a), hidden 25, switches 30/1..3 in group 30.
std::unique_ptr<TFormulData> newDocument(const QString& ID, TFormulDataList& Set)
{
    auto doc = std::make_unique<TFormulData>();
    TStringList lines;
    lines.LoadFromFile(QStringLiteral(ZEFO_FIXTURES "/datatext/form.txt"));
    // Elements come before fields: the fields are built from the document, which holds no elements
    // until the definition text is parsed into it.
    ParseDefinitionText(&lines, &doc->OwnElements(), 1);
    BuildFormulFields(doc.get(), &doc->Fields());
    doc->SetID(ID);
    // The document gets the bare address of the set, so the caller's set has to outlive it.
    doc->SetDataList(&Set);
    // As the window has it: the user's caption travels in the text.
    doc->OnSaveParams = [](TFormulData* D, TStringList* Lines) {
        // Rows that set or clear the caption depend on this callback: without it the caption would
        // not reach the text, and those rows would fail for having changed nothing.
        const QString caption = D->GetVariable(u"UserCaption"_s).toString();
        // An empty caption adds no line, so clearing the variables takes the UC line out of the
        // text again.
        if (!caption.isEmpty())
            Lines->Add(u"UC="_s + caption);
    };
    return doc;
}

// As an undo step writes a document.
QString undoText(TFormulData& Doc)
{
    TStringList out;
    // Empty fields are written and so is the [PARAM] block, which carries the ID, links, font,
    // note and print dates, as well as tags such as a field's kind. Values go out in their shown
    // form. With the block left out, rows that change only such settings would find the text
    // unchanged.
    SaveAllDataToStrings(Doc, &out, true, false, false, true);
    return out.Text();
}

// Keeps three documents in one set, with their settings in a temporary folder. The order of the
// members matters: the documents are declared after the set and so are destroyed before it, as
// they refer to it.
struct DataRevisionTest : ::testing::Test {
    QTemporaryDir root;
    TFormulDataList set;
    std::unique_ptr<TFormulData> a, b, c;

    void SetUp() override
    {
        // One row reads data in a way that takes display settings from the program's parameters,
        // so these are moved to a private folder before the first document is made.
        ASSERT_TRUE(root.isValid());
        SettingsStore::setRootFolder(root.filePath(u"reg"_s));
        RedirectSpecialFolders(root.filePath(u"folders"_s));
        FreeApliParams();
        makeSet();
    }
    // Three documents of one set, none tied to another.
    void makeSet()
    {
        // The old documents go before new ones are built. Assigning straight away would build the
        // new A while the old A still belonged to the set, because a unique_ptr releases its old
        // object only after the new one exists. A row may have deleted a already; reset on null
        // does nothing.
        c.reset();
        b.reset();
        a.reset();
        a = newDocument(u"A"_s, set);
        b = newDocument(u"B"_s, set);
        c = newDocument(u"C"_s, set);
    }
    void TearDown() override
    {
        // Documents are released while the private folders still stand, before the parameters are
        // freed and the redirections end.
        c.reset();
        b.reset();
        a.reset();
        FreeApliParams();
        RedirectSpecialFolders({});
        SettingsStore::setRootFolder({});
    }
    // Gives null for a symbol with no field. The rows use the result unchecked, so they may name
    // only what the definition has, such as 10, or 30/2 for the second switch of group 30.
    TFormulField* field(TFormulData& D, const QString& FullSymbol) { return D.Fields().FindByFullSymbol(FullSymbol); }
};

}   // namespace

// Each row changes the set as some path of the program does; every document whose text
// the row changed must show a new revision, and the row must change some text.
TEST_F(DataRevisionTest, EveryChangeOfADocumentsTextMovesItsRevision)
{
    using TSet = DataRevisionTest;
    // Prepare runs before the texts and revisions are noted, Change after. Both receive the
    // fixture instead of capturing documents, since the documents are made anew for each row.
    struct TRow {
        const char* Name;
        std::function<void(TSet&)> Prepare;
        std::function<void(TSet&)> Change;
    };
    const auto none = [](TSet&) {};
    // Gives the emptying and overwriting rows something to remove or replace.
    const auto filled = [](TSet& T) {
        T.field(*T.a, u"10"_s)->SetValue(u"tekst"_s);
        T.field(*T.a, u"20"_s)->SetValue(u"12,50"_s);
    };
    // B's text then names A by its ID in an MDID line, so renaming or deleting A changes B's text
    // too.
    const auto attached = [](TSet& T) { T.b->AddMainData(T.a.get()); };
    // The same for a linked document, which B's text names in an LDID line.
    const auto linked = [](TSet& T) { T.b->AddLinkedData(T.a.get()); };
    const TRow rows[] = {
        {"a text typed", none, [](TSet& T) { T.field(*T.a, u"10"_s)->SetValue(u"nowy"_s); }},
        {"an amount typed", none, [](TSet& T) { T.field(*T.a, u"20"_s)->SetValue(u"7"_s); }},
        {"an amount computed", none, [](TSet& T) { T.field(*T.a, u"20"_s)->SetAmount(Currency::fromInteger(3)); }},
        {"a date typed", none, [](TSet& T) { T.field(*T.a, u"23"_s)->SetValue(u"14-05-2007"_s); }},
        {"a stored value read", none, [](TSet& T) { T.field(*T.a, u"21"_s)->SetStoredValueText(u"2.125"_s); }},
        {"a switch ticked", none, [](TSet& T) { T.field(*T.a, u"30/2"_s)->SetChecked(true); }},
        {"a group set", none,
         [](TSet& T) {
             // Character n of the bit text stands for switch n: 011 ticks 30/1 and 30/2, so 0001
             // ticks 30/3 alone.
             TFormulField* group = T.field(*T.a, u"30"_s);
             group->SetSetValue(group->BitTextToSet(u"0001"_s));
         }},
        {"a value emptied", filled, [](TSet& T) { T.field(*T.a, u"10"_s)->ClearValue(); }},
        {"every value emptied at once", filled, [](TSet& T) { T.a->Fields().ClearValues(); }},
        {"a value not read whole", none, [](TSet& T) { T.field(*T.a, u"20"_s)->SetValueNotReadWhole(u"1 2"_s); }},
        {"a formula typed", filled, [](TSet& T) { T.field(*T.a, u"20"_s)->SetFormula(u"10+2,5"_s); }},
        {"a shown text", filled, [](TSet& T) { T.field(*T.a, u"10"_s)->SetShownText(u"inny"_s); }},
        {"adder rows", none, [](TSet& T) { T.field(*T.a, u"20"_s)->SetAdderData(u"1;2"_s); }},
        {"a field's note", none, [](TSet& T) { T.field(*T.a, u"10"_s)->SetNote(u"notatka"_s); }},
        {"a calculation lock", none, [](TSet& T) { T.field(*T.a, u"20"_s)->SetCalcBlocked(true); }},
        {"a typed value marked the person's",
         [](TSet& T) {
             // Value and formula are in place before the revision is noted, so only the mark
             // itself can account for the move.
             T.field(*T.a, u"20"_s)->SetValue(u"12,50"_s);
             T.field(*T.a, u"20"_s)->SetFormula(u"12,50"_s);
         },
         [](TSet& T) { T.field(*T.a, u"20"_s)->SetCalcAssigned(true); }},
        {"a field made read-only", none, [](TSet& T) { T.field(*T.a, u"10"_s)->SetReadOnly(true); }},
        {"a field hidden", none, [](TSet& T) { T.field(*T.a, u"10"_s)->SetHidden(true); }},
        {"a field left out of the entry order", none, [](TSet& T) { T.field(*T.a, u"10"_s)->SetNoTabStop(true); }},
        {"a field of another kind", none, [](TSet& T) { T.field(*T.a, u"10"_s)->SetKind(fkAmount); }},
        {"every attribute written", none, [](TSet& T) { T.field(*T.a, u"10"_s)->SetSaveAllAttributes(true); }},
        {"a field made by a module", none,
         [](TSet& T) { T.a->FindOrCreateValueField(u"900"_s, QString(), true, fkAmount, 0)->SetValue(u"5"_s); }},
        {"a field set by symbol", none, [](TSet& T) { T.a->SetFieldValue(u"901"_s, QString(), u"x"_s); }},
        {"a field's kind for this document", none,
         [](TSet& T) { T.a->SetElementDataType(*T.field(*T.a, u"10"_s)->SourceElement(), fkAmount); }},
        {"the document's ID, named by its attachment", attached, [](TSet& T) { T.a->SetID(u"A2"_s); }},
        {"the document's ID, named by the linked one", linked, [](TSet& T) { T.a->SetID(u"A2"_s); }},
        {"an alias", none, [](TSet& T) { T.a->SetAlias(u"DT_1_M"_s); }},
        {"upper case", none, [](TSet& T) { T.a->SetUpperCase(!T.a->UpperCase()); }},
        {"a font", none, [](TSet& T) { T.a->SetFontName(u"Courier"_s); }},
        {"a font style", none, [](TSet& T) { T.a->SetFontStyle(2); }},
        {"the default font", none, [](TSet& T) { T.a->SetFontDefault(!T.a->FontDef()); }},
        {"a colour of its own", none,
         [](TSet& T) {
             T.a->SetOwnFontColor(true);
             T.a->SetFontColor(255);
         }},
        {"striking out", none, [](TSet& T) { T.a->SetStrikeOut(4); }},
        {"the striking", [](TSet& T) { T.a->SetStrikeOut(4); }, [](TSet& T) { T.a->SetStrikeOutType(3); }},
        {"the document's note", none, [](TSet& T) { T.a->SetNote(u"uwaga"_s); }},
        {"printed", none, [](TSet& T) { T.a->SetPrinted(true); }},
        {"printed with its set", attached, [](TSet& T) { T.b->SetPrintedDeep(true, true); }},
        {"the user's caption", none, [](TSet& T) { T.a->SetVariable(u"UserCaption"_s, u"Mój"_s); }},
        {"variables cleared", [](TSet& T) { T.a->SetVariable(u"UserCaption"_s, u"Mój"_s); },
         [](TSet& T) { T.a->ClearVariables(); }},
        {"attached", none, [](TSet& T) { T.b->AddMainData(T.a.get()); }},
        {"detached from the attachment's side", attached, [](TSet& T) { T.b->UnlinkMainData(T.a.get()); }},
        {"detached from the main side", attached, [](TSet& T) { T.a->RemoveSubData(T.b.get()); }},
        {"linked", none, [](TSet& T) { T.b->AddLinkedData(T.a.get()); }},
        {"unlinked", linked, [](TSet& T) { T.b->RemoveLinkedData(T.a.get()); }},
        {"linked ones chained",
         [](TSet& T) {
             // A names both B and C before the chaining. All three texts are compared, so
             // whichever documents the chaining rewires must show a new revision.
             T.a->AddLinkedData(T.b.get());
             T.a->AddLinkedData(T.c.get());
         },
         [](TSet& T) { T.c->ChainLinkedDatas(); }},
        {"the main document deleted", attached, [](TSet& T) { T.a.reset(); }},
        {"the linked document deleted", linked, [](TSet& T) { T.a.reset(); }},
        {"data read over it", filled,
         [](TSet& T) {
             TStringList text;
             // The ID is the one A already has, so the change comes from the note and from field
             // 20, which goes from 12,50 to 3,00. Unquoted, the comma cuts that amount, and it is
             // kept as the text 3,00.
             text.SetText(u"[PARAM]\r\nID=A\r\nNOTE=z pliku\r\n[FormulData]\r\n20=3,00\r\n"_s);
             LoadDataFromStrings(*T.a, &text, false, false, true);
         }},
        {"the definition again", filled,
         [](TSet& T) {
             // This is the definition the document was built from, so the row starts from filled
             // fields to give the reload something to change.
             TStringList lines;
             lines.LoadFromFile(QStringLiteral(ZEFO_FIXTURES "/datatext/form.txt"));
             T.a->LoadDefinition(&lines, 2, 1);
         }},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // Fresh documents for each row keep one row's change from hiding or causing another's.
        makeSet();
        row.Prepare(*this);
        struct TSeen {
            TFormulData* Doc;
            QString Text;
            std::uint64_t Revision;
        };
        QList<TSeen> before;
        // Braces evaluate from left to right, so the revision is read after the text was written;
        // a move caused by writing would not pass for the row's change.
        for (TFormulData* d : {a.get(), b.get(), c.get()})
            before << TSeen{d, undoText(*d), d->DataRevision()};
        row.Change(*this);
        int changed = 0;
        for (const TSeen& s : before) {
            // The noted pointer may belong to a deleted document, so it is matched against the
            // living ones before it is used. With A deleted, a.get() is null and A is skipped,
            // while B is still checked for its lost link.
            TFormulData* d = s.Doc == a.get() || s.Doc == b.get() || s.Doc == c.get() ? s.Doc : nullptr;
            if (!d)
                continue;   // the row deleted it
            // An unchanged text demands nothing: a revision may move without need, but may not
            // stay when the text differs.
            if (undoText(*d) == s.Text)
                continue;
            ++changed;
            EXPECT_NE(d->DataRevision(), s.Revision) << qPrintable(d->ID());
        }
        // Without this a row whose change did nothing would pass unnoticed.
        EXPECT_GT(changed, 0) << "the row changed no document's text";
    }
}

// A revision names one state of one document: no two documents, nor two states, share one.
TEST_F(DataRevisionTest, ARevisionIsNeverGivenTwice)
{
    // Three entries remain only if the three starting revisions all differ, as a set drops
    // duplicates.
    QSet<std::uint64_t> seen{a->DataRevision(), b->DataRevision(), c->DataRevision()};
    EXPECT_EQ(seen.size(), 3);
    const std::uint64_t was = a->DataRevision();
    field(*a, u"10"_s)->SetValue(u"x"_s);
    // Within one document the number must grow, not merely differ.
    EXPECT_GT(a->DataRevision(), was);
    EXPECT_FALSE(seen.contains(a->DataRevision()));
    auto d = newDocument(u"D"_s, set);
    EXPECT_FALSE(seen.contains(d->DataRevision()));
    // A's new number was not added to the set of seen ones, so the fourth document is compared
    // with it separately.
    EXPECT_NE(d->DataRevision(), a->DataRevision());
}
