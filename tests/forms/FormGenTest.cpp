#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

#include "FormGen.h"
#include "LayoutChecks.h"
#include "formengine/UAliases.h"
#include "formengine/UErrorList.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UFormulFieldList.h"
#include "formengine/USourceElements.h"
#include "foundation/TStringList.h"
#include "platform/QORError.h"
#include "shell/UFormulWindowController.h"

using namespace Qt::StringLiterals;

namespace {

QString readUtf8(const QString& FileName)
{
    QFile f(FileName);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QByteArray readBytes(const QString& FileName)
{
    QFile f(FileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString kFixture = QStringLiteral(ZEFO_FIXTURES "/forms/PROBA_1.form");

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
    env.insert(u"ASAN_OPTIONS"_s, u"detect_leaks=0"_s);
    gen.setProcessEnvironment(env);
    gen.start(QStringLiteral(ZEFO_FORMGEN_BINARY), Args);
    if (!gen.waitForFinished(60000))
        return -1;
    if (Errors)
        *Errors = QString::fromUtf8(gen.readAllStandardError());
    return gen.exitStatus() == QProcess::NormalExit ? gen.exitCode() : -1;
}

class FormGenFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString source = readUtf8(kFixture);
        ASSERT_FALSE(source.isEmpty());
        m_form = FormGen::GenerateDefinition(source, kFixture);
        m_doc = parsed(m_form);
    }
    TFormulField* field(const QString& FullSymbol) const { return m_doc->Fields().FindByFullSymbol(FullSymbol); }

    FormGen::TGeneratedForm m_form;
    std::unique_ptr<TFormulData> m_doc;
};

// What the engine makes of each field of the source: kind, decimals, rounding and access.
TEST_F(FormGenFixture, FieldsComeOutWithTheirKindsAndRounding)
{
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
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Kind(), c.Kind);
        if (c.Kind == 1 || c.Kind == 2) {
            EXPECT_EQ(f->Decimals(), c.Decimals);
        }
        EXPECT_DOUBLE_EQ(f->RoundUnit(), c.Round);
        EXPECT_EQ(f->ReadOnly(), c.ReadOnly);
        EXPECT_EQ(f->Hidden(), c.Hidden);
    }
    EXPECT_EQ(field(u"3"_s), nullptr);
    EXPECT_EQ(field(u"3/1"_s)->SubSymbol(), u"1"_s);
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
    EXPECT_EQ(e->CellMask, QString(u"\x01\x01\x01 \x01\x01\x01 \x01\x01 \x01\x01"_s));
    // Twelve separators between thirteen character cells, all inside the field.
    int separators = 0;
    for (const TSourceElement* s : m_doc->Elements())
        if (s->Kind() == TSourceKind::Line && s->Page == 1 && s->Y1 == e->Y1 + 1 && s->Y2 == e->Y2
            && s->X1 > e->X1 && s->X1 < e->X2)
            ++separators;
    EXPECT_EQ(separators, 12);
    EXPECT_EQ(field(u"12"_s)->SourceElement()->MaxLines, 2);
}

TEST_F(FormGenFixture, SwitchesJoinTheirGroups)
{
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
    TAliases aliases;
    aliases.Assign(m_doc->Aliases());
    EXPECT_EQ(aliases.GetAliasTarget(u"ZAL_A"_s), u"ZAL_1"_s);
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
    const auto form = FormGen::GenerateDefinition(
        u"form | X_1 | Tytuł | X\nhelp | x.htm | topics=poz\npage\nrow\nfield | 3 | text | 4 | A\n"
        u"switch | 6 | 8 | B | 1:a ; 2:b\nhidden | 1005 | integer\n"_s,
        u"X_1.form"_s);
    const qsizetype at = form.Lines.indexOf(u"NPL=x.htm"_s);
    ASSERT_GE(at, 0);
    EXPECT_EQ(form.Lines.mid(at + 1, 2), (QStringList{u"3=poz3"_s, u"6=poz6"_s}));
    EXPECT_FALSE(form.Lines.contains(u"1005=poz1005"_s));   // hidden fields have no place on the page
    auto doc = parsed(form);
    EXPECT_EQ(doc->Fields().FindByFullSymbol(u"3"_s)->HelpTopic(), u"poz3"_s);
    EXPECT_EQ(doc->Fields().FindByFullSymbol(u"6/2"_s)->HelpTopic(), u"poz6"_s);
}

TEST(FormGen, TwoLinkNamesFormOneSymbolList)
{
    const auto doc = oneRow(u"field | 1 | text | 8 | A | id=imie1,nazwisko\nfield | 2 | text | 8 | B | id=imie1"_s);
    TFormulField* both = doc->Fields().FindByFullSymbol(u"1"_s);
    TFormulField* one = doc->Fields().FindByFullSymbol(u"2"_s);
    ASSERT_TRUE(both && one);
    TStringList names;
    names.SetCommaText(both->SymbolList());
    ASSERT_EQ(names.Count(), 2);
    EXPECT_EQ(names.Strings(0), u"imie1"_s);
    EXPECT_EQ(names.Strings(1), u"nazwisko"_s);
    EXPECT_EQ(one->SymbolList(), u"imie1"_s);
}

TEST(FormGen, PartialDatesShowOnlyTheirParts)
{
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
        f->ClearValue();
        f->SetStoredValueText(stored);
        EXPECT_EQ(f->GetQDate(), c.Stored);
        EXPECT_EQ(f->GetValueText(), QString::fromUtf16(c.Shown));
    }
}

TEST(FormGen, PositionNumberCanBeLeftOffThePage)
{
    const FormGen::TGeneratedForm form = FormGen::GenerateDefinition(
        u"form | X_1 | Tytuł | X\npage\nrow\nfield | 404 | text | 8 | Telefon | nonum\nfield | 405 | text | 8 | Faks"_s,
        u"X_1.form"_s);
    EXPECT_FALSE(form.Lines.contains(u"NAPIS=404."_s));
    EXPECT_TRUE(form.Lines.contains(u"NAPIS=405."_s));
    // Messages still name the position.
    const auto doc = parsed(form);
    EXPECT_EQ(doc->Fields().FindByFullSymbol(u"404"_s)->NumberText(), u"404"_s);
    EXPECT_TRUE(doc->Fields().FindByFullSymbol(u"404"_s)->HintLines().join(u' ').contains(u"Telefon"_s));
}

TEST(FormGen, RefusesFaultySourcesNamingTheLine)
{
    const QString head = u"form | X_1 | Tytuł | X\npage\n"_s;
    struct Case {
        QString Body;
        int Line;
        QString Words;
    };
    const Case cases[] = {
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Body.toStdString());
        try {
            FormGen::GenerateDefinition(head + c.Body, u"X_1.form"_s);
            ADD_FAILURE() << "accepted";
        } catch (const EQORError& e) {
            EXPECT_TRUE(e.text().startsWith(u"X_1.form:%1: "_s.arg(c.Line))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(c.Words)) << e.text().toStdString();
        }
    }
}

TEST(FormGen, RefusesSourcesWithoutFormOrPageOrWithAnotherName)
{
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
    for (const QString& out : {a, b}) {
        QString errors;
        ASSERT_EQ(runFormgen({u"--date"_s, u"2007-12-01"_s, u"--out"_s, out, kFixture}, &errors), 0)
            << errors.toStdString();
    }
    const QByteArray bytes = readBytes(a);
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_EQ(bytes, readBytes(b));
    // The definition text is not kept readable in the container.
    EXPECT_FALSE(bytes.contains("[POLE]"));

    TFormulWindowController controller;
    TFormulData* doc = controller.LoadDefinition(a, nullptr, false, false, false);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->Errors().Count(), 0);
    EXPECT_EQ(doc->FormSymbol(), u"PROBA_1"_s);
    EXPECT_EQ(doc->GetVariable(u"ProjectId"_s).toString(), u"PROBA_1"_s);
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
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("form | ZLY_1 | Z\xc5\x82y | ZLY\npage\nrow\nfield | 1 | text | 25 | Za szerokie\n");
    }
    QFile stale(out);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    QString errors;
    EXPECT_EQ(runFormgen({u"--date"_s, u"2007-12-01"_s, u"--out"_s, out, source}, &errors), 1);
    EXPECT_TRUE(errors.contains(u"ZLY_1.form:4: "_s)) << errors.toStdString();
    EXPECT_FALSE(QFile::exists(out));
}

}
