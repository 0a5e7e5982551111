/*
 * Exercises a form document's field list: look-ups by symbol, sub-symbol, full symbol, number text
 * and plain number, walks in entry order or along a tabs queue, and lists that share a prototype's
 * indexes. Fields come from two helpers: addField puts the field into the document's list at once,
 * while makeFields leaves that to the caller. Expected results are mostly field pointers, so that
 * fields with equal symbols can be told apart. The last test compares positions in the list
 * instead, because its documents hold different field objects. The order of adding matters, since
 * it decides between fields with equal keys.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UFormulFieldList.h"

using namespace Qt::StringLiterals;

namespace {

// A field owned by the document's list.
TFormulField* addField(TFormulData& doc, const QString& symbol, const QString& subSymbol = QString(),
                       int position = 0, int page = 1)
{
    auto* f = new TFormulField;
    f->SetFormulData(&doc);
    f->SetSymbol(symbol);
    f->SetSubSymbol(subSymbol);
    f->SetPositionNumber(position);
    // toInt gives 0 for an empty text, so a field without a sub-symbol gets switch number 0 and
    // one with sub-symbol 2 gets 2.
    f->SetSwitchNumber(subSymbol.toInt());
    f->SetPage(page);
    // The handler holds the document by reference, so the document has to outlive any change the
    // field reports.
    f->SetOnChange([&doc](TFormulField* sender) { doc.FieldChanged(sender); });
    doc.Fields().Add(f);
    return f;
}

}   // namespace

TEST(FormulFieldList, SameSymbolAndEditablePreference)
{
    TFormulData doc;
    TFormulField* editable = addField(doc, u"45"_s);
    TFormulField* readOnly = addField(doc, u"45"_s);
    readOnly->SetReadOnly(true);
    // The index puts the field added later first among equal keys.
    EXPECT_EQ(doc.Fields().FindField(u"45"_s), readOnly);
    // The third argument prefers an editable field, so the read-only one is passed over although
    // it comes first.
    EXPECT_EQ(doc.Fields().FindField(u"45"_s, QString(), true), editable);
    // Now neither field qualifies. The look-up still returns a field, not null: it examines the
    // read-only one first and this one last.
    editable->SetHidden(true);
    EXPECT_EQ(doc.Fields().FindField(u"45"_s, QString(), true), editable) << "the last one examined";
    EXPECT_EQ(doc.Fields().FindField(u"46"_s), nullptr);
    EXPECT_EQ(doc.Fields().Count(), 2);
}

TEST(FormulFieldList, PairsFullSymbolsAndNumberTexts)
{
    TFormulData doc;
    TFormulField* group = addField(doc, u"30"_s);
    TFormulField* s1 = addField(doc, u"30"_s, u"1"_s, 3);
    TFormulField* s2 = addField(doc, u"30"_s, u"2"_s, 3);
    TFormulField* lower = addField(doc, u"a"_s);
    // Changed after the field was added, so the list has to drop the old number text and take the
    // new one; both halves are checked below.
    s2->SetNumberText(u"30b"_s);

    EXPECT_EQ(doc.Fields().FindField(u"30"_s, u"2"_s), s2);
    // The last argument asks for the field without a sub-symbol, the fourth for the lowest pair.
    // An empty sub-symbol sorts before 1 and 2, so both give the group.
    EXPECT_EQ(doc.Fields().FindField(u"30"_s, QString(), false, false, true), group);
    EXPECT_EQ(doc.Fields().FindField(u"30"_s, QString(), false, true), group) << "the lowest pair of the symbol";
    // The text is split at the slash: 30/1 means symbol 30 with sub-symbol 1, and no slash means
    // an empty sub-symbol. An empty symbol finds nothing.
    EXPECT_EQ(doc.Fields().FindByFullSymbol(u"30/1"_s), s1);
    EXPECT_EQ(doc.Fields().FindByFullSymbol(u"30"_s), group);
    EXPECT_EQ(doc.Fields().FindByFullSymbol(u"/1"_s), nullptr);
    // Number texts are found regardless of case. A field given no text of its own answers to
    // symbol, backslash and sub-symbol, as 30/1 does on the next line.
    EXPECT_EQ(doc.Fields().FindByNumberText(u"30B"_s), s2);
    EXPECT_EQ(doc.Fields().FindByNumberText(u"30\\1"_s), s1);
    EXPECT_EQ(doc.Fields().FindByNumberText(u"30\\2"_s), nullptr) << "the old number text is gone";

    TFormulFieldList target;
    // With an empty sub-symbol the whole symbol is collected: 30, 30/1 and 30/2, hence three
    // fields.
    EXPECT_TRUE(doc.Fields().CollectFields(u"30"_s, QString(), &target));
    EXPECT_EQ(target.Count(), 3);
    EXPECT_FALSE(doc.Fields().CollectFields(u"A"_s, QString(), &target)) << "compared exactly";
    // Without a target the answer is false even though the field a exists.
    EXPECT_FALSE(doc.Fields().CollectFields(u"a"_s, QString(), nullptr));
    EXPECT_TRUE(doc.Fields().CollectFields(u"a"_s, QString(), &target));
    // FindField accepts A for a, whereas CollectFields told the two apart just above.
    EXPECT_EQ(target.FindField(u"A"_s), lower);

    // A field already in the list and a null pointer are both refused with -1, and the count stays
    // at four.
    EXPECT_EQ(doc.Fields().Add(s1), -1);
    EXPECT_EQ(doc.Fields().Add(nullptr), -1);
    EXPECT_EQ(doc.Fields().Count(), 4);
}

TEST(FormulFieldList, EntryOrderNextAndPrior)
{
    TFormulData doc;
    // Position 0 keeps this field out of the walk: it is never reached from the others, and no
    // step leads away from it.
    TFormulField* unordered = addField(doc, u"99"_s);
    TFormulField* f12 = addField(doc, u"12"_s, QString(), 12);
    TFormulField* f2 = addField(doc, u"2"_s, QString(), 2);
    // Added last, but the walk sorts by position and then switch number, so it follows 12
    // directly.
    TFormulField* s1 = addField(doc, u"12"_s, u"1"_s, 12);
    const TFormulFieldList& list = doc.Fields();

    // Each number is padded with spaces to four places, so that comparing texts orders them as
    // numbers: 2 comes before 12. A longer number is not cut.
    EXPECT_EQ(TFormulFieldList::MakeOrderKey(12, 1), u"  12   1"_s);
    EXPECT_EQ(TFormulFieldList::MakeOrderKey(12345, 0), u"12345   0"_s);
    // A null start means the beginning for NextField and the end for PriorField.
    EXPECT_EQ(list.NextField(nullptr), f2);
    EXPECT_EQ(list.NextField(f2), f12);
    EXPECT_EQ(list.NextField(f12), s1);
    EXPECT_EQ(list.NextField(s1), nullptr);
    EXPECT_EQ(list.PriorField(nullptr), s1);
    EXPECT_EQ(list.PriorField(f2), nullptr);
    EXPECT_EQ(list.NextField(unordered), nullptr);
    EXPECT_EQ(list.PriorField(unordered), nullptr);

    // In a list that holds nothing but a field without a position, that field is reached from both
    // ends, unlike in the mixed list above.
    TFormulFieldList plain;
    plain.Add(unordered);
    EXPECT_EQ(plain.NextField(nullptr), unordered);
    EXPECT_EQ(plain.PriorField(nullptr), unordered);
}

TEST(FormulFieldList, ClearValuesAndChangeFlags)
{
    TFormulData doc;
    TFormulField* f = addField(doc, u"1"_s);
    f->SetValue(u"x"_s);
    EXPECT_TRUE(f->Modified());
    EXPECT_TRUE(doc.Changed());
    EXPECT_EQ(doc.LastChangedField(), f);
    // Resetting the document's flag has to reset the flags of its fields too.
    doc.SetChanged(false);
    EXPECT_FALSE(f->Modified());
    EXPECT_FALSE(f->ChangedFlag());
    f->SetValue(u"y"_s);
    doc.Fields().ClearValues();
    EXPECT_EQ(f->GetValueText(), QString());

    doc.Fields().Clear();
    EXPECT_EQ(doc.Fields().Count(), 0);
    EXPECT_EQ(doc.Fields().FindField(u"1"_s), nullptr);
    // Declared after the document, so it is destroyed first, while the document its handler refers
    // to still exists.
    std::unique_ptr<TFormulField> owned(f);   // Clear leaves the field to its owner
}

TEST(FormulFieldList, ANumberFindsWhatItsTextFindsAsFieldsArrive)
{
    TFormulData doc;
    const TFormulFieldList& list = doc.Fields();
    // What a calculation means by a number: the field without a sub-symbol, else
    // the first of the symbol.
    auto byText = [&list](int n) -> TFormulField* {
        const QString key = QString::number(n);
        if (TFormulField* bare = list.FindField(key, QString(), false, false, true))
            return bare;
        return list.FindField(key);
    };
    const struct {
        QString symbol, subSymbol;
    } arrivals[] = {
        {u"30"_s, u"1"_s},    // a switch stands for its number until its group comes
        {u"7"_s, {}},
        {u"30"_s, {}},
        {u"30"_s, u"2"_s},
        {u"07"_s, {}},        // not the text of 7
        {u"7"_s, {}},         // the later of two equal fields
        {u"65535"_s, {}},
        {u"x"_s, {}},
    };
    // 31, 0 and -7 never get a field. 65535 does and 65536 does not, which checks both sides of
    // the 16-bit limit.
    const int numbers[] = {0, 7, 30, 31, 65535, 65536, -7};
    for (const int n : numbers)
        EXPECT_EQ(list.FindNumbered(n), nullptr) << n;
    // Compared after every arrival because answers change on the way: 30 first means 30/1, then
    // the bare 30 once that comes, and 30/2 no longer alters it.
    for (const auto& a : arrivals) {
        addField(doc, a.symbol, a.subSymbol);
        for (const int n : numbers)
            EXPECT_EQ(list.FindNumbered(n), byText(n)) << "after " << a.symbol.toStdString() << ", number " << n;
    }
    // The comparison above would also pass if both sides were null, so one hit is demanded
    // outright.
    EXPECT_NE(list.FindNumbered(7), nullptr);
    doc.Fields().FreeFields();
    for (const int n : numbers)
        EXPECT_EQ(list.FindNumbered(n), nullptr) << n;
}

// Entry-order walking over the tabs queue: 10, 20 (read-only), group 30 with
// switches 30/1 and 30/2, 40 (made at run time, no page), 50.
class TabsQueue : public ::testing::Test {
protected:
    // Runs before each test on a fresh fixture, so a test may change flags or the queue without
    // affecting the others.
    void SetUp() override
    {
        f10 = addField(doc, u"10"_s, QString(), 1);
        f20 = addField(doc, u"20"_s, QString(), 2);
        f20->SetReadOnly(true);
        group = addField(doc, u"30"_s, QString(), 0, 0);
        s1 = addField(doc, u"30"_s, u"1"_s, 3);
        s2 = addField(doc, u"30"_s, u"2"_s, 3);
        f40 = addField(doc, u"40"_s, QString(), 4, 0);
        f50 = addField(doc, u"50"_s, QString(), 5, 2);
        // The queue names the group by its symbol alone; its switches have no entries of their own
        // and are reached through the entry for 30.
        doc.SetTabsQueue({{u"10"_s, {}}, {u"20"_s, {}}, {u"30"_s, {}}, {u"40"_s, {}}, {u"50"_s, {}}});
    }
    TFormulField* next(const QString& symbol, const QString& sub, bool wrap, const QList<TFormulField*>& exclude = {})
    {
        // The first of the two trailing flags skips read-only fields; passing false there makes 20
        // the successor of 10.
        return doc.FindNextField(symbol, sub, wrap, exclude, true, true);
    }
    TFormulField* prior(const QString& symbol, const QString& sub, bool wrap)
    {
        return doc.FindPriorField(symbol, sub, wrap, {}, true, true);
    }

    TFormulData doc;
    TFormulField *f10, *f20, *group, *s1, *s2, *f40, *f50;
};

TEST_F(TabsQueue, NextWalksTheQueueAndTheSwitchesOfAGroup)
{
    EXPECT_EQ(doc.TabsQueueCount(), 5);
    EXPECT_EQ(doc.IndexInTabsQueue(u"30"_s, QString()), 2);
    EXPECT_EQ(doc.IndexInTabsQueue(u"30"_s, u"1"_s), -1);
    EXPECT_EQ(next(u"10"_s, {}, false), s1) << "read-only 20 skipped";
    EXPECT_EQ(next(u"30"_s, u"1"_s, false), s2) << "the group's next switch first";
    EXPECT_EQ(next(u"30"_s, u"2"_s, false), f50) << "40 has no page";
    EXPECT_EQ(next(u"50"_s, {}, false), nullptr);
    EXPECT_EQ(next(u"50"_s, {}, true), f10);
    EXPECT_EQ(next(u"50"_s, {}, true, {f10}), s1);
    // A start symbol that is not in the queue gives null, even with wrapping on.
    EXPECT_EQ(next(u"77"_s, {}, true), nullptr);
    EXPECT_EQ(doc.FindNextField(u"10"_s, {}, false, {}, false, true), f20);
}

TEST_F(TabsQueue, PriorMirrorsNext)
{
    EXPECT_EQ(prior(u"50"_s, {}, false), s2) << "a group is entered at its last switch";
    EXPECT_EQ(prior(u"30"_s, u"2"_s, false), s1);
    EXPECT_EQ(prior(u"10"_s, {}, false), nullptr);
    EXPECT_EQ(prior(u"10"_s, {}, true), f50);
    // With 10 and 20 both read-only, nothing acceptable is left before 30/1, so the search has to
    // wrap.
    f10->SetReadOnly(true);
    EXPECT_EQ(prior(u"30"_s, u"1"_s, true), f50) << "wraps to the last acceptable field";
}

TEST_F(TabsQueue, WithoutAQueueTheListOrderIsWalked)
{
    doc.SetTabsQueue({});
    // Both the read-only 20 and the group itself, which has position 0, are passed over on the way
    // from 10 to 30/1.
    EXPECT_EQ(next(u"10"_s, {}, true), s1);
    EXPECT_EQ(next(u"30"_s, u"2"_s, true), f40) << "no page test without a queue";
    EXPECT_EQ(next(u"50"_s, {}, true), nullptr) << "no wrap without a queue";
    EXPECT_EQ(prior(u"30"_s, u"1"_s, true), f10);
    EXPECT_EQ(next(u"77"_s, {}, true), nullptr);
}

namespace {

struct TFieldSpec {
    QString Symbol, SubSymbol, NumberText;
    int Position = 0;
    bool ReadOnly = false;
};

// Unlike addField, sets no change handler or page and adds nothing: the caller must hand the
// returned fields to a list, in this order.
QList<TFormulField*> makeFields(TFormulData& Doc, std::initializer_list<TFieldSpec> Specs)
{
    QList<TFormulField*> made;
    for (const TFieldSpec& s : Specs) {
        auto* f = new TFormulField;
        f->SetFormulData(&Doc);
        f->SetSymbol(s.Symbol);
        f->SetSubSymbol(s.SubSymbol);
        f->SetPositionNumber(s.Position);
        f->SetSwitchNumber(s.SubSymbol.toInt());
        // An empty text is not set, so that the field keeps the number text formed from its symbol
        // and sub-symbol.
        if (!s.NumberText.isEmpty())
            f->SetNumberText(s.NumberText);
        f->SetReadOnly(s.ReadOnly);
        made.append(f);
    }
    return made;
}

// Gives -1 both for null and for a field not in the list, so results from different documents can
// be compared as numbers.
int indexIn(const TFormulFieldList& List, const TFormulField* Field)
{
    const auto at = std::find(List.begin(), List.end(), Field);
    return Field && at != List.end() ? int(at - List.begin()) : -1;
}

}   // namespace

// A list that looks up through a prototype's indexes and takes further fields without
// entering them at once answers every look-up as a list that took them one by one: with
// the fields left out of the indexes, and with the indexes of a prototype made of a list
// that took the same fields.
TEST(FormulFieldList, FieldsAddedToASharedListAnswerAsFieldsAddedOneByOne)
{
    const auto base = [](TFormulData& D) {
        return makeFields(D, {{u"7"_s, {}, {}, 7, false},
                              {u"30"_s, {}, {}, 30, false},
                              {u"30"_s, u"1"_s, {}, 30, false},
                              {u"x"_s, {}, {}, 0, false}});
    };
    // Adds the awkward cases to the base: a second 7 that is read-only, a number text of its own,
    // and X beside x.
    const auto more = [](TFormulData& D) {
        return makeFields(D, {{u"30"_s, u"2"_s, u"30b"_s, 30, false},
                              {u"7"_s, {}, {}, 8, true},
                              {u"12"_s, {}, {}, 12, false},
                              {u"X"_s, {}, {}, 0, false},
                              {u"x"_s, u"3"_s, {}, 0, false}});
    };
    // Plain: every field entered as it comes.
    TFormulData plain;
    for (TFormulField* f : base(plain) + more(plain))
        plain.Fields().Add(f);
    TFormulData first;
    for (TFormulField* f : base(first))
        first.Fields().Add(f);
    // Taken while the list holds the four base fields; the one below is taken after all nine.
    // Moving either call would change what the prototype covers.
    const std::shared_ptr<const TFieldListPrototype> prototype = first.Fields().MakePrototype();
    for (TFormulField* f : more(first))
        first.Fields().Add(f);
    const std::shared_ptr<const TFieldListPrototype> extended = first.Fields().MakePrototype();

    const QString symbols[] = {u"7"_s, u"30"_s, u"x"_s, u"X"_s, u"12"_s, u"13"_s};
    const int numbers[] = {7, 12, 30, 13};
    const auto same = [&](const TFormulFieldList& List, const char* Way) {
        const auto at = [&](TFormulField* F) { return indexIn(List, F); };
        const auto plainAt = [&](TFormulField* F) { return indexIn(plain.Fields(), F); };
        const TFormulFieldList& p = plain.Fields();
        for (const QString& s : symbols) {
            const std::string what = std::string(Way) + ", " + s.toStdString();
            EXPECT_EQ(at(List.FindField(s)), plainAt(p.FindField(s))) << what;
            // For 7 the plain look-up gives the read-only field added later, and this one the
            // earlier editable field.
            EXPECT_EQ(at(List.FindField(s, QString(), true)), plainAt(p.FindField(s, QString(), true))) << what;
            EXPECT_EQ(at(List.FindField(s, QString(), false, true)), plainAt(p.FindField(s, QString(), false, true)))
                << what;
            EXPECT_EQ(at(List.FindField(s, QString(), false, false, true)),
                      plainAt(p.FindField(s, QString(), false, false, true)))
                << what;
            for (const QString& sub : {u"1"_s, u"2"_s, u"3"_s})
                EXPECT_EQ(at(List.FindField(s, sub)), plainAt(p.FindField(s, sub))) << what << "/" << sub.toStdString();
            EXPECT_EQ(at(List.FindByFullSymbol(s + u"/3"_s)), plainAt(p.FindByFullSymbol(s + u"/3"_s))) << what;
        }
        for (const int n : numbers)
            EXPECT_EQ(at(List.FindNumbered(n)), plainAt(p.FindNumbered(n))) << Way << ", number " << n;
        EXPECT_EQ(at(List.FindByNumberText(u"30B"_s)), plainAt(p.FindByNumberText(u"30B"_s))) << Way;
        QList<int> walk, plainWalk;
        for (TFormulField* f = List.NextField(nullptr); f; f = List.NextField(f))
            walk << at(f);
        for (TFormulField* f = p.NextField(nullptr); f; f = p.NextField(f))
            plainWalk << plainAt(f);
        EXPECT_EQ(walk, plainWalk) << Way;
        EXPECT_EQ(List.Count(), p.Count()) << Way;
    };

    for (const bool shareAfter : {false, true}) {
        TFormulData doc;
        // The fields passed in must match those the prototype was made from, so the same base
        // specifications are used. The rest of the pass depends on success, hence ASSERT.
        ASSERT_TRUE(doc.Fields().AdoptPrototype(prototype, base(doc)));
        doc.Fields().SetDeferAdds(true);
        const QList<TFormulField*> added = more(doc);
        for (TFormulField* f : added)
            EXPECT_GE(doc.Fields().Add(f), 0);
        // A repeated field has to be noticed even while added fields are still waiting to be
        // entered.
        EXPECT_EQ(doc.Fields().Add(added[1]), -1) << "a field already in the list";
        doc.Fields().SetDeferAdds(false);
        if (shareAfter) {
            // Fits because the list behind it took the same nine fields in the same order. It has
            // to come before the first look-up.
            ASSERT_TRUE(doc.Fields().ShareDeferred(extended));
        }
        same(doc.Fields(), shareAfter ? "the prototype's indexes" : "entered when asked");
        // Asked once, the list holds them all in its indexes: another prototype is not taken.
        EXPECT_FALSE(doc.Fields().ShareDeferred(extended));
    }
}
