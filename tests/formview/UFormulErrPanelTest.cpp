/*
 * Checks how the error panel turns the messages of a document, its fields and its related
 * documents into list lines, and how a click on a line leads back to the field. Documents are
 * loaded from small definition texts, messages are added to them, and the panel lists them on
 * RefreshErrors or by itself some time after a field change. Each line carries an id made from the
 * document ID and the field symbol, and its target is looked up from live objects when it is
 * clicked. Clicks go through the global FormulErrorHandler, which tests replace and must put back.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include <memory>
#include <utility>
#include <vector>

#include "formengine/UErrorList.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formview/UFormulEditManager.h"
#include "formview/UFormulErrPanel.h"
#include "../QueuedEvents.h"
#include "formview/UFormulScrollBox.h"

using namespace Qt::StringLiterals;

namespace {
// Writes one sheet and one field section per number, in the order given, so a test can list fields
// out of numeric order. The fields are 20 high and 30 apart and do not overlap: for {100, 5},
// field 100 lies at y = 0 and field 5 at y = 30.
QString definition(const QString& Symbol, const QList<int>& Numbers)
{
    QString text = u"[OPIS]\nSYMBOL="_s + Symbol + u"\n[KARTKA]\nNRSTR=1\nP1.X=0\nP1.Y=0\nSZER=1000\nWYS=1000\n"_s;
    int y = 0;
    for (int n : Numbers) {
        text += u"[POLE]\nNRP=%1\nNRTX=%1\nNRSTR=1\nP1.X=10\nP1.Y=%2\nSZER=100\nWYS=20\n"_s.arg(n).arg(y);
        y += 30;
    }
    return text;
}

// The ID set here becomes the first part of every line id in the panel, so documents shown
// together in one test need different IDs.
std::unique_ptr<TFormulData> makeDoc(const QString& ID, const QString& Symbol, const QList<int>& Numbers)
{
    auto doc = std::make_unique<TFormulData>();
    TStringList lines;
    lines.SetText(definition(Symbol, Numbers));
    doc->LoadDefinition(&lines, 2, 1);
    doc->SetID(ID);
    return doc;
}

// Looks a field up by its number written as text. EXPECT is used because ASSERT works just in
// functions that return nothing; a missing number is reported and the null is still returned.
TFormulField* field(TFormulData& Doc, int Number)
{
    TFormulField* f = Doc.FindField(QString::number(Number));
    EXPECT_NE(f, nullptr) << Number;
    return f;
}

QStringList lines(const TFormulErrPanel& panel)
{
    QStringList r;
    const TErrListBox& list = *panel.ListBox();
    for (int i = 0; i < list.count(); ++i)
        r << list.item(i)->text();
    return r;
}

// Ids tell apart lines whose texts look alike. A document message is the ID, an underscore and an
// index from 0, as in "D1_0"; a field message is ID, symbol and a count from 1, as in "D1/5/1".
QStringList ids(const TFormulErrPanel& panel)
{
    QStringList r;
    const TErrListBox& list = *panel.ListBox();
    for (int i = 0; i < list.count(); ++i)
        r << list.GetItemRec(i)->Id;
    return r;
}

// Installs a handler for one test and records what it was given.
struct HandlerProbe {
    struct Hit {
        TFormulData* data;
        TFormulField* field;
    };
    std::vector<Hit> hits;
    // Member initialisers run before the constructor body, so this holds the earlier handler
    // before the body replaces it. The destructor restores it even when an ASSERT leaves the test
    // early.
    TFormulErrActionHandler saved = FormulErrorHandler;
    HandlerProbe()
    {
        // The handler captures this, so a probe must stay where it was created for as long as it
        // is installed.
        FormulErrorHandler = [this](QObject*, const QString&, int, TFormulData* d, TFormulField* f) {
            hits.push_back({d, f});
        };
    }
    ~HandlerProbe() { FormulErrorHandler = saved; }
};
}

// Field lines follow the number as a number: 5, 12, 100, where text order would give 100, 12, 5.
// Field 7 has no message and gets no line.
TEST(FormulErrPanel, FieldLinesOrderedByNumberAfterTheDocumentMessages)
{
    auto doc = makeDoc(u"D1"_s, u"PIT37"_s, {100, 5, 12, 7});
    field(*doc, 100)->Errors().Add(u"sto"_s, 3);
    field(*doc, 12)->Errors().Add(u"dwanaście"_s, 8);
    field(*doc, 5)->Errors().Add(u"pięć"_s, 7);
    doc->Errors().Add(u"Dokument"_s, 9);
    doc->Errors().Add(u"Drugi"_s, 9);

    TFormulErrPanel panel;
    panel.SetSortedErr(false);
    panel.SetFormulData(doc.get());
    panel.RefreshErrors();
    EXPECT_EQ(lines(panel), (QStringList{u"Dokument"_s, u"Drugi"_s, u"(Poz.5) pięć"_s, u"(Poz.12) dwanaście"_s,
                                         u"(Poz.100) sto"_s}));
    EXPECT_EQ(ids(panel), (QStringList{u"D1_0"_s, u"D1_1"_s, u"D1/5/1"_s, u"D1/12/1"_s, u"D1/100/1"_s}));

    // Sorted by kind: errors, warnings, notes.
    panel.SetSortedErr(true);
    // Turning sorting on reorders the list without another refresh. The types map to kinds 3
    // (types 3 and 9), 2 (type 8) and 1 (type 7), highest first, and lines of equal kind keep
    // their earlier order.
    EXPECT_EQ(lines(panel), (QStringList{u"Dokument"_s, u"Drugi"_s, u"(Poz.100) sto"_s, u"(Poz.12) dwanaście"_s,
                                         u"(Poz.5) pięć"_s}));
}

// A set of thousands of documents is shown one by one: listing their messages leaves every
// field without one as it was, with no list of its own made for it.
TEST(FormulErrPanel, ListingMakesNoMessageListForAFieldWithout)
{
    auto doc = makeDoc(u"D1"_s, u"PIT37"_s, {5, 6, 7});
    field(*doc, 6)->Errors().Add(u"sześć"_s, 8);
    field(*doc, 7)->SetErrorKind(1);
    std::vector<const TErrorList*> before;
    // The const overload of Errors() is chosen on purpose, since asking through a non-const field
    // could itself create the list whose absence is being checked. Comparing addresses before and
    // after shows whether the refresh gave the field a list of its own.
    for (int n : {5, 7})
        before.push_back(&std::as_const(*field(*doc, n)).Errors());

    TFormulErrPanel panel;
    panel.SetFormulData(doc.get());
    panel.RefreshErrors();
    // Field 6 has a message and field 7 an error kind without any message, which is enough for a
    // line; field 5 has neither.
    ASSERT_EQ(lines(panel).size(), 2);
    EXPECT_EQ(&std::as_const(*field(*doc, 5)).Errors(), before[0]);
    EXPECT_EQ(&std::as_const(*field(*doc, 7)).Errors(), before[1]);
}

// Pairs each message type with its expected kind. Type 0 maps to -1, which means no line at all,
// while kind 0 is still listed.
TEST(FormulErrPanel, KindsFollowTheMessageTypes)
{
    const QList<int> types{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    const QList<int> kinds{-1, 3, 3, 3, 3, 2, 0, 1, 2, 3, 0, 0, 1, 0};
    auto doc = makeDoc(u"K"_s, u"F"_s, {1});
    for (int t : types)
        doc->Errors().Add(u"typ %1"_s.arg(t), std::uint8_t(t));
    TFormulErrPanel panel;
    panel.SetFormulData(doc.get());
    panel.RefreshErrors();
    const TErrList& messages = panel.ListBox()->Messages();
    for (int i = 0; i < types.size(); ++i) {
        // The id uses the position in the document's own list, so a message that is left out still
        // uses up its number: type 1 is "K_1" although no "K_0" exists.
        const int at = messages.IndexOfId(u"K_%1"_s.arg(i));
        if (kinds[i] < 0) {
            EXPECT_EQ(at, -1) << "type " << types[i];
        } else {
            // ASSERT is needed because the next check would otherwise read a record at index -1.
            ASSERT_GE(at, 0) << "type " << types[i];
            EXPECT_EQ(messages.Rec(at)->Kind, kinds[i]) << "type " << types[i];
        }
        EXPECT_EQ(FormulErrKind(types[i]), kinds[i]);
    }
}

TEST(FormulErrPanel, ErrorKindLineComesFirstAndALinkedFieldShowsItsMastersNumber)
{
    auto doc = makeDoc(u"D"_s, u"F"_s, {3, 40, 41});
    TFormulField* f40 = field(*doc, 40);
    f40->SetErrorKind(1);
    f40->Errors().Add(u"Dalej"_s, 3);
    TFormulField* f41 = field(*doc, 41);
    // The link changes the number that is shown and the place in the order, so field 41 comes
    // before 40 as "Poz.3". Its ids keep 41, the field that really holds the messages.
    f41->SetLinkedTo(field(*doc, 3));
    f41->Errors().Add(u"Pierwszy"_s, 2);
    f41->Errors().Add(u"Drugi"_s, 5);

    TFormulErrPanel panel;
    panel.SetSortedErr(false);
    panel.SetFormulData(doc.get());
    panel.RefreshErrors();
    EXPECT_EQ(lines(panel), (QStringList{u"(Poz.3) Pierwszy"_s, u"(Poz.3) Drugi"_s,
                                         u"(Poz.40) "_s + f40->GetErrorMessage(), u"(Poz.40) Dalej"_s}));
    // Field 41 has ErrorKind 0: only its two messages, numbered from 1.
    EXPECT_EQ(ids(panel), (QStringList{u"D/41/1"_s, u"D/41/2"_s, u"D/40/"_s, u"D/40/1"_s}));
    // Without this, a line holding just "(Poz.40) " would pass the comparison above, since both
    // sides use the same message.
    EXPECT_FALSE(f40->GetErrorMessage().isEmpty());
}

// The panel shows the document S. Its own message comes first and without a caption, then those of
// its main document M, of B, which shares that main document, of its own attachment Z and of the
// linked L. All messages have type 3, so sorting by kind cannot disturb this order.
TEST(FormulErrPanel, RelatedDocumentsCarryTheirCaptionInOrder)
{
    auto main = makeDoc(u"M"_s, u"PIT37"_s, {1});
    auto self = makeDoc(u"S"_s, u"PITO"_s, {2});
    auto sibling = makeDoc(u"B"_s, u"PITB"_s, {3});
    auto sub = makeDoc(u"Z"_s, u"PITZ"_s, {4});
    auto linked = makeDoc(u"L"_s, u"PIT37M"_s, {5});
    main->SetShortUserCaption(u"Zeznanie"_s);
    sibling->SetShortUserCaption(u"Załącznik B"_s);
    sub->SetShortUserCaption(u"Załącznik Z"_s);
    linked->SetShortUserCaption(u"Małżonek"_s);
    self->AddMainData(main.get());
    sibling->AddMainData(main.get());
    sub->AddMainData(self.get());
    self->AddLinkedData(linked.get());
    for (auto* d : {main.get(), self.get(), sibling.get(), sub.get(), linked.get()})
        d->Errors().Add(u"Błąd "_s + d->ID(), 3);
    field(*sibling, 3)->Errors().Add(u"pole"_s, 3);

    TFormulErrPanel panel;
    panel.SetFormulData(self.get());
    panel.RefreshErrors();
    EXPECT_EQ(lines(panel), (QStringList{u"Błąd S"_s, u"["_s + main->GetCaption(true) + u"]Błąd M"_s,
                                         u"["_s + sibling->GetCaption(true) + u"]Błąd B"_s,
                                         u"["_s + sibling->GetCaption(true) + u"](Poz.3) pole"_s,
                                         u"["_s + sub->GetCaption(true) + u"]Błąd Z"_s,
                                         u"["_s + linked->GetCaption(true) + u"]Błąd L"_s}));
    EXPECT_TRUE(sibling->GetCaption(true).startsWith(u"Załącznik B"_s));
}

// The panel does not own its document. When the document is destroyed FormulData() turns null by
// itself, and the next refresh empties the list.
TEST(FormulErrPanel, WithoutADocumentTheListIsEmpty)
{
    auto doc = makeDoc(u"D"_s, u"F"_s, {1});
    doc->Errors().Add(u"x"_s, 3);
    TFormulErrPanel panel;
    panel.SetFormulData(doc.get());
    panel.RefreshErrors();
    EXPECT_EQ(panel.ListBox()->count(), 1);
    doc.reset();
    EXPECT_EQ(panel.FormulData(), nullptr);
    panel.RefreshErrors();
    EXPECT_EQ(panel.ListBox()->count(), 0);
}

// A refresh changes only the lines that differ: the others stay the same items, and a
// refresh that finds everything as it was changes none and tells the window once.
TEST(FormulErrPanel, ARefreshChangesOnlyTheLinesThatDiffer)
{
    auto doc = makeDoc(u"D"_s, u"F"_s, {1, 2, 3});
    field(*doc, 1)->Errors().Add(u"jeden"_s, 3);
    field(*doc, 2)->Errors().Add(u"dwa"_s, 3);
    field(*doc, 3)->Errors().Add(u"trzy"_s, 8);
    TFormulErrPanel panel;
    panel.SetFormulData(doc.get());
    panel.RefreshErrors();
    TErrListBox& list = *panel.ListBox();
    ASSERT_EQ(list.count(), 3);
    // Each line marked: a line made again comes without its mark.
    const auto marks = [&] {
        QStringList r;
        for (int i = 0; i < list.count(); ++i)
            r << list.item(i)->data(Qt::UserRole + 7).toString();
        return r;
    };
    // The mark sits in an extra data role of the list item. Text and record could be equal on a
    // newly made item, but the mark would be missing, so it tells reuse from replacement.
    for (int i = 0; i < list.count(); ++i)
        list.item(i)->setData(Qt::UserRole + 7, QString::number(i));
    int changes = 0;
    QObject::connect(&list, &TErrListBox::Changed, [&] { ++changes; });

    panel.RefreshErrors();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(marks(), (QStringList{u"0"_s, u"1"_s, u"2"_s}));

    // One message changes its text, another its kind (from warning to error: it moves up).
    field(*doc, 2)->Errors().Clear();
    field(*doc, 2)->Errors().Add(u"dwa inaczej"_s, 3);
    field(*doc, 3)->Errors().Clear();
    field(*doc, 3)->Errors().Add(u"trzy"_s, 3);
    panel.RefreshErrors();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(lines(panel), (QStringList{u"(Poz.1) jeden"_s, u"(Poz.2) dwa inaczej"_s, u"(Poz.3) trzy"_s}));
    // Field 3 was last as a warning and is still last as the highest-numbered error. All three
    // lines therefore keep their rows, and even the two with changed contents must be the same
    // items as before.
    EXPECT_EQ(marks(), (QStringList{u"0"_s, u"1"_s, u"2"_s}));
    EXPECT_EQ(list.GetItemRec(2)->Kind, 3);

    // A message gone takes its line; the list keeps its order.
    field(*doc, 1)->Errors().Clear();
    panel.RefreshErrors();
    EXPECT_EQ(lines(panel), (QStringList{u"(Poz.2) dwa inaczej"_s, u"(Poz.3) trzy"_s}));
    EXPECT_EQ(ids(panel), (QStringList{u"D/2/1"_s, u"D/3/1"_s}));
}

// FieldChanged just schedules a refresh. The count is still 0 straight after ten calls because the
// event loop has not run, and becomes 1 once it does, with up to ten seconds allowed for slow
// machines.
TEST(FormulErrPanel, ABurstOfChangesGivesOneRefreshAfterTheLast)
{
    auto doc = makeDoc(u"D"_s, u"F"_s, {1});
    doc->SetActive(true);
    TFormulErrPanel panel;
    panel.SetFormulData(doc.get());
    int refreshes = 0;
    QObject::connect(&panel, &TFormulErrPanel::ErrorsRefreshed, [&] { ++refreshes; });
    TFormulField* f = field(*doc, 1);
    f->Errors().Add(u"nowy"_s, 3);
    for (int i = 0; i < 10; ++i)
        doc->FieldChanged(f);
    EXPECT_EQ(refreshes, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return refreshes == 1; }, 10000));
    // Nothing more is due: no timer of the panel still runs.
    for (const QTimer* t : panel.findChildren<QTimer*>())
        EXPECT_FALSE(t->isActive());
    EXPECT_TRUE(RunQueuedEvents());
    // Waiting stops at the first refresh, so a late second one would go unseen there. Running the
    // queued events with no timer active shows that the ten calls really gave a single refresh.
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(lines(panel), QStringList{u"(Poz.1) nowy"_s});
}

TEST(FormulErrPanel, AClickReachesTheFieldOfItsLine)
{
    HandlerProbe probe;
    auto doc = makeDoc(u"D"_s, u"F"_s, {1, 2});
    auto sub = makeDoc(u"Z"_s, u"G"_s, {9});
    sub->AddMainData(doc.get());
    field(*doc, 2)->Errors().Add(u"dwa"_s, 3);
    field(*sub, 9)->Errors().Add(u"dziewięć"_s, 8);
    doc->Errors().Add(u"dok"_s, 8);

    TFormulErrPanel panel;
    panel.SetFormulData(doc.get());
    panel.RefreshErrors();
    TErrListBox& list = *panel.ListBox();
    // GoToClick acts on the current row, so each row is selected first. Sorting by kind was not
    // asked for but is in effect: the field's error comes before the document's own warning, and
    // the attachment's warning follows.
    for (int row = 0; row < list.count(); ++row) {
        list.setCurrentRow(row);
        panel.GoToClick();
    }
    ASSERT_EQ(probe.hits.size(), 3u);
    EXPECT_EQ(probe.hits[0].field, field(*doc, 2));
    EXPECT_EQ(probe.hits[0].data, doc.get());
    EXPECT_EQ(probe.hits[1].field, nullptr);   // the document's own message
    EXPECT_EQ(probe.hits[1].data, doc.get());
    // The handler receives the attachment that owns the field, not the document shown in the
    // panel, so it knows which document to bring up.
    EXPECT_EQ(probe.hits[2].field, field(*sub, 9));
    EXPECT_EQ(probe.hits[2].data, sub.get());
}

TEST(FormulErrPanel, AClickAfterTheDocumentOrFieldWentReachesNothing)
{
    HandlerProbe probe;
    auto doc = makeDoc(u"D"_s, u"F"_s, {1});
    auto sub = makeDoc(u"Z"_s, u"G"_s, {9});
    sub->AddMainData(doc.get());
    field(*sub, 9)->Errors().Add(u"dziewięć"_s, 3);
    field(*doc, 1)->Errors().Add(u"jeden"_s, 2);

    TFormulErrPanel panel;
    panel.SetFormulData(doc.get());
    panel.RefreshErrors();
    TErrListBox& list = *panel.ListBox();
    ASSERT_EQ(list.count(), 2);

    // Finds the row by id so that the test does not depend on the order of the lines. The id has
    // to be in the list, since GoToClick runs on whatever row is current.
    const auto clickOn = [&](const QString& id) {
        for (int row = 0; row < list.count(); ++row)
            if (list.GetItemRec(row)->Id == id)
                list.setCurrentRow(row);
        panel.GoToClick();
    };
    // The attachment is closed: its line stays until the next refresh but leads nowhere.
    sub.reset();
    clickOn(u"Z/9/1"_s);
    // The definition is reloaded: the old field objects are gone, the line finds the new one.
    TStringList text;
    text.SetText(definition(u"F"_s, {1}));
    doc->LoadDefinition(&text, 2, 1);
    clickOn(u"D/1/1"_s);
    // Two clicks give one hit: the line of the closed attachment calls no handler. The second line
    // must not hold a field pointer from before the reload; its field is found again from the id.
    ASSERT_EQ(probe.hits.size(), 1u);
    EXPECT_EQ(probe.hits[0].field, doc->FindField(u"1"_s));
}

// Action 0 shows the document and then goes to the field, action 1 does nothing, and a null field
// stops after showing. The exception thrown by the second callback must not leave the handler, or
// the later calls would not be reached.
TEST(FormulErrPanel, TheUsualHandlerShowsTheDocumentThenGoesToTheField)
{
    QStringList steps;
    auto doc = makeDoc(u"D"_s, u"F"_s, {1});
    TFormulErrActionHandler handler = MakeFormulErrorHandler(
        [&](TFormulData* d) { steps << u"show "_s + d->ID(); },
        [&](TFormulField* f) {
            steps << u"go "_s + f->GetFullSymbol();
            throw std::runtime_error("no editor");
        });
    handler(nullptr, {}, 0, doc.get(), field(*doc, 1));
    handler(nullptr, {}, 1, doc.get(), field(*doc, 1));
    handler(nullptr, {}, 0, doc.get(), nullptr);
    EXPECT_EQ(steps, (QStringList{u"show D"_s, u"go 1"_s, u"show D"_s}));
}

TEST(FormulErrPanel, AClickOpensTheEditManagersEditorOnTheField)
{
    auto doc = makeDoc(u"D"_s, u"F"_s, {1, 2, 3});
    doc->SetActive(true);
    TFormulScrollBox view;
    view.resize(600, 400);
    view.SetFormulData(doc.get());
    view.show();
    // The window has to be on screen before an editor is opened in it, so the test stops here if
    // it is not exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    TFormulEditManager manager;
    manager.SetFormulScrollBox(&view);
    manager.SetFormulData(doc.get());

    const TFormulErrActionHandler saved = FormulErrorHandler;
    // A null first callback is allowed and skips the showing step. The second one refers to the
    // local manager, so the handler must be put back before this function ends.
    FormulErrorHandler = MakeFormulErrorHandler(nullptr, [&](TFormulField* f) {
        manager.GoToField(f->Symbol(), f->SubSymbol());
    });
    field(*doc, 3)->Errors().Add(u"trzy"_s, 3);
    TFormulErrPanel panel;
    panel.SetFormulData(doc.get());
    panel.RefreshErrors();
    panel.ListBox()->setCurrentRow(0);
    panel.GoToClick();
    FormulErrorHandler = saved;
    EXPECT_EQ(manager.GetEditedField(), field(*doc, 3));
}
