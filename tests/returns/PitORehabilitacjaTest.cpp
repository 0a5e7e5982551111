// The rehabilitation deductions of PIT/O (17 taxpayer, 18 spouse) are what their items
// deduct, by the panel's rules, however the set comes in: typed into the panel, read by the
// batch with or without -CALC=, read into the window (-DTX=, Otwórz) or imported from the
// clipboard. A 17 or 18 given otherwise beside its items is named; one given without items
// stands as given.
#include "BatchRun.h"
#include "ReturnsSandbox.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include "docwindow/UDataExchange.h"
#include "docwindow/UDataFile.h"
#include "formengine/UDataText.h"
#include "formengine/UErrorList.h"
#include "formview/FormulField_Frame.h"
#include "returns/RehabilitacyjneField_Frame.h"

using namespace Qt::StringLiterals;

namespace {

const auto block = batchrun::dataBlock;
const auto runSet = batchrun::runLines;

// The taxpayer's identification and address, as a complete return gives them.
const QStringList kPerson{u"1=1234563218"_s, u"6=01"_s, u"8=01"_s, u"9=\"NOWAK\""_s, u"10=\"PIOTR\""_s,
                          u"7=\"URZĄD SKARBOWY WARSZAWA-ŚRÓDMIEŚCIE\""_s, u"11=02-02-1961"_s, u"12=61020210109"_s,
                          u"13=MAZOWIECKIE"_s, u"14=WARSZAWA"_s, u"15=WARSZAWA"_s, u"17=10"_s, u"19=WARSZAWA"_s,
                          u"20=00-950"_s, u"21=WARSZAWA"_s};

// Piotr Nowak, alone (box 1), one employer:
//   37 = 58 200,00 - 1 302,00 = 56 898,00 = 60; 91 = 56 898,00 - 7 898,80 = 48 999,20
//   health contribution 104 = 3 897,10
QStringList pit37(const QString& Id)
{
    return block(u"PIT37_12"_s, Id, {},
                 kPerson + QStringList{u"35=58200.00"_s, u"436=1302.00"_s, u"299=7898.80"_s, u"314=3897.10"_s,
                                       u"39=6000"_s});
}

// Anna Lis, alone (box 1), one employer, as a PIT-36:
//   43 = 48 000,00 - 1 302,00 = 46 698,00; 137 = 46 698,00 - 6 278,00 = 40 420,00
//   health contribution 170 = 1 292,30
QStringList pit36(const QString& Id)
{
    QStringList person = kPerson;
    person.replaceInStrings(u"NOWAK"_s, u"LIS"_s).replaceInStrings(u"PIOTR"_s, u"ANNA"_s);
    return block(u"PIT36_12"_s, Id, {},
                 person + QStringList{u"541=48000.00"_s, u"442=1302.00"_s, u"335=6278.00"_s, u"370=1292.30"_s,
                                      u"45=5000"_s});
}

QStringList pitO(const QString& Id, const QString& Main, const QStringList& Data, const QString& Alias = u"PITO_Z1"_s)
{
    return block(u"PITO_15"_s, Id, {u"MDID1="_s + Main, u"ALIAS="_s + Alias}, Data);
}

// The PIT-37 taxpayer's items, by the panel's rules (monthly limit 100 zł, a limited item at
// most 2 280 zł):
//   medicines: January 650,50 -> 550,50; March 300,00 -> 200,00; May 95,00 -> 0,00;
//     July 1 090,00 -> 990,00; October 400,00 -> 300,00; the months 2 040,50
//     (spent 2 535,50: 495,00 more, five months at most 100,00 each)
//   without limit 3 500,00; guide dog 2 502,00 -> 2 280,00 (222,00 above the limit);
//   car 1 500,00 -> 1 500,00
//   17 = 2 040,50 + 3 500,00 + 2 280,00 + 1 500,00 = 9 320,50
const QStringList kItems37{u"840=650.50"_s, u"842=300.00"_s, u"844=95.00"_s, u"846=1090.00"_s, u"849=400.00"_s,
                           u"852=3500.00"_s, u"853=2502.00"_s, u"854=1500.00"_s};
// Internet 21a = 510,00 -> 21 = 510,00 (below 760 zł).
const QStringList kInternet37{u"221=510.00"_s};

// The PIT-36 taxpayer's items: January 310,00 -> 210,00; without limit 1 000,00; guide dog
// 2 600,00 -> 2 280,00; 17 = 210,00 + 1 000,00 + 2 280,00 = 3 490,00. Internet 21 = 420,00.
const QStringList kItems36{u"840=310.00"_s, u"852=1000.00"_s, u"853=2600.00"_s};
const QStringList kInternet36{u"221=420.00"_s};

// What the PIT-37 gives with a PIT/O deducting 17 = 9 320,50 and 21 = 510,00:
//   28 = 9 830,50 = 93 (below 91); 99 = 48 999,20 - 9 830,50 = 39 168,70; 100 = 39 169
//   101 = 0,19 x 39 169 - 572,54 = 7 442,11 - 572,54 = 6 869,57
//   108 = 6 869,57 - 3 897,10 = 2 972,47; 112 = 2 972
// (17 left out: 93 = 510,00, 100 = 48 489, 101 = 7 674,41 + 0,30 x 5 084 = 9 199,61, 112 = 5 303;
//  17 with the dog above its limit, 9 542,50: 100 = 38 947, 112 = 2 930;
//  17 with the months not reduced, 9 815,50: 100 = 38 674, 112 = 2 878.)
// What the PIT-36 gives with a PIT/O deducting 17 = 3 490,00 and 21 = 420,00:
//   139 = 3 910,00; 164 = 40 420,00 - 3 910,00 = 36 510
//   165 = 0,19 x 36 510 - 572,54 = 6 936,90 - 572,54 = 6 364,36
//   177 = 6 364,36 - 1 292,30 = 5 072,06 -> 5 072
// (17 left out: 139 = 420,00, 164 = 40 000, 165 = 7 027,46, 177 = 5 735.)
const struct TCase {
    const char* name;
    QStringList set;
    QString given17;      // what the PIT/O gave as 17, '' for none
    QString written17;    // what 17 holds after the run
    QString returnId;
    QList<std::pair<QString, QString>> figures;   // the return's positions by hand
} kCases[] = {
    {"PIT-37, items, 17 left out", pit37(u"nowak"_s) + pitO(u"nowak_o"_s, u"nowak"_s, kItems37 + kInternet37), {},
     u"9320.50"_s, u"nowak"_s, {{u"93"_s, u"9830.50"_s}, {u"100"_s, u"39169"_s}, {u"112"_s, u"2972"_s}}},
    {"PIT-37, items, 17 with the guide dog above its limit",
     pit37(u"nowak"_s) + pitO(u"nowak_o"_s, u"nowak"_s, kItems37 + kInternet37 + QStringList{u"17=9542.50"_s}),
     u"9 542,50"_s, u"9320.50"_s, u"nowak"_s, {{u"93"_s, u"9830.50"_s}, {u"112"_s, u"2972"_s}}},
    {"PIT-37, items, 17 with the months not reduced",
     pit37(u"nowak"_s) + pitO(u"nowak_o"_s, u"nowak"_s, kItems37 + kInternet37 + QStringList{u"17=9815.50"_s}),
     u"9 815,50"_s, u"9320.50"_s, u"nowak"_s, {{u"93"_s, u"9830.50"_s}, {u"112"_s, u"2972"_s}}},
    {"PIT-37, 17 given without items",
     pit37(u"nowak"_s) + pitO(u"nowak_o"_s, u"nowak"_s, kInternet37 + QStringList{u"17=9320.50"_s}), {},
     u"9320.50"_s, u"nowak"_s, {{u"93"_s, u"9830.50"_s}, {u"112"_s, u"2972"_s}}},
    {"PIT-36, items, 17 left out", pit36(u"lis"_s) + pitO(u"lis_o"_s, u"lis"_s, kItems36 + kInternet36), {},
     u"3490.00"_s, u"lis"_s, {{u"139"_s, u"3910.00"_s}, {u"164"_s, u"36510"_s}, {u"177"_s, u"5072"_s}}},
};

// The message naming a 17 given otherwise than its items give.
QString replacedText(const QString& Given)
{
    return u"Poz. 17 jest obliczana z wydatków na cele rehabilitacyjne podanych w poz. 840-855: podano \"%1\""_s.arg(
        Given);
}

TEST(PitORehabilitacjaBatch, SeventeenIsWhatItsItemsDeductWithAndWithoutCalc)
{
    for (const TCase& c : kCases) {
        SCOPED_TRACE(c.name);
        for (const bool calc : {true, false}) {
            SCOPED_TRACE(calc ? "-CALC=" : "no -CALC=");
            const batchrun::TRun run = runSet(c.set, calc);
            const batchrun::TValues written =
                batchrun::transferValues(QString::fromLatin1(run.output).remove(u'\r').split(u'\n'));
            const QString pitOId = c.returnId + u"_o"_s;
            EXPECT_EQ(batchrun::amountOf(written[pitOId].value(u"17"_s)), batchrun::amountOf(c.written17))
                << qPrintable(written[pitOId].value(u"17"_s));
            EXPECT_EQ(run.errors.contains(u"Poz. 17"_s), !c.given17.isEmpty()) << qPrintable(run.errors);
            if (!c.given17.isEmpty()) {
                EXPECT_TRUE(run.errors.contains(replacedText(c.given17))) << qPrintable(run.errors);
                EXPECT_TRUE(run.errors.contains(u"ID %1"_s.arg(pitOId))) << qPrintable(run.errors);
            }
            // Complete sets: only a replaced 17 needs the user.
            EXPECT_EQ(run.exitCode, c.given17.isEmpty() ? 0 : 1) << qPrintable(run.errors);
            if (!calc)
                continue;
            for (const auto& [position, amount] : c.figures)
                EXPECT_EQ(batchrun::amountOf(written[c.returnId].value(position)), batchrun::amountOf(amount))
                    << "poz. " << qPrintable(position) << ": " << qPrintable(written[c.returnId].value(position));
        }
    }
}

// A PIT/O under the spouse's alias beside a PIT-37 filed alone: the return has no spouse, so
// the PIT/O is its taxpayer's, taken under the taxpayer's alias and named; its deductions
// count, by hand as in the first case: 93 = 9 830,50, 112 = 2 972 (left out: 93 empty,
// 100 = 48 999, 101 = 7 674,41 + 0,30 x 5 594 = 9 352,61, 112 = 9 352,61 - 3 897,10 -> 5 456).
const QStringList kSpousesAliasAlone =
    pit37(u"nowak"_s) + pitO(u"nowak_o"_s, u"nowak"_s, kItems37 + kInternet37, u"PITO_M_Z1"_s);
const QString kTakenAsTaxpayers =
    u"Załącznik PITO_15 pod aliasem \"PITO_M_Z1\" jest załącznikiem innej osoby niż ta, której zeznaniem jest "
    u"dokument PIT37_12 (blok 1, ID nowak), pod którym go podano. Zeznanie to składa podatnik sam, więc przyjęto go "
    u"jako jego załącznik pod aliasem \"PITO_Z1\"."_s;

TEST(PitORehabilitacjaBatch, ASpousesPitOUnderAReturnFiledAloneIsTheTaxpayersAndNamed)
{
    for (const bool calc : {true, false}) {
        SCOPED_TRACE(calc ? "-CALC=" : "no -CALC=");
        const batchrun::TRun run = runSet(kSpousesAliasAlone, calc);
        EXPECT_TRUE(run.errors.contains(u"W danych dokumentu PITO_15 (blok 2, ID nowak_o): "_s + kTakenAsTaxpayers))
            << qPrintable(run.errors);
        EXPECT_EQ(run.exitCode, 1);
        const QStringList lines = QString::fromLatin1(run.output).remove(u'\r').split(u'\n');
        EXPECT_TRUE(lines.contains(u"alias=PITO_Z1"_s, Qt::CaseInsensitive)) << qPrintable(lines.join(u'|'));
        const batchrun::TValues written = batchrun::transferValues(lines);
        if (calc) {
            EXPECT_EQ(batchrun::amountOf(written[u"nowak"_s].value(u"93"_s)), batchrun::amountOf(u"9830.50"_s));
            EXPECT_EQ(batchrun::amountOf(written[u"nowak"_s].value(u"112"_s)), batchrun::amountOf(u"2972"_s));
        }
    }
}

// The spouse's items make 18, by the same rule, in a joint return.
// The joint fixture of Jan and Ewa Kowalscy (worked beside it) with the spouse's items:
//   January 250,00 -> 150,00; without limit 500,00; 18 = 650,00
//   29 = 800,00 + 650,00 = 1 450,00 = 94
//   99 = 50 472,00 + 19 407,60 - 7 611,88 - 1 450,00 = 60 817,72
//   100 = 60 817,72 / 2 = 30 408,86 -> 30 409
//   101 = 2 x (0,19 x 30 409 - 572,54) = 2 x (5 777,71 - 572,54) = 2 x 5 205,17 = 10 410,34
//   108 = 10 410,34 - 4 012,49 - 1 604,99 - 1 145,08 - 1 145,08 = 2 502,70; 112 = 2 503
TEST(PitORehabilitacjaBatch, EighteenIsWhatTheSpousesItemsDeduct)
{
    QStringList set = batchrun::readLines(QStringLiteral(ZEFO_FIXTURES "/batch/pit37_pito_joint.txt"));
    const qsizetype pitOData = set.lastIndexOf(u"[FormulData]"_s);
    ASSERT_GT(pitOData, 0);
    set.insert(pitOData + 1, u"860=250.00"_s);
    set.insert(pitOData + 1, u"872=500.00"_s);
    set.insert(pitOData + 1, u"18=1000.00"_s);
    const batchrun::TRun run = runSet(set, true);
    const batchrun::TValues written =
        batchrun::transferValues(QString::fromLatin1(run.output).remove(u'\r').split(u'\n'));
    EXPECT_EQ(batchrun::amountOf(written[u"kowalscy_o"_s].value(u"18"_s)), batchrun::amountOf(u"650.00"_s));
    EXPECT_EQ(batchrun::amountOf(written[u"kowalscy_o"_s].value(u"17"_s)), batchrun::amountOf(u"3330.00"_s));
    EXPECT_EQ(batchrun::amountOf(written[u"kowalscy"_s].value(u"94"_s)), batchrun::amountOf(u"1450.00"_s));
    EXPECT_EQ(batchrun::amountOf(written[u"kowalscy"_s].value(u"100"_s)), batchrun::amountOf(u"30409"_s));
    EXPECT_EQ(batchrun::amountOf(written[u"kowalscy"_s].value(u"112"_s)), batchrun::amountOf(u"2503"_s));
    EXPECT_TRUE(run.errors.contains(
        u"Poz. 18 jest obliczana z wydatków na cele rehabilitacyjne podanych w poz. 860-875: podano \"1 000,00\""_s))
        << qPrintable(run.errors);
}

// The window reads a set as the batch does: -DTX= and Otwórz without computing it, the
// clipboard's import computing it. 17 is the items' total, named when given otherwise, as
// soon as the set is read; a month typed afterwards moves it by that month alone.
struct PitORehabilitacjaWindow : TDocumentWindowSandbox {
    TFormulData* pitODoc()
    {
        for (int i = 0; i < frame().Controller().DocumentCount(); ++i)
            if (TFormulData* d = frame().Controller().GetDocument(i); d->FormSymbol() == u"PITO_15"_s)
                return d;
        return nullptr;
    }
    TFormulData* byId(const QString& Id)
    {
        for (int i = 0; i < frame().Controller().DocumentCount(); ++i)
            if (TFormulData* d = frame().Controller().GetDocument(i); d->ID() == Id)
                return d;
        return nullptr;
    }
    Currency amount(TFormulData* Doc, const QString& Position)
    {
        const TFormulField* f = Doc ? Doc->FindField(Position) : nullptr;
        return f && !f->GetValueText().isEmpty() ? f->GetAmount() : Currency();
    }
    QString readMessages(TFormulData* Doc)
    {
        QString text;
        const TErrorList& errors = Doc->Errors();
        for (int k = 0; k < errors.Count(); ++k)
            if (errors.GetSource(k) == DataTextReadSource())
                text += errors.GetText(k) + u'\n';
        return text;
    }
    void readUncomputed(const QStringList& Set)
    {
        ASSERT_NO_FATAL_FAILURE(openWindow());
        TStringList lines;
        lines.AddStrings(Set);
        ASSERT_TRUE(frame().Controller().LoadDataFile(QString(), false, &lines, false, true, false));
    }
    void importFromClipboard(const QStringList& Set)
    {
        ASSERT_NO_FATAL_FAILURE(openWindow());
        QGuiApplication::clipboard()->setText(QLatin1StringView(ClipboardSetMarker) + u"\r\n"_s
                                              + Set.join(u"\r\n"_s));
        frame().Command(u"menu_ImportClipboard"_s)->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return pitODoc() != nullptr; }));
    }
    void openSaved(const QStringList& Set)
    {
        // The set saved as a data file by a window of its own, then opened.
        const QString file = root.filePath(u"zestaw.ZEFO2007NG"_s);
        {
            TFormulWindowController saver;
            TStringList lines;
            lines.AddStrings(Set);
            ASSERT_TRUE(saver.LoadDataFile(QString(), false, &lines, false, false, false));
            std::vector<TFormulData*> docs;
            for (int i = 0; i < saver.DocumentCount(); ++i)
                docs.push_back(saver.GetDocument(i));
            // Saved as given: the given 17 goes into the file beside its items.
            for (TFormulData* d : docs)
                if (d->FormSymbol() == u"PITO_15"_s)
                    for (const QString& line : Set)
                        if (line.startsWith(u"17="_s))
                            d->FindField(u"17"_s)->SetStoredValueText(line.mid(3));
            ASSERT_EQ(WriteDataFile(file, docs, false, false, false), TDataFileWriteResult::Saved);
        }
        ASSERT_NO_FATAL_FAILURE(openWindow());
        ASSERT_TRUE(frame().Controller().OpenDataFile(file, true));
    }
};

TEST_F(PitORehabilitacjaWindow, SeventeenIsTheItemsTotalAndNamedWhenReadEveryWay)
{
    const TCase& dog = kCases[1];
    const struct {
        const char* way;
        void (PitORehabilitacjaWindow::*read)(const QStringList&);
        bool computed;
    } ways[] = {{"-DTX= uncomputed", &PitORehabilitacjaWindow::readUncomputed, false},
                {"Otwórz", &PitORehabilitacjaWindow::openSaved, false},
                {"clipboard import", &PitORehabilitacjaWindow::importFromClipboard, true}};
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        ASSERT_NO_FATAL_FAILURE((this->*w.read)(dog.set));
        TFormulData* o = pitODoc();
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(amount(o, u"17"_s), *Currency::parse(u"9320.50"));
        EXPECT_TRUE(readMessages(o).contains(replacedText(dog.given17) + u", a obliczono \"9 320,50\"."_s))
            << qPrintable(readMessages(o));
        if (w.computed) {
            TFormulData* r = byId(u"nowak"_s);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(amount(r, u"93"_s), *Currency::parse(u"9830.50"));
            EXPECT_EQ(amount(r, u"112"_s), Currency::fromInteger(2972));
        }
    }
}

TEST_F(PitORehabilitacjaWindow, ASpousesPitOUnderAReturnFiledAloneIsTheTaxpayersEveryWayIn)
{
    for (const bool computed : {false, true}) {
        SCOPED_TRACE(computed ? "clipboard import" : "-DTX= uncomputed");
        if (computed)
            ASSERT_NO_FATAL_FAILURE(importFromClipboard(kSpousesAliasAlone));
        else
            ASSERT_NO_FATAL_FAILURE(readUncomputed(kSpousesAliasAlone));
        TFormulData* o = pitODoc();
        TFormulData* r = byId(u"nowak"_s);
        ASSERT_TRUE(o && r);
        EXPECT_EQ(o->GetAlias(), u"PITO_Z1"_s);
        ASSERT_EQ(o->MainDataCount(), 1);
        EXPECT_EQ(o->GetMainData(0), r);
        EXPECT_TRUE(readMessages(o).contains(kTakenAsTaxpayers)) << qPrintable(readMessages(o));
        if (computed) {
            EXPECT_EQ(amount(r, u"93"_s), *Currency::parse(u"9830.50"));
            EXPECT_EQ(amount(r, u"112"_s), Currency::fromInteger(2972));
        }
    }
}

// Read with a 17 the items do not give, the panel shows the items' total at once, and a
// month typed in it moves the total by what that month deducts: 9 320,50 + (250,00 - 100,00).
TEST_F(PitORehabilitacjaWindow, AMonthTypedAfterReadingMovesTheTotalByThatMonthOnly)
{
    TFormulData* doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(openWindowWith(kCases[1].set, doc));
    TFormulData* o = pitODoc();
    ASSERT_NE(o, nullptr);
    QTabBar* tabs = frame().TabControl();
    for (int i = 0; i < tabs->count(); ++i)
        if (frame().TabDocument(i) == o)
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame().ActiveDocument() == o; }));
    goTo(u"17"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownFrame<TFrame_RehabilitacyjneField_2007>() != nullptr; }));
    auto* panel = shownFrame<TFrame_RehabilitacyjneField_2007>();
    EXPECT_EQ(panel->e_Razem->text(), u"9 320,50"_s);
    QLineEdit* february = panel->InputEdit(1);
    february->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return february->hasFocus(); }));
    QTest::keyClicks(february, u"250"_s);
    QTest::keyClick(february, Qt::Key_Tab);
    manager()->StopEdit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return amount(o, u"17"_s) != *Currency::parse(u"9320.50"); }));
    EXPECT_EQ(amount(o, u"17"_s), *Currency::parse(u"9470.50"));
}

}   // namespace
