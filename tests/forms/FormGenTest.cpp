/*
 * Checks the form generator by turning small form sources into definition lines, feeding those
 * lines to the form engine and examining the fields, drawn elements and document properties that
 * result. Most tests work in memory: GenerateDefinition returns the lines and parsed() loads them
 * into a TFormulData. Two tests run the generator binary instead, to cover its exit code, its
 * output file and loading through the controller. Refusal tests pass a faulty source and look for
 * the line number and key words in the EQORError text. The fixture classes generate their document
 * or block files anew in SetUp, so tests share no state beyond constant source texts.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

#include "FormGen.h"
#include "FormMetrics.h"
#include "LayoutChecks.h"
#include "formengine/UAliases.h"
#include "formengine/UErrorList.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UFormulFieldList.h"
#include "formengine/USourceElements.h"
#include "foundation/TStringList.h"
#include "platform/QORError.h"
#include "docwindow/UFormulWindowController.h"

using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened gives an empty string, the same as an empty file, so a caller that
// needs content has to test for emptiness.
QString readUtf8(const QString& FileName)
{
    QFile f(FileName);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Returns an empty array when the file cannot be opened. Two failed reads would therefore compare
// equal, which is why the reproducibility test asserts that the first one is not empty before
// comparing.
QByteArray readBytes(const QString& FileName)
{
    QFile f(FileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The path is built by joining adjacent literals at compile time, so ZEFO_FIXTURES must expand to
// a string literal. The same path is passed to GenerateDefinition as the source name.
const QString kFixture = QStringLiteral(ZEFO_FIXTURES "/forms/PROBA_1.form");

// Feeds the generated lines straight to the engine, with no container file in between. The
// container and the controller are covered separately by the test that runs the binary. The caller
// owns the document and has to keep it while using fields or elements taken from it.
std::unique_ptr<TFormulData> parsed(const FormGen::TGeneratedForm& Form)
{
    auto doc = std::make_unique<TFormulData>();
    TStringList lines;
    for (const QString& l : Form.Lines)
        lines.Add(l);
    doc->LoadDefinition(&lines, 2, 1);
    return doc;
}

// The generator as the build runs it; stderr and the exit code.
int runFormgen(const QStringList& Args, QString* Errors = nullptr)
{
    QProcess gen;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Turns leak detection off in the child process, so that a leak report at exit cannot change
    // the exit code the tests compare. The insert replaces any ASAN_OPTIONS value inherited from
    // the environment of the test run.
    env.insert(u"ASAN_OPTIONS"_s, u"detect_leaks=0"_s);
    gen.setProcessEnvironment(env);
    gen.start(QStringLiteral(ZEFO_FORMGEN_BINARY), Args);
    // False after 60 seconds and also when the program could not be started. Both give -1, and
    // Errors is then left as the caller passed it.
    if (!gen.waitForFinished(60000))
        return -1;
    if (Errors)
        *Errors = QString::fromUtf8(gen.readAllStandardError());
    // A crash also gives -1, so it cannot be taken for the 0 of a successful run or the 1 of a
    // refused source.
    return gen.exitStatus() == QProcess::NormalExit ? gen.exitCode() : -1;
}

// Holds the fixture form both as generated lines and as a loaded document, because some tests
// check the wording of the definition and others what the engine made of it.
class FormGenFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString source = readUtf8(kFixture);
        // A fatal failure in SetUp keeps the test body from running, so the bodies can use m_doc
        // without testing it for null.
        ASSERT_FALSE(source.isEmpty());
        m_form = FormGen::GenerateDefinition(source, kFixture);
        m_doc = parsed(m_form);
    }
    // Looks a field up by its full symbol: the position number alone, or number, slash and
    // sub-symbol as in "3/1". The result is null when there is no such field.
    TFormulField* field(const QString& FullSymbol) const { return m_doc->Fields().FindByFullSymbol(FullSymbol); }

    FormGen::TGeneratedForm m_form;
    std::unique_ptr<TFormulData> m_doc;
};

// What the engine makes of each field of the source: kind, decimals, rounding and access.
TEST_F(FormGenFixture, FieldsComeOutWithTheirKindsAndRounding)
{
    // One row for each field checked. Decimals is compared only for kinds 1 and 2, so the number
    // given there in rows of other kinds has no effect.
    struct Case {
        const char* Symbol;
        int Kind;
        int Decimals;
        double Round;
        bool ReadOnly;
        bool Hidden;
    };
    const Case cases[] = {
        {"1", 0, 2, 0, false, false},      {"2", 4, 2, 0, false, false},    {"3/1", 3, 2, 0, false, false},
        {"7", 2, 3, 0.001, false, false},  {"10", 1, 2, 0.01, false, false}, {"11", 1, 0, 1, true, false},
        {"12", 0, 2, 0, false, false},     {"436", 1, 2, 0, true, true},    {"702", 0, 2, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Symbol);
        TFormulField* f = field(QString::fromLatin1(c.Symbol));
        // Ends the whole test at the first missing field, since the checks below use the pointer;
        // the rows after it are then not looked at.
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Kind(), c.Kind);
        if (c.Kind == 1 || c.Kind == 2) {
            EXPECT_EQ(f->Decimals(), c.Decimals);
        }
        EXPECT_DOUBLE_EQ(f->RoundUnit(), c.Round);
        EXPECT_EQ(f->ReadOnly(), c.ReadOnly);
        EXPECT_EQ(f->Hidden(), c.Hidden);
    }
    // A plain field numbered 3/1 creates no field 3 above it. Switches differ: their group 6 is a
    // field of its own, as the switch test shows.
    EXPECT_EQ(field(u"3"_s), nullptr);
    EXPECT_EQ(field(u"3/1"_s)->SubSymbol(), u"1"_s);
    // The number shown to the user may differ from the symbol: position 7 is shown as 7a, while
    // position 11 shows its own symbol.
    EXPECT_EQ(field(u"7"_s)->NumberText(), u"7a"_s);
    EXPECT_EQ(field(u"11"_s)->NumberText(), u"11"_s);
}

TEST_F(FormGenFixture, CombFieldKeepsItsCellsDivisionAndLinkName)
{
    const TSourceElement* e = field(u"1"_s)->SourceElement();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->MaxChars, 13);
    EXPECT_TRUE(e->HasEvenSpacing());
    EXPECT_GT(e->CombLineWidth, 0);
    // The link name, not an element ID: the spouse's NIP shares it.
    EXPECT_EQ(field(u"1"_s)->SymbolList(), u"nip"_s);
    EXPECT_TRUE(e->ElementID.isEmpty());
    // The mask has one sign for each cell, spaces included: 3 + 1 + 3 + 1 + 2 + 1 + 2 = 13, which
    // is the MaxChars checked above.
    EXPECT_EQ(e->CellMask, QString(u"\x01\x01\x01 \x01\x01\x01 \x01\x01 \x01\x01"_s));
    // Twelve separators between thirteen character cells, all inside the field.
    int separators = 0;
    // A separator starts one unit below the top of the field and ends at its bottom. The strict
    // comparisons with X1 and X2 leave out lines standing on the left or right edge, so only the
    // 13 - 1 inner ones are counted.
    for (const TSourceElement* s : m_doc->Elements())
        if (s->Kind() == TSourceKind::Line && s->Page == 1 && s->Y1 == e->Y1 + 1 && s->Y2 == e->Y2
            && s->X1 > e->X1 && s->X1 < e->X2)
            ++separators;
    EXPECT_EQ(separators, 12);
    EXPECT_EQ(field(u"12"_s)->SourceElement()->MaxLines, 2);
}

TEST_F(FormGenFixture, SwitchesJoinTheirGroups)
{
    // The group is a field of its own, found under the bare number, and its kind differs from that
    // of its switches. The switches are found under number and sub-symbol and point back to this
    // same object.
    TFormulField* group = field(u"6"_s);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Kind(), 6);
    EXPECT_EQ(group->SwitchCount(), 2);
    for (const QString& sub : {u"6/1"_s, u"6/2"_s}) {
        TFormulField* s = field(sub);
        ASSERT_NE(s, nullptr) << sub.toStdString();
        EXPECT_EQ(s->Kind(), 7);
        EXPECT_TRUE(s->Exclusive());
        EXPECT_EQ(s->GroupField(), group);
    }
    // Group 8 is the counterpart of group 6: its switches do not exclude each other, it has three
    // of them, and the last stands on the second page.
    ASSERT_NE(field(u"8/3"_s), nullptr);
    EXPECT_FALSE(field(u"8/3"_s)->Exclusive());
    EXPECT_EQ(field(u"8"_s)->SwitchCount(), 3);
    EXPECT_EQ(field(u"8/3"_s)->GetPage(), 2);
}

TEST_F(FormGenFixture, DocumentTakesTitleAliasesHelpAndPages)
{
    EXPECT_EQ(m_doc->FormSymbol(), u"PROBA_1"_s);
    EXPECT_EQ(m_doc->Title(), u"Zeznanie próbne o wysokości dochodu"_s);
    EXPECT_EQ(m_doc->ShortTitle(), u"PROBA(1)"_s);
    EXPECT_EQ(m_doc->HelpFileName(), u"proba.htm"_s);
    EXPECT_EQ(m_doc->GetPageCount(), 2);
    ASSERT_NE(m_doc->Aliases(), nullptr);
    // The lookups by name are made on a TAliases object filled from the document's list.
    TAliases aliases;
    aliases.Assign(m_doc->Aliases());
    EXPECT_EQ(aliases.GetAliasTarget(u"ZAL_A"_s), u"ZAL_1"_s);
    // The name is given in lower case here and in upper case above, so this also checks that the
    // alias is found regardless of case.
    EXPECT_EQ(aliases.GetAliasDescription(u"zal_a"_s), u"Załącznik próbny A"_s);
    // The caption describes its field, and "\|" stays a bar.
    EXPECT_TRUE(field(u"10"_s)->HintLines().join(u' ').contains(u"Przychód"_s));
    EXPECT_TRUE(m_form.Lines.contains(u"NAPIS=ZEZNANIE PRÓBNE | ROK 2007"_s));
}

TEST_F(FormGenFixture, LayoutStaysWithinThePrintableArea)
{
    ExpectSoundLayout(*m_doc);
}

// Options of a single field, generated and read back by the engine.
std::unique_ptr<TFormulData> oneRow(const QString& Fields)
{
    return parsed(FormGen::GenerateDefinition(u"form | X_1 | Tytuł | X\npage\nrow\n"_s + Fields, u"X_1.form"_s));
}

TEST(FormGen, HelpTopicsNameEveryShownFieldsPlace)
{
    // The topics option gives a prefix and the position number completes it: poz and 3 make poz3.
    // The three items stand for a plain field, a switch group and a hidden field.
    const auto form = FormGen::GenerateDefinition(
        u"form | X_1 | Tytuł | X\nhelp | x.htm | topics=poz\npage\nrow\nfield | 3 | text | 4 | A\n"
        u"switch | 6 | 8 | B | 1:a ; 2:b\nhidden | 1005 | integer\n"_s,
        u"X_1.form"_s);
    const qsizetype at = form.Lines.indexOf(u"NPL=x.htm"_s);
    // indexOf gives -1 when the line is missing, and the slice below would then start at the first
    // line of the definition and compare unrelated text.
    ASSERT_GE(at, 0);
    // The topic lines follow the help file line directly and keep the order of the source. The
    // switch group gets one line under its own number, not one for each switch.
    EXPECT_EQ(form.Lines.mid(at + 1, 2), (QStringList{u"3=poz3"_s, u"6=poz6"_s}));
    EXPECT_FALSE(form.Lines.contains(u"1005=poz1005"_s));   // hidden fields have no place on the page
    auto doc = parsed(form);
    EXPECT_EQ(doc->Fields().FindByFullSymbol(u"3"_s)->HelpTopic(), u"poz3"_s);
    // The definition names only position 6, so the switch 6/2 takes its topic from its group.
    EXPECT_EQ(doc->Fields().FindByFullSymbol(u"6/2"_s)->HelpTopic(), u"poz6"_s);
}

TEST(FormGen, TwoLinkNamesFormOneSymbolList)
{
    // The first field carries two link names and the second only one of them, so the two fields
    // share imie1 while nazwisko stays with the first.
    const auto doc = oneRow(u"field | 1 | text | 8 | A | id=imie1,nazwisko\nfield | 2 | text | 8 | B | id=imie1"_s);
    TFormulField* both = doc->Fields().FindByFullSymbol(u"1"_s);
    TFormulField* one = doc->Fields().FindByFullSymbol(u"2"_s);
    ASSERT_TRUE(both && one);
    TStringList names;
    // The symbol list is comma text, so it is split with the list class instead of being compared
    // as a string; the check then does not depend on spacing or quoting.
    names.SetCommaText(both->SymbolList());
    ASSERT_EQ(names.Count(), 2);
    EXPECT_EQ(names.Strings(0), u"imie1"_s);
    EXPECT_EQ(names.Strings(1), u"nazwisko"_s);
    EXPECT_EQ(one->SymbolList(), u"imie1"_s);
}

TEST(FormGen, PartialDatesShowOnlyTheirParts)
{
    // Each row gives the options, the format expected from them, the text typed, the date kept and
    // the text shown. A part that is not typed counts as 1: "2007" is kept as 1 January 2007 and
    // "03-2007" as 1 March 2007. A two-digit year 07 is read as 2007. In comb fields max equals
    // the length of the format, dashes included: MM-yy takes 5 cells and dd-MM-yyyy takes 10.
    const struct {
        const char16_t* Options;
        const char16_t* Format;
        const char16_t* Typed;
        QDate Stored;
        const char16_t* Shown;
    } cases[] = {
        {u"parts=year", u"yyyy", u"2007", QDate(2007, 1, 1), u"2007"},
        {u"parts=year max=4 comb", u"yyyy", u"2008", QDate(2008, 1, 1), u"2008"},
        {u"parts=month-year", u"MM-yyyy", u"03-2007", QDate(2007, 3, 1), u"03-2007"},
        {u"parts=month-year yearlen=2 max=5 comb", u"MM-yy", u"11-07", QDate(2007, 11, 1), u"11-07"},
        {u"max=10 comb div=2-2-4", u"dd-MM-yyyy", u"15-04-2007", QDate(2007, 4, 15), u"15-04-2007"},
    };
    for (const auto& c : cases) {
        const QString options = QString::fromUtf16(c.Options);
        SCOPED_TRACE(options.toStdString());
        const auto doc = oneRow(u"field | 5 | date | 6 | Rok | "_s + options);
        TFormulField* f = doc->Fields().FindByFullSymbol(u"5"_s);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->DateFormat(), QString::fromUtf16(c.Format));
        f->SetValue(QString::fromUtf16(c.Typed));
        EXPECT_EQ(f->GetQDate(), c.Stored);
        EXPECT_EQ(f->GetValueText(), QString::fromUtf16(c.Shown));
        // The stored form reads back into the same date.
        const QString stored = f->GetStoredValueText();
        // The value is cleared first, so the checks after it cannot pass on the date left over
        // from typing.
        f->ClearValue();
        f->SetStoredValueText(stored);
        EXPECT_EQ(f->GetQDate(), c.Stored);
        EXPECT_EQ(f->GetValueText(), QString::fromUtf16(c.Shown));
    }
}

TEST(FormGen, PositionNumberCanBeLeftOffThePage)
{
    // Fields and switches are each given once with nonum and once without. The positions that keep
    // their number show that the option acts on its own item and not on the whole form.
    const FormGen::TGeneratedForm form = FormGen::GenerateDefinition(
        u"form | X_1 | Tytuł | X\npage\nrow\nfield | 404 | text | 8 | Telefon | nonum\nfield | 405 | text | 8 | Faks\n"
        u"row | h=2\nswitch | 106 | 12 | Rodzaj | 1:a ; 2:b | excl nonum\nswitch | 107 | 12 | Inny | 1:a"_s,
        u"X_1.form"_s);
    // The number is printed as a text of its own with a dot after it, so the search is for the
    // whole line "NAPIS=404." and is not met by other lines that mention 404.
    EXPECT_FALSE(form.Lines.contains(u"NAPIS=404."_s));
    EXPECT_TRUE(form.Lines.contains(u"NAPIS=405."_s));
    EXPECT_FALSE(form.Lines.contains(u"NAPIS=106."_s));
    EXPECT_TRUE(form.Lines.contains(u"NAPIS=107."_s));
    // Messages still name the position.
    const auto doc = parsed(form);
    // nonum removes only the printed number. The field keeps its number text and its caption among
    // the hints.
    EXPECT_EQ(doc->Fields().FindByFullSymbol(u"404"_s)->NumberText(), u"404"_s);
    EXPECT_TRUE(doc->Fields().FindByFullSymbol(u"404"_s)->HintLines().join(u' ').contains(u"Telefon"_s));
}

// A table cell with an entry field: the field typed into stands above the
// cell's own value, inside the same box, without overlapping it.
TEST(FormGen, TableCellTakesAnEntryFieldAboveItsValue)
{
    // The cell "41 ro entry=541" makes two fields: 41 is read-only and shows the value, 541 is the
    // one typed into. The row has h=2, which leaves height for both.
    const QString source = u"form | X_1 | Tytuł | X\npage\ntable | 12:Źródło | 12:Przychód | h=1\n"
                           u"cells | Praca | 41 ro entry=541 | h=2\ncells | Inne | 46 | h=2\nrow | h=20"_s;
    const auto doc = parsed(FormGen::GenerateDefinition(source, u"X_1.form"_s));
    TFormulField* shown = doc->Fields().FindByFullSymbol(u"41"_s);
    TFormulField* typed = doc->Fields().FindByFullSymbol(u"541"_s);
    ASSERT_TRUE(shown && typed);
    EXPECT_TRUE(shown->ReadOnly());
    EXPECT_FALSE(typed->ReadOnly());
    const TSourceElement* a = shown->SourceElement();
    const TSourceElement* b = typed->SourceElement();
    ASSERT_TRUE(a && b);
    // Y grows downwards, so the entry field ends before the value begins. Equal X1 and X2 mean
    // that both use the full width of the cell.
    EXPECT_LT(b->Y2, a->Y1);
    EXPECT_EQ(b->X1, a->X1);
    EXPECT_EQ(b->X2, a->X2);
    try {
        // The same kind of cell in a row with h=1 must be refused. ADD_FAILURE is reached only
        // when the generator returns normally.
        FormGen::GenerateDefinition(u"form | X_1 | Tytuł | X\npage\ntable | 12:A | 12:B | h=1\ncells | C | 1 entry=2 | h=1"_s,
                                    u"X_1.form"_s);
        ADD_FAILURE() << "an entry field needs a row of two";
    } catch (const EQORError& e) {
        EXPECT_TRUE(e.text().contains(u"entry"_s)) << e.text().toStdString();
    }
}

// Each source (Head + Body) is refused, naming its line and the words given.
struct RefusalCase {
    QString Body;
    int Line;
    QString Words;
};

// The array is taken by reference so that its length N is deduced, and a table can grow without a
// count to keep in step.
template <size_t N>
void ExpectRefusedNamingTheLine(const QString& Head, const RefusalCase (&Cases)[N])
{
    for (const RefusalCase& c : Cases) {
        SCOPED_TRACE(c.Body.toStdString());
        try {
            FormGen::GenerateDefinition(Head + c.Body, u"X_1.form"_s);
            // Reached only if the source was accepted. The failure is not fatal, so the remaining
            // cases still run. An exception of a type other than EQORError is not caught here and
            // ends the test.
            ADD_FAILURE() << "accepted";
        } catch (const EQORError& e) {
            EXPECT_TRUE(e.text().startsWith(u"X_1.form:%1: "_s.arg(c.Line))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(c.Words)) << e.text().toStdString();
        }
    }
}

TEST(FormGen, RefusesFaultySourcesNamingTheLine)
{
    const QString head = u"form | X_1 | Tytuł | X\npage\n"_s;
    const RefusalCase cases[] = {
        {u"row\nfeld | 1 | text | 4 | A"_s, 4, u"nieznany element"_s},
        {u"row\nfield | 1 | text | 4 | A | bold"_s, 4, u"nieznana opcja"_s},
        {u"row\nfield | 1 | amount | 4 | A | dec"_s, 4, u"wymaga wartości"_s},
        {u"row\nfield | 1 | text | 4 | A | comb=1 max=3"_s, 4, u"nie przyjmuje wartości"_s},
        {u"row\nfield | 1 | money | 4 | A"_s, 4, u"nieznany rodzaj"_s},
        {u"row\nfield | 1 | text | 4 | A\nfield | 1 | text | 4 | B"_s, 5, u"powtórzony numer"_s},
        {u"row\nswitch | 5 | 8 | A | 1:a ; 1:b"_s, 4, u"powtórzony numer"_s},
        {u"row\nfield | 5 | text | 4 | A\nswitch | 5 | 8 | B | 1:a"_s, 5, u"powtórzony numer"_s},
        {u"row\nswitch | 5 | 8 | A | 1:a\nfield | 5/1 | text | 4 | B"_s, 5, u"powtórzony numer"_s},
        {u"row\nfield | 1 | text | 20 | A\nfield | 2 | text | 5 | B"_s, 5, u"szerszy"_s},
        {u"row | h=30\nrow | h=6"_s, 4, u"poza dolny margines"_s},
        {u"title | T | h=40"_s, 3, u"od 1 do 36"_s},
        {u"field | 1 | text | 4 | A | comb"_s, 3, u"wymaga \"max\""_s},
        {u"field | 1 | text | 4 | A | comb max=5 div=2-3"_s, 3, u"podział"_s},
        {u"field | 1 | amount | 4 | A | round=0,01"_s, 3, u"zaokrąglenia"_s},
        {u"field | 1 | text | 4 | A | dec=2"_s, 3, u"dec"_s},
        {u"field | 1 | amount | 4 | A | digits"_s, 3, u"tylko dla pól text"_s},
        {u"note | Zapłać → teraz"_s, 3, u"Windows-1250"_s},
        {u"help | ../inne/pomoc.htm"_s, 3, u"pomocy"_s},
        {u"help | pomoc.htm | topics=poz1"_s, 3, u"przedrostek"_s},
        {u"help | pomoc.htm | temat=poz"_s, 3, u"nieznana opcja"_s},
        {u"form | X_2 | Y | Z"_s, 3, u"drugi element"_s},
        {u"field | 1 | text | 4 | A | id=a,b,c"_s, 3, u"dwie nazwy"_s},
        {u"field | 1 | text | 4 | A | id=imie1,"_s, 3, u"niewłaściwa nazwa"_s},
        {u"field | 1 | text | 4 | A | parts=year"_s, 3, u"tylko dla pól date"_s},
        {u"field | 1 | date | 4 | A | parts=year-month"_s, 3, u"części daty"_s},
        {u"field | 1 | date | 4 | A | parts=year-year"_s, 3, u"części daty"_s},
        {u"field | 1 | date | 4 | A | parts=week"_s, 3, u"części daty"_s},
        {u"field | 1 | date | 4 | A | yearlen=2"_s, 3, u"z rokiem"_s},
        {u"field | 1 | date | 4 | A | parts=year yearlen=3"_s, 3, u"2 albo 4"_s},
        {u"field | 1 | date | 4 | A | parts=year max=10 comb div=2-2-4"_s, 3, u"max=4"_s},
        {u"field | 1 | date | 4 | A | max=8 comb"_s, 3, u"max=10"_s},
        // The engine reads a sub-symbol as a whole number: any other made a definition it refused.
        {u"switch | 8 | 24 | A | psn1:pierwsza ; 2:druga"_s, 3, u"niewłaściwa opcja przełącznika"_s},
        {u"switch | 8 | 24 | A | 1:a ; 12345678901:b"_s, 3, u"niewłaściwa opcja przełącznika"_s},
        {u"field | 3/a | text | 4 | A"_s, 3, u"niewłaściwy numer pola"_s},
        {u"hidden | 3/1_ | text"_s, 3, u"niewłaściwy numer pola"_s},
    };
    ExpectRefusedNamingTheLine(head, cases);
}

TEST(FormGen, RefusesSourcesWithoutFormOrPageOrWithAnotherName)
{
    // In order: no form line, no page, a row before any page, and a form symbol that differs from
    // the source name. Only the exception type is checked, not the line or the wording.
    const QString sources[] = {u"page\n"_s, u"form | X_1 | T | X\n"_s, u"form | X_1 | T | X\nrow\n"_s,
                               u"form | Y_1 | T | X\npage\n"_s};
    for (const QString& s : sources)
        EXPECT_THROW(FormGen::GenerateDefinition(s, u"X_1.form"_s), EQORError) << s.toStdString();
}

// The build depends on it: the generator gives the same bytes on every run.
TEST(FormGen, ContainerIsReproducibleAndLoadsThroughTheController)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = dir.filePath(u"PROBA_1.AFDef"_s);
    const QString b = dir.filePath(u"b.AFDef"_s);
    // The two outputs have different file names but the same date and source, so equal bytes also
    // show that the output name does not get into the container.
    for (const QString& out : {a, b}) {
        QString errors;
        ASSERT_EQ(runFormgen({u"--date"_s, u"2007-12-01"_s, u"--out"_s, out, kFixture}, &errors), 0)
            << errors.toStdString();
    }
    const QByteArray bytes = readBytes(a);
    // Without this, two outputs that could not be read would count as identical.
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_EQ(bytes, readBytes(b));
    // The definition text is not kept readable in the container.
    EXPECT_FALSE(bytes.contains("[POLE]"));

    TFormulWindowController controller;
    TFormulData* doc = controller.LoadDefinition(a, nullptr, false, false, false);
    ASSERT_NE(doc, nullptr);
    // The engine collects its complaints in a list while it loads, so a document that is not null
    // is not enough; the list has to be empty too.
    EXPECT_EQ(doc->Errors().Count(), 0);
    EXPECT_EQ(doc->FormSymbol(), u"PROBA_1"_s);
    EXPECT_EQ(doc->GetVariable(u"ProjectId"_s).toString(), u"PROBA_1"_s);
    // This is the value given with --date. Since the date comes from the command line, the bytes
    // do not depend on the day of the build.
    EXPECT_EQ(doc->GetVariable(u"ProjectDate"_s).toString(), u"2007-12-01"_s);
    ASSERT_NE(doc->FindField(u"6"_s, u"2"_s), nullptr);
}

}

namespace {

// A fault in a source fails the build step and leaves no definition behind.
TEST(FormGen, FaultySourceFailsTheBuildStep)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(u"ZLY_1.form"_s);
    const QString out = dir.filePath(u"ZLY_1.AFDef"_s);
    {
        // The inner block closes the file, which writes out its contents, before the generator
        // opens it.
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("form | ZLY_1 | Z\xc5\x82y | ZLY\npage\nrow\nfield | 1 | text | 25 | Za szerokie\n");
    }
    // An output left by an earlier build is put in place first. The last check then shows that the
    // generator removes an old file, not merely that it writes no new one.
    QFile stale(out);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    QString errors;
    // Exactly 1 is expected, so a crash, a timeout or a program that did not start (-1) does not
    // pass for a refusal.
    EXPECT_EQ(runFormgen({u"--date"_s, u"2007-12-01"_s, u"--out"_s, out, source}, &errors), 1);
    EXPECT_TRUE(errors.contains(u"ZLY_1.form:4: "_s)) << errors.toStdString();
    EXPECT_FALSE(QFile::exists(out));
}

}

namespace {

// A small form with the items that draw the paper's look: tables, office fields,
// whole-zloty cells, joined values, helpers, section letters, the foot.
const QString kPaperLook = uR"(form | NOWY_1 | Zeznanie nowe | NOWY(1)
footer | NOWY(1)
page
section | A. DANE ZEZNANIA
row
field | 1 | text | 12 | Nr dokumentu | office
field | 2 | amount | 6 | Podstawa | dec=0 round=1
field | 3 | amount | 6 | Kwota
section | B.1. DOCHODY | sub
table | 8:Źródła | 8:Przychody | 8:Zaliczka | h=1
cells | 1. Praca | 10 | 11 dec=0 round=1
cells | 2. Renty | - | 12 dec=0 round=1
cells | 3. Inne |  | 13 dec=0 round=1
row
field | 20 | text | 8 | Identyfikator podatkowy NIP | max=13 comb
field | 220 | text | 8 | Nazwisko | join
field | 221 | text | 4 |  | join
hidden | 404 | text
lead | Pouczenie: | Za podanie nieprawdy grozi odpowiedzialność.
page
note | Druga strona bez wierszy
)"_s;

// Generates the paper-look form for each test and offers searches among the drawn elements by
// field, by caption and by surrounding box.
class PaperLook : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_form = FormGen::GenerateDefinition(kPaperLook, u"NOWY_1.form"_s);
        m_doc = parsed(m_form);
    }
    const TSourceElement* element(const QString& Symbol) const
    {
        const TFormulField* f = m_doc->Fields().FindByFullSymbol(Symbol);
        return f ? f->SourceElement() : nullptr;
    }
    // Finds texts whose caption matches exactly, in the order of the document's elements and on
    // all pages. Tests call value(0) on the result, which gives null for an empty list, and then
    // assert the pointer.
    QList<const TSourceElement*> texts(const QString& Caption) const
    {
        QList<const TSourceElement*> out;
        for (const TSourceElement* e : m_doc->Elements())
            if (e->Kind() == TSourceKind::Text && e->Caption == Caption)
                out << e;
        return out;
    }
    // The framed rectangle drawn around a field's value.
    const TSourceElement* boxOf(const TSourceElement* Field) const
    {
        // Several rectangles can enclose a field, so the narrowest framed one on the same page is
        // taken. Only widths are compared; of two equally wide the first stays. The result is null
        // when no framed rectangle holds the whole field.
        const TSourceElement* best = nullptr;
        for (const TSourceElement* e : m_doc->Elements())
            if (e->Kind() == TSourceKind::Rectangle && e->LineWidth > 0 && e->Page == Field->Page
                && e->X1 <= Field->X1 && e->X2 >= Field->X2 && e->Y1 <= Field->Y1 && e->Y2 >= Field->Y2
                && (!best || e->X2 - e->X1 < best->X2 - best->X1))
                best = e;
        return best;
    }
    // Swaps the red and blue bytes, because the constants are written as RRGGBB while TColor keeps
    // red in the lowest byte: 0x112233 becomes 0x332211.
    static TColor color(unsigned Rgb) { return TColor(((Rgb & 0xFF) << 16) | (Rgb & 0xFF00) | (Rgb >> 16)); }

    FormGen::TGeneratedForm m_form;
    std::unique_ptr<TFormulData> m_doc;
};

TEST_F(PaperLook, TableHasColumnHeadsLettersAndACellPerColumn)
{
    for (const QString& head : {u"Źródła"_s, u"Przychody"_s, u"Zaliczka"_s})
        ASSERT_EQ(texts(head).size(), 1) << head.toStdString();
    // first() needs a list that is not empty, which the loop above has asserted.
    const TSourceElement* headB = texts(u"Przychody"_s).first();
    const TSourceElement* a = texts(u"a"_s).value(0);
    const TSourceElement* b = texts(u"b"_s).value(0);
    const TSourceElement* c = texts(u"c"_s).value(0);
    ASSERT_TRUE(a && b && c);
    // The letters stand in a row under the heads, left to right.
    EXPECT_GT(b->Y1, headB->Y2);
    EXPECT_EQ(a->Y1, b->Y1);
    EXPECT_LT(a->X2, b->X1);
    EXPECT_LT(b->X2, c->X1);
    // Each position sits in its own column, under its letter, its number in the cell's corner.
    const TSourceElement* f10 = element(u"10"_s);
    const TSourceElement* f11 = element(u"11"_s);
    ASSERT_TRUE(f10 && f11);
    // The letter is centred over its column, so the value below it reaches further on both sides,
    // and the next value starts to the right of it.
    EXPECT_LT(f10->X1, b->X1);
    EXPECT_GT(f10->X2, b->X2);
    EXPECT_GT(f11->X1, f10->X2);
    EXPECT_EQ(f10->Y1, f11->Y1);
    const TSourceElement* number = texts(u"10."_s).value(0);
    ASSERT_NE(number, nullptr);
    // The number ends above the value and starts within 10 units, 1 mm, of the left edge of the
    // box.
    EXPECT_LT(number->Y2, f10->Y1);
    EXPECT_LE(number->X1, boxOf(f10)->X1 + 10);
    // The column head and the row's caption describe the position.
    const QString hints = m_doc->Fields().FindByFullSymbol(u"10"_s)->HintLines().join(u'|');
    EXPECT_TRUE(hints.contains(u"Przychody"_s)) << hints.toStdString();
    EXPECT_TRUE(hints.contains(u"1. Praca"_s)) << hints.toStdString();
    // The form has no position in row 2, column b: a dark cell, no field.
    const TSourceElement* f12 = element(u"12"_s);
    ASSERT_NE(f12, nullptr);
    // Position 12 stands in the same row, so its top and bottom give the height to look at. The
    // rectangle has to end left of position 12 and start no more than 20 units left of position
    // 10, which keeps the search to column b and leaves out the caption column.
    bool shaded = false;
    for (const TSourceElement* e : m_doc->Elements())
        shaded = shaded
            || (e->Kind() == TSourceKind::Rectangle && e->FillType == 0 && e->FillColor == color(FormGen::kShadeRgb)
                && e->Y1 <= f12->Y1 && e->Y2 >= f12->Y2 && e->X2 < f12->X1 && e->X1 > f10->X1 - 20);
    EXPECT_TRUE(shaded);
}

TEST_F(PaperLook, OfficeFieldsAreShadedAndReadOnly)
{
    const TSourceElement* f1 = element(u"1"_s);
    ASSERT_NE(f1, nullptr);
    const TSourceElement* box = boxOf(f1);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->FillType, 0);
    EXPECT_EQ(box->FillColor, color(FormGen::kShadeRgb));
    EXPECT_TRUE(m_doc->Fields().FindByFullSymbol(u"1"_s)->ReadOnly());
    // A box a person fills in is white on the grey ground of the form.
    EXPECT_EQ(boxOf(element(u"3"_s))->FillColor, color(FormGen::kWhiteRgb));
}

TEST_F(PaperLook, WholeZlotyAmountsEndInAZlotyCellWithAMargin)
{
    const TSourceElement* whole = element(u"2"_s);
    const TSourceElement* grosze = element(u"3"_s);
    ASSERT_TRUE(whole && grosze);
    const QList<const TSourceElement*> zl = texts(u"zł"_s);
    // Positions 2, 11, 12 and 13 are whole zloty; 3 and 10 keep grosze.
    EXPECT_EQ(zl.size(), 4);
    // Looks for a "zł" text to the right of the value but still inside its box and at about the
    // same height. This tells a cell beside the value from one that belongs to another position;
    // cend() means that there is none.
    const auto cellOf = [&](const TSourceElement* F) {
        return std::find_if(zl.cbegin(), zl.cend(), [&](const TSourceElement* t) {
            return t->X1 > F->X2 && t->X2 <= boxOf(F)->X2 && t->Y2 <= F->Y2 + 10 && t->Y2 >= F->Y1;
        });
    };
    EXPECT_NE(cellOf(whole), zl.cend());
    EXPECT_EQ(cellOf(grosze), zl.cend());
    // The value keeps the margin grosze amounts keep instead of running 1.4 mm to the right.
    EXPECT_EQ(whole->IndentRight, grosze->IndentRight);
    EXPECT_GE(whole->IndentRight, 0);
}

TEST_F(PaperLook, HelpersAndJoinedValuesPrintNoBoxesOfTheirOwn)
{
    const TSourceElement* nip = element(u"20"_s);
    const TSourceElement* name = element(u"220"_s);
    ASSERT_TRUE(nip && name);
    // One box holds both values; only the first carries a number.
    const TSourceElement* box = boxOf(name);
    ASSERT_NE(box, nullptr);
    // boxOf takes the narrowest frame, so a box drawn for 220 alone would be found first and would
    // start right of position 20. Reaching back to the start of 20 shows that the frame is the
    // shared one.
    EXPECT_LE(box->X1, nip->X1);
    EXPECT_TRUE(texts(u"220."_s).isEmpty());
    EXPECT_TRUE(texts(u"221."_s).isEmpty());
    EXPECT_GE(boxOf(element(u"221"_s))->X1, box->X1);
    // The middle cell of this table row is empty, and the position after it must still get its
    // place on the page.
    EXPECT_NE(element(u"13"_s), nullptr);
    EXPECT_EQ(texts(u"20."_s).size(), 1);
    EXPECT_FALSE(m_doc->Fields().FindByFullSymbol(u"220"_s)->ReadOnly());
    // A helper the program keeps is hidden: no box, no number, no caption.
    TFormulField* helper = m_doc->Fields().FindByFullSymbol(u"404"_s);
    ASSERT_NE(helper, nullptr);
    EXPECT_TRUE(helper->Hidden());
    EXPECT_TRUE(texts(u"404."_s).isEmpty());
}

TEST_F(PaperLook, SectionLettersStandInTheirOwnColumnAndPagesCarryTheirFoot)
{
    // The source has "A. DANE ZEZNANIA" as one text. The generator splits it, so letter and title
    // are found as two separate elements on either side of kContentLeft.
    const TSourceElement* letter = texts(u"A."_s).value(0);
    const TSourceElement* title = texts(u"DANE ZEZNANIA"_s).value(0);
    ASSERT_TRUE(letter && title);
    EXPECT_LT(letter->X2, FormGen::kContentLeft);
    EXPECT_GT(title->X1, FormGen::kContentLeft);
    EXPECT_EQ(texts(u"B.1."_s).size(), 1);
    // Rows start beside the letter column.
    EXPECT_GT(element(u"1"_s)->X1, FormGen::kContentLeft);
    for (int page = 1; page <= 2; ++page) {
        const QList<const TSourceElement*> name = texts(u"NOWY(1)"_s);
        // The page count is part of the text, "1/2" and "2/2", so it can only be right once the
        // number of pages in the whole form is known.
        const QList<const TSourceElement*> number = texts(u"%1/2"_s.arg(page));
        ASSERT_EQ(number.size(), 1) << page;
        EXPECT_EQ(number.first()->Page, page);
        EXPECT_GE(number.first()->Y1, FormGen::kContentBottom);
        EXPECT_TRUE(std::any_of(name.cbegin(), name.cend(), [&](const TSourceElement* e) { return e->Page == page; }));
    }
}

TEST_F(PaperLook, RowsGrowToTheFootOfTheirSheet)
{
    // The first sheet's rows share what is left; the second has no row to grow.
    const QStringList empty = EmptySheetBottoms(*m_doc);
    ASSERT_EQ(empty.size(), 1) << empty.join(u'|').toStdString();
    EXPECT_TRUE(empty.first().startsWith(u"strona 2"_s));
    // The last thing on the first sheet ends at its foot.
    int lowest = 0;
    for (const TSourceElement* e : m_doc->Elements())
        if (e->Page == 1 && e->Kind() == TSourceKind::Rectangle && e->LineWidth > 0)
            lowest = std::max(lowest, e->Y2);
    // The lowest framed box has to end no more than 120 units, 12 mm, above the foot of the
    // content area.
    EXPECT_GT(lowest, FormGen::kContentBottom - 120);
    EXPECT_EQ(PageProblems(*m_doc).join(u'|').toStdString(), "");
}

TEST_F(FormGenFixture, PagesPaintWithoutProblems)
{
    // The problems are joined into one string, so a failure prints them all and an empty string
    // means that there are none.
    EXPECT_EQ(PageProblems(*m_doc).join(u'|').toStdString(), "");
}

TEST(FormGen, RefusesFaultyTablesJoinsFootersAndCaptions)
{
    const QString head = u"form | X_1 | Tytuł | X\n"_s;
    // Three columns of 10 make 30, more than the 24 of the grid. A joined field needs a field
    // directly before it: the start of a row does not count and neither does a gap. Table cells
    // know fewer options than fields and do not take join.
    const RefusalCase cases[] = {
        {u"page\ncells | A | 1 | 2"_s, 3, u"wymaga tabeli"_s},
        {u"page\ntable | 10:A | 10:B | 10:C"_s, 3, u"szersza"_s},
        {u"page\ntable | 24:A | h=1"_s, 3, u"dwóch kolumn"_s},
        {u"page\ntable | 12:A | 12:B\ncells | A"_s, 4, u"2 części"_s},
        {u"page\ntable | 12:A | 12:B\ncells | A | 1 money"_s, 4, u"nieznana opcja"_s},
        {u"page\ntable | 12:A | 12:B\ncells | A | 1 join"_s, 4, u"nieznana opcja"_s},
        {u"page\nrow\nfield | 2 | text | 4 | B | join"_s, 4, u"tuż przed nim"_s},
        {u"page\nrow\ngap | 2\nfield | 2 | text | 4 | B | join"_s, 5, u"tuż przed nim"_s},
        {u"footer | A\nfooter | B\npage"_s, 3, u"drugi element"_s},
        {u"page\nfooter | A"_s, 3, u"przed pierwszą stroną"_s},
        {u"page\nhidden | 7 | text | office"_s, 3, u"ukrytych"_s},
        {u"page\nrow\nfield | 1 | text | 1 | Podstawa obliczenia podatku po zaokrągleniu do pełnych złotych"_s, 4,
         u"nie mieści się"_s},
    };
    ExpectRefusedNamingTheLine(head, cases);
}

}

namespace {

// The paper layout: rows as tall as written, a finer grid across, one rule between neighbours.
const QString kPaperRows = uR"(form | PAP_1 | Papier | PAP(1)
layout | paper
grid | 96
page
heading | PIT-99 | (1) | ZEZNANIE O [[201/1:WYSOKOŚCI DOCHODU]] W ROKU PODATKOWYM
row | mm=8
field | 1 | text | 48 | Nazwisko
field | 2 | text | 48 | Imię
row
field | 3 | amount | 96 | Kwota | dec=0 round=1
table | 12:Źródło | 12:a | 12:b | 12:c | 12:d | 12:e | 12:f | 12:g | h=1
cells | 1. Praca | 10 | 11 | 12 | 13 | 14 | 15 | 16 | mm=8
)"_s;

// The source name is fixed, so Source has to declare the form PAP_1. Form is optional, for tests
// that also read the definition lines.
std::unique_ptr<TFormulData> paperDoc(const QString& Source, FormGen::TGeneratedForm* Form = nullptr)
{
    const FormGen::TGeneratedForm form = FormGen::GenerateDefinition(Source, u"PAP_1.form"_s);
    if (Form)
        *Form = form;
    return parsed(form);
}

const TSourceElement* fieldElement(const TFormulData& Doc, const QString& Symbol)
{
    const TFormulField* f = Doc.Fields().FindByFullSymbol(Symbol);
    return f ? f->SourceElement() : nullptr;
}

// The filled box around a point, the smallest one that is not the ground.
const TSourceElement* boxAround(const TFormulData& Doc, const TSourceElement* Field)
{
    // Works from the centre of the field and takes the lowest filled rectangle around it, leaving
    // out the ground by its colour. Pages are not compared, so it is meant for forms of one page.
    const TSourceElement* best = nullptr;
    const int x = (Field->X1 + Field->X2) / 2;
    const int y = (Field->Y1 + Field->Y2) / 2;
    for (const TSourceElement* e : Doc.Elements())
        if (e->Kind() == TSourceKind::Rectangle && e->FillType == 0 && e->X1 <= x && e->X2 >= x && e->Y1 <= y
            && e->Y2 >= y && e->FillColor != TColor(FormGen::kBackgroundRgb)
            && (!best || e->Y2 - e->Y1 < best->Y2 - best->Y1))
            best = e;
    return best;
}

TEST(FormGenPaper, RowsKeepTheirOwnHeightsAndNeighboursShareOneRule)
{
    const auto doc = paperDoc(kPaperRows);
    ASSERT_NE(fieldElement(*doc, u"1"_s), nullptr);
    const TSourceElement* one = boxAround(*doc, fieldElement(*doc, u"1"_s));
    const TSourceElement* two = boxAround(*doc, fieldElement(*doc, u"2"_s));
    const TSourceElement* three = boxAround(*doc, fieldElement(*doc, u"3"_s));
    ASSERT_TRUE(one && two && three);
    // 8 mm as written, not grown to the foot of the sheet.
    EXPECT_EQ(one->Y2 - one->Y1, 80);
    EXPECT_EQ(three->Y2 - three->Y1, 80);
    // The right edge of one box is the left edge of the next, and rows meet on one line.
    EXPECT_EQ(one->X2, two->X1);
    EXPECT_EQ(one->Y2, three->Y1);
    EXPECT_NEAR(FormGen::MedianValueBoxHeightMm(*doc), 8.0, 0.2);
    // The sheet keeps its space free below, as the paper does.
    EXPECT_EQ(EmptySheetBottoms(*doc).size(), 1);
    EXPECT_EQ(PageProblems(*doc).join(u'|').toStdString(), "");
}

TEST(FormGenPaper, FinerGridHoldsACaptionAndSevenAmountColumns)
{
    const auto doc = paperDoc(kPaperRows);
    // Carries the right edge of the previous value, so each value has to start beyond the one
    // before it. After the loop it holds the edge of the last column, which must stay inside the
    // right margin.
    int lastRight = 0;
    for (int n = 10; n <= 16; ++n) {
        const TSourceElement* f = fieldElement(*doc, QString::number(n));
        ASSERT_NE(f, nullptr) << n;
        EXPECT_GT(f->X1, lastRight) << n;
        lastRight = f->X2;
    }
    EXPECT_LE(lastRight, FormGen::kSheetWidth - FormGen::kMargin);
    // In the old grid the same row is too wide.
    QString narrow = kPaperRows;
    // The caption and seven amounts take 8 x 12 = 96 columns, which fills the finer grid. With the
    // grid line removed the row has only 24.
    narrow.replace(u"grid | 96\n"_s, QString());
    EXPECT_THROW(FormGen::GenerateDefinition(narrow, u"PAP_1.form"_s), EQORError);
}

// Amounts with grosze show the paper's cells: a rule before the last two digits, "zł" and "gr" over them.
TEST(FormGenPaper, AmountsWithGroszeHaveZlotyAndGroszeCells)
{
    const auto doc = paperDoc(kPaperRows);
    const TSourceElement* f = fieldElement(*doc, u"10"_s);
    ASSERT_NE(f, nullptr);
    // Searches for a vertical line strictly inside the field that is at least as tall as the
    // value, so the box edges and short marks are passed over.
    const TSourceElement* rule = nullptr;
    for (const TSourceElement* e : doc->Elements())
        if (e->Kind() == TSourceKind::Line && e->Page == f->Page && e->X1 == e->X2 && e->X1 > f->X1 && e->X1 < f->X2
            && e->Y1 <= f->Y1 && e->Y2 >= f->Y2)
            rule = e;
    ASSERT_NE(rule, nullptr);
    // Two digits of the value's height fit right of the rule, and no more than three.
    const int digit = (f->Y2 - f->Y1) * 556 / 1149;
    EXPECT_GE(f->X2 - rule->X1, 2 * digit);
    EXPECT_LE(f->X2 - rule->X1, 3 * digit + 20);
    int labels = 0;
    // Both captions have to end above the value and start within 40 units, 4 mm, of the rule, so
    // that labels of the neighbouring columns are not counted.
    for (const TSourceElement* e : doc->Elements())
        if (e->Kind() == TSourceKind::Text && (e->Caption == u"zł"_s || e->Caption == u"gr"_s) && e->Y2 < f->Y1
            && std::abs(e->X1 - rule->X1) < 40)
            ++labels;
    EXPECT_EQ(labels, 2);
    // The old layout keeps its plain amount boxes.
    QString old = kPaperRows;
    // Only the layout line is dropped and the grid stays at 96, since the table would not fit
    // without it.
    old.replace(u"layout | paper\n"_s, QString());
    const auto plain = paperDoc(old);
    for (const TSourceElement* e : plain->Elements())
        EXPECT_FALSE(e->Kind() == TSourceKind::Text && e->Caption == u"gr"_s);
}

TEST(FormGenPaper, HeadingPrintsTheSymbolLargeAtTheTopLeftAndStrikesOutWords)
{
    FormGen::TGeneratedForm form;
    const auto doc = paperDoc(kPaperRows, &form);
    const TSourceElement* symbol = nullptr;
    const TSourceElement* heading = nullptr;
    for (const TSourceElement* e : doc->Elements()) {
        if (e->Kind() == TSourceKind::Text && e->Caption == u"PIT-99"_s)
            symbol = e;
        // The struck words are printed inside the longer heading, without their [[ ]] marks, so
        // the caption is searched for a part and not compared as a whole.
        if (e->Kind() == TSourceKind::Text && e->Caption.contains(u"WYSOKOŚCI DOCHODU"_s))
            heading = e;
    }
    ASSERT_TRUE(symbol && heading);
    EXPECT_LT(symbol->X1, FormGen::kContentLeft);
    EXPECT_GT(symbol->Y2 - symbol->Y1, 2 * (heading->Y2 - heading->Y1));
    EXPECT_GT(heading->X1, symbol->X2);
    // The strike-out is a switch of its own, no square, lying flat over its words.
    const QStringList& lines = form.Lines;
    const qsizetype at = lines.indexOf(u"NRP=201"_s);
    ASSERT_GE(at, 0);
    // Looks only at the six lines that start with the position number, so a TYP line of some other
    // field further on does not count.
    EXPECT_TRUE(lines.mid(at, 6).contains(u"TYP=5"_s));
    const TSourceElement* strike = nullptr;
    for (const TSourceElement* e : doc->Elements())
        if (e->Kind() == TSourceKind::CheckBox && e->Symbol == u"201"_s)
            strike = e;
    ASSERT_NE(strike, nullptr);
    EXPECT_FALSE(strike->Exclusive);
    EXPECT_GE(strike->X1, heading->X1);
    EXPECT_LE(strike->X2, heading->X2);
    // More than ten times as wide as high, and on all four sides inside the heading: a bar across
    // the words and not a box to tick.
    EXPECT_GT(strike->X2 - strike->X1, 10 * (strike->Y2 - strike->Y1));
    EXPECT_GT(strike->Y1, heading->Y1);
    EXPECT_LT(strike->Y2, heading->Y2);
}

// Blocks shared by forms, read from their folder by name, numbered by their parameters.
class FormGenBlocks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        write(u"adres"_s, u"# the address\nrow\nfield | ${b+1} | text | 12 | ${miasto}\nfield | ${b+2} | text | 12 | Ulica\n"_s);
        // A block that includes another and passes its own b on, which checks that parameters go
        // through more than one level.
        write(u"dwa"_s, u"include | adres | b=${b} | miasto=Gmina\n"_s);
    }
    void write(const QString& Name, const QString& Text)
    {
        // The file is closed when the function returns, so the text is on disk before the
        // generator reads the block.
        QFile f(m_dir.filePath(Name + u".block"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Text.toUtf8());
    }
    // Gives one string for both outcomes: "number:caption" for the fields, separated by spaces, or
    // the text of the error. Both tests can then simply look for words in it.
    QString generate(const QString& Body)
    {
        const QString source = u"form | X_1 | T | X\npage\n"_s + Body;
        try {
            // The third argument is the folder in which the generator looks for blocks.
            const auto doc = parsed(FormGen::GenerateDefinition(source, u"X_1.form"_s, m_dir.path()));
            QStringList names;
            for (int i = 0; i < doc->Fields().Count(); ++i)
                names << doc->Fields()[i]->GetFullSymbol() + u':' + doc->Fields()[i]->SourceElement()->Caption;
            return names.join(u' ');
        } catch (const EQORError& e) {
            return e.text();
        }
    }
    QTemporaryDir m_dir;
};

TEST_F(FormGenBlocks, IncludeNumbersTheBlocksPositionsByItsParameters)
{
    // The direct include gives 0 + 1 and 0 + 2. The one through dwa passes 100 on and gives 101
    // and 102, so the same block stands twice on the form without repeated numbers.
    const QString out = generate(u"include | adres | b=0 | miasto=Miejscowość\ninclude | dwa | b=100\n"_s);
    EXPECT_TRUE(out.contains(u"1:"_s)) << out.toStdString();
    EXPECT_TRUE(out.contains(u"2:"_s)) << out.toStdString();
    EXPECT_TRUE(out.contains(u"101:"_s)) << out.toStdString();
    EXPECT_TRUE(out.contains(u"102:"_s)) << out.toStdString();
}

TEST_F(FormGenBlocks, RefusesFaultyIncludesNamingTheLineAndTheBlock)
{
    const struct {
        QString Body, Words;
    } cases[] = {
        {u"include | adres | b=0"_s, u"X_1.form:3: blok adres, wiersz 3: brak parametru \"miasto\""_s},
        {u"include | adres | b=0 | miasto=A | ulica=B"_s, u"X_1.form:3: blok nie używa parametru \"ulica\""_s},
        {u"include | adres | b=x | miasto=A"_s, u"nie jest liczbą"_s},
        {u"include | brak | b=0"_s, u"nie można odczytać bloku \"brak\""_s},
        {u"include | ../adres | b=0"_s, u"niewłaściwa nazwa bloku"_s},
        {u"include | adres | b=0 | miasto=A\ninclude | adres | b=0 | miasto=A"_s, u"powtórzony numer"_s},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(generate(c.Body).contains(c.Words)) << c.Body.toStdString() << " -> " << generate(c.Body).toStdString();
}

// Bank slips: character cells a sign each, in the layouts of the paper sheets.
const QString kSlips = uR"(form | X_1 | T | X
layout | paper
page
slips | 2x2
slip | POLECENIE PRZELEWU | ODCINEK 1
sline | Nazwa odbiorcy | 1 text 27
sline | W/P ; ; Waluta ; Kwota | 4 switch 6 1:W,2:P excl | gap 3 | print PLN | 5 amount 15
sline | Data ; Uwagi | 14 date 10 | 15 text 10 plain
sstub | Nazwa (1) | 21 text ro
slip | POLECENIE PRZELEWU | ODCINEK 2
sline | Nazwa odbiorcy | 101 text 27 ro
slip | POLECENIE PRZELEWU | ODCINEK 3
sline | Nazwa odbiorcy | 201 text 27 ro
)"_s;

TEST(FormGenSlips, SlipsStandInTheirLayoutWithACellPerSign)
{
    // The amount line fills a slip line exactly: switch 6 + gap 3 + print 3 + amount 15 = 27
    // cells.
    const auto doc = parsed(FormGen::GenerateDefinition(kSlips, u"X_1.form"_s));
    const TSourceElement* one = fieldElement(*doc, u"1"_s);
    const TSourceElement* two = fieldElement(*doc, u"101"_s);
    const TSourceElement* three = fieldElement(*doc, u"201"_s);
    ASSERT_TRUE(one && two && three);
    EXPECT_EQ(one->MaxChars, 27);
    EXPECT_TRUE(one->HasEvenSpacing());
    EXPECT_EQ(fieldElement(*doc, u"14"_s)->MaxChars, 10);
    EXPECT_EQ(fieldElement(*doc, u"5"_s)->MaxChars, 15);
    // A plain box and the stub's boxes have no cells.
    EXPECT_FALSE(fieldElement(*doc, u"15"_s)->HasEvenSpacing());
    EXPECT_FALSE(fieldElement(*doc, u"21"_s)->HasEvenSpacing());
    EXPECT_LT(fieldElement(*doc, u"21"_s)->X2, one->X1);
    // Two columns of two: the second beside the first, the third below it.
    EXPECT_GT(two->X1, one->X2);
    EXPECT_NEAR(two->Y1, one->Y1, 1);
    EXPECT_LT(three->X2, two->X1);
    // The third slip starts in the lower half of the sheet, with 200 units, 2 cm, allowed for what
    // stands above its first value.
    EXPECT_GT(three->Y1, FormGen::kSheetHeight / 2 - 200);
    const TFormulField* w = doc->Fields().FindByFullSymbol(u"4/1"_s);
    ASSERT_NE(w, nullptr);
    // The currency stands printed, a sign a cell, in the three cells before the amount.
    const TSourceElement* amount = fieldElement(*doc, u"5"_s);
    const double cell = double(amount->X2 - amount->X1) / 15;
    // The signs are taken from right to left, starting at the left edge of the amount. N is
    // expected half a cell to the left of it, L one and a half and P two and a half.
    int left = amount->X1;
    for (const QString& sign : {u"N"_s, u"L"_s, u"P"_s}) {
        // Takes the rightmost matching text that lies below the first line and ends before the
        // amount, so the same letter printed further left is not picked.
        const TSourceElement* printed = nullptr;
        for (const TSourceElement* e : doc->Elements())
            if (e->Kind() == TSourceKind::Text && e->Caption == sign && e->Page == one->Page && e->Y1 > one->Y2 &&
                e->Y1 < amount->Y2 && e->X2 < amount->X1 + 2 && (!printed || e->X1 > printed->X1))
                printed = e;
        ASSERT_NE(printed, nullptr) << sign.toStdString();
        // The middle of the sign may be off by a quarter of a cell. That also takes up what
        // int(cell) cuts off at each step, which is less than one unit.
        EXPECT_NEAR((printed->X1 + printed->X2) / 2.0, left - cell / 2, cell / 4) << sign.toStdString();
        left -= int(cell);
    }
    EXPECT_EQ(PageProblems(*doc).join(u'|').toStdString(), "");
}

TEST(FormGenSlips, RefusesFaultySlips)
{
    const QString head = u"form | X_1 | Tytuł | X\npage\n"_s;
    const RefusalCase cases[] = {
        {u"slip | A"_s, 3, u"wymaga układu odcinków"_s},
        {u"slips | 3x5"_s, 3, u"układ odcinków"_s},
        {u"slips | 1x1\nsline | A | 1 text 27"_s, 4, u"wymaga odcinka"_s},
        {u"slips | 1x1\nslip | A\nslip | B"_s, 5, u"więcej odcinków"_s},
        {u"slips | 1x1\nslip | A\nsline | A | 1 text 20 | 2 text 10"_s, 5, u"szerszy niż 27"_s},
        {u"slips | 1x1\nslip | A\nsline | A | 1 text 20 max=10"_s, 5, u"liczbie kratek"_s},
        {u"slips | 1x1\nslip | A\nsstub | A | 1 text | 2 text"_s, 5, u"jedno pole"_s},
        {u"slips | 1x1\nslip | A\nsline | A | 4 switch 6"_s, 5, u"switch"_s},
        {u"slips | 1x1\nslip | A\nsline | A | 1 text 25 | print PLN"_s, 5, u"szerszy niż 27"_s},
        {u"layout | paper"_s, 3, u"przed pierwszą stroną"_s},
        {u"row | h=1 mm=8"_s, 3, u"wykluczają się"_s},
        {u"row | mm=2"_s, 3, u"od 3 do"_s},
        {u"title | [[7/1:słowa]] i [[oraz]]"_s, 3, u"niewłaściwe skreślenie"_s},
    };
    ExpectRefusedNamingTheLine(head, cases);
    // Rows that keep their height: a caption left no room above its value is refused.
    const RefusalCase paper[] = {
        {u"row\nfield | 1 | text | 8 | NIP | max=13 comb\nfield | 2 | text | 8 | Nazwisko | join"_s, 5,
         u"nie mieści się nad wartością"_s},
    };
    ExpectRefusedNamingTheLine(u"form | X_1 | Tytuł | X\nlayout | paper\npage\n"_s, paper);
}

}
