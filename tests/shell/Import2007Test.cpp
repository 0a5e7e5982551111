// Last year's data file read into payer data, housing amounts and an analogous set.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "foundation/UApliParams.h"
#include "foundation/UF3I.h"
#include "formengine/UFormUtils.h"
#include "options/UFolderDialog.h"
#include "imports/UImport2007.h"
#include "platform/Clock.h"

namespace shelltest {
void EnterSettingsSandbox(const QString& Root);
void LeaveSettingsSandbox();
}

using namespace Qt::StringLiterals;

namespace {

QStringList record(const QString& Symbol, const QString& Alias, const QStringList& Fields)
{
    QStringList lines{u"[Files]"_s, u"ProjectSymbol="_s + Symbol, u"ProjectFileName="_s + Symbol + u".AFDef"_s,
                      u"DedicationId=ZEFO2006NG_1_1"_s, u"[PARAM]"_s, u"ID=X-"_s + Alias};
    if (!Alias.isEmpty())
        lines << u"alias="_s + Alias;
    lines << u"[FormulData]"_s;
    return lines + Fields;
}

QString writeSet(const QTemporaryDir& Dir, const QList<QStringList>& Records)
{
    const QString path = QDir(Dir.path()).filePath(u"zeszloroczny.ZEFO2006NG"_s);
    QFile::remove(path);
    TF3IFile file(path, true);
    file.WriteStrings({u"[FileInfo]"_s, u"UseSymbols=PIT37_10,PITO_14,PITD_18"_s}, true, QString(), false);
    for (const QStringList& r : Records)
        file.WriteStrings(r, true, QString(), false);
    EXPECT_TRUE(file.SaveToDisk());
    return path;
}

// A joint PIT-37 of 2006 as last year's program saved it (no "1005", boxes in field 6).
const QStringList kJointPit37{
    u"1=1234563218"_s, u"2=9876543210"_s, u"6=001"_s, u"7=\"Urząd Skarbowy Warszawa-Mokotów\""_s,
    u"9=Kowalski"_s, u"10=Jan"_s, u"11=01-02-1960"_s, u"12=MAZOWIECKIE"_s, u"18=Warszawa"_s,
    u"19=00-950"_s, u"21=Kowalska"_s, u"22=Anna"_s, u"30=Warszawa"_s, u"96=\"1 200,50\""_s, u"109=300"_s};

// Dates go into payer data as day serials, whatever way the file wrote them.
QString daySerial(int Year, int Month, int Day)
{
    return QString::number(qint64(DateTimeSerial::fromDate(QDate(Year, Month, Day))));
}

TDoc* docByAlias(const TSetDocs& Docs, const QString& Alias)
{
    for (int i = 0; i < Docs.Count(); ++i)
        if (Docs.GetDoc(i)->Alias == Alias)
            return Docs.GetDoc(i);
    return nullptr;
}

} // namespace

TEST(Import2006, JointPit37WithPitOAndPitDGivesPayerDataHousingAndAnAnalogousSet)
{
    QTemporaryDir dir;
    const QString path = writeSet(dir, {record(u"PITO_14"_s, u"PITO_Z1"_s, {u"20=100"_s}),
                                        record(u"PITD_18"_s, u"PITD_P"_s, {u"39=70"_s}),
                                        record(u"PIT37_10"_s, u"PIT37_10"_s, kJointPit37),
                                        record(u"PITD_18"_s, u"PITD"_s, {u"39=50"_s}),
                                        record(u"PITO_14"_s, QString(), {}),
                                        record(u"PITO_14"_s, u"PITO_Z2"_s, {})});
    TForm_Import2006 imp;
    imp.c_NewFormul->setChecked(true);
    imp.FFileName = path;
    ASSERT_TRUE(imp.ReadSource()) << imp.FError.toStdString();

    EXPECT_EQ(imp.FSourceMode, 3);
    EXPECT_EQ(imp.FPayerData,
              QStringList({u"1_NIP=1234563218"_s, u"1_urzadskarb=Urząd Skarbowy Warszawa-Mokotów"_s,
                           u"1_nazwisko=Kowalski"_s, u"1_imie1=Jan"_s, u"1_data_ur="_s + daySerial(1960, 2, 1),
                           u"1_woj=MAZOWIECKIE"_s, u"1_miejsc=Warszawa"_s, u"1_kod_p=00-950"_s,
                           u"2_NIP=9876543210"_s, u"2_urzadskarb=Urząd Skarbowy Warszawa-Mokotów"_s,
                           u"2_nazwisko=Kowalska"_s, u"2_imie1=Anna"_s, u"2_miejsc=Warszawa"_s}));
    EXPECT_EQ(imp.FHousing[TForm_Import2006::h37T39], Currency::parse(u"1200.50").value());
    EXPECT_EQ(imp.FHousing[TForm_Import2006::h37T48], Currency::fromInteger(300));
    EXPECT_EQ(imp.FHousingTotal, Currency::parse(u"1500.50").value());
    // Records the new set has no place for are named, with the alias they had.
    EXPECT_EQ(imp.FNotes, QStringList({u"Pominięto formularz PITD_18 (PITD_P): program nie przenosi go do nowego "
                                       u"zestawu."_s,
                                       u"Pominięto formularz PITO_14 bez oznaczenia w zestawie: program nie przenosi "
                                       u"go do nowego zestawu."_s}));

    ASSERT_TRUE(imp.FDocs);
    ASSERT_EQ(imp.FDocs->Count(), 4);
    TDoc* pito1 = docByAlias(*imp.FDocs, u"PITO_Z1"_s);
    TDoc* pit37 = docByAlias(*imp.FDocs, u"PIT37_12"_s);
    TDoc* pitd = docByAlias(*imp.FDocs, u"PITD"_s);
    TDoc* pito2 = docByAlias(*imp.FDocs, u"PITO_Z2"_s);
    ASSERT_TRUE(pito1 && pit37 && pitd && pito2);
    EXPECT_EQ(pit37->ProjectSymbol, u"PIT37_12"_s);
    EXPECT_EQ(pitd->ProjectSymbol, u"PITD_19"_s);
    EXPECT_EQ(pito2->ProjectSymbol, u"PITO_15"_s);
    EXPECT_EQ(pit37->Year, 2007);
    // Its record stood before its return's: attached all the same, in the set's mode.
    EXPECT_EQ(pito1->MainIds, QStringList{pit37->Id});
    EXPECT_EQ(ReadDocText(*pito1, 1005), u"3"_s);
    EXPECT_EQ(ReadDocText(*pit37, 1005), u"3"_s);
    EXPECT_EQ(ReadDocText(*pit37, 6), u"001"_s);   // box 2: jointly
    EXPECT_EQ(pitd->MainIds, QStringList{pit37->Id});
    EXPECT_EQ(pito2->MainIds, QStringList{pit37->Id});
    // Each attachment is tied to its return by its MDID alone, as the wizard ties it: no LDID
    // line of the return names it once more.
    for (const TDoc* d : {pit37, pito1, pitd, pito2})
        EXPECT_TRUE(d->LinkedIds.isEmpty()) << qPrintable(d->Alias);
    // Last year's amounts are not this year's: nothing but the mode is carried into the forms.
    EXPECT_TRUE(ReadDocText(*pitd, 39).isEmpty());
}

// Spouses filing separately, their records interleaved: each return takes its own PIT/O and
// a PIT/D of its own; the returns are linked with each other as equals, and nothing else is.
TEST(Import2006, SeparateReturnsInterleavedGetTheirOwnAttachmentsAndNoCrossedLinks)
{
    QTemporaryDir dir;
    const QString path = writeSet(dir, {record(u"PIT37_10"_s, u"PIT37_10"_s, {u"1005=4"_s, u"96=1000"_s}),
                                        record(u"PITO_14"_s, u"PITO_MAL_Z1"_s, {}),
                                        record(u"PIT37_10"_s, u"PIT37_10_M"_s, {u"1005=4"_s, u"96=2000"_s}),
                                        record(u"PITD_18"_s, u"PITD"_s, {}),
                                        record(u"PITO_14"_s, u"PITO_Z1"_s, {})});
    TForm_Import2006 imp;
    imp.c_NewFormul->setChecked(true);
    imp.FFileName = path;
    ASSERT_TRUE(imp.ReadSource()) << imp.FError.toStdString();
    ASSERT_TRUE(imp.FDocs);
    ASSERT_EQ(imp.FDocs->Count(), 6);
    const TDoc* h = docByAlias(*imp.FDocs, u"PIT37_12"_s);
    const TDoc* w = docByAlias(*imp.FDocs, u"PIT37_12_M"_s);
    ASSERT_TRUE(h && w);
    EXPECT_EQ(docByAlias(*imp.FDocs, u"PITD"_s), nullptr);
    const struct {
        QString alias;
        const TDoc* main;
    } ties[] = {{u"PITO_Z1"_s, h}, {u"PITO_M_Z1"_s, w}, {u"PITD_P"_s, h}, {u"PITD_M"_s, w}};
    for (const auto& t : ties) {
        const TDoc* a = docByAlias(*imp.FDocs, t.alias);
        ASSERT_TRUE(a) << qPrintable(t.alias);
        EXPECT_EQ(a->MainIds, QStringList{t.main->Id}) << qPrintable(t.alias);
        EXPECT_TRUE(a->LinkedIds.isEmpty()) << qPrintable(t.alias);
    }
    EXPECT_TRUE(h->LinkedIds.isEmpty());
    EXPECT_EQ(w->LinkedIds, QStringList{h->Id});
    EXPECT_EQ(imp.FHousing[TForm_Import2006::h37T39], Currency::fromInteger(1000));
    EXPECT_EQ(imp.FHousing[TForm_Import2006::h37S39], Currency::fromInteger(2000));
    EXPECT_TRUE(imp.FNotes.isEmpty()) << imp.FNotes.join(u'\n').toStdString();
}

// An attachment is tied to every return made under its main aliases: in the order of the
// aliases it names, and under one alias in the order the returns were made, whatever order
// the file gives them in.
TEST(Import2006, AnAttachmentIsTiedToTheReturnsOfItsAliasesInTheirOrder)
{
    QTemporaryDir dir;
    const QString path = writeSet(dir, {record(u"PIT37_10"_s, u"PIT37_10_M"_s, {}),
                                        record(u"PITD_18"_s, u"PITD"_s, {}),
                                        record(u"PIT37_10"_s, u"PIT37_10"_s, {u"6=001"_s}),
                                        record(u"PITO_14"_s, u"PITO_Z1"_s, {}),
                                        record(u"PIT37_10"_s, u"PIT37_10"_s, {u"6=001"_s})});
    TForm_Import2006 imp;
    imp.c_NewFormul->setChecked(true);
    imp.FFileName = path;
    ASSERT_TRUE(imp.ReadSource()) << imp.FError.toStdString();
    ASSERT_TRUE(imp.FDocs);
    ASSERT_EQ(imp.FDocs->Count(), 5);
    QStringList taxpayer, spouse;
    for (int i = 0; i < imp.FDocs->Count(); ++i) {
        const TDoc* d = imp.FDocs->GetDoc(i);
        if (d->Alias == u"PIT37_12"_s)
            taxpayer << d->Id;
        else if (d->Alias == u"PIT37_12_M"_s)
            spouse << d->Id;
    }
    ASSERT_EQ(taxpayer.size(), 2);
    ASSERT_EQ(spouse.size(), 1);
    EXPECT_EQ(docByAlias(*imp.FDocs, u"PITO_Z1"_s)->MainIds, taxpayer);
    EXPECT_EQ(docByAlias(*imp.FDocs, u"PITD"_s)->MainIds, taxpayer + spouse);
}

// An attachment whose return the file does not hold is made alone, and named so by its form
// and alias: not made loose without a word.
TEST(Import2006, AttachmentsWithoutTheirReturnAreNamed)
{
    QTemporaryDir dir;
    const QString path = writeSet(dir, {record(u"PIT37_10"_s, u"PIT37_10"_s, {u"6=01"_s}),
                                        record(u"PITO_14"_s, u"PITO_MAL_Z1"_s, {}),
                                        record(u"PITZG_1"_s, u"PITZG_Z1"_s, {}),
                                        record(u"PITB_9"_s, u"PITB_A"_s, {}), record(u"PITO_14"_s, u"PITO_Z1"_s, {})});
    TForm_Import2006 imp;
    imp.c_NewFormul->setChecked(true);
    imp.FFileName = path;
    ASSERT_TRUE(imp.ReadSource()) << imp.FError.toStdString();
    const QString alone = u"Formularz %1 (%2) utworzono jako osobny dokument, niezałączony do żadnego zeznania: w "
                          u"pliku nie ma zeznania, do którego należy."_s;
    EXPECT_EQ(imp.FNotes, QStringList({alone.arg(u"PITO_14"_s, u"PITO_MAL_Z1"_s), alone.arg(u"PITZG_1"_s, u"PITZG_Z1"_s),
                                       alone.arg(u"PITB_9"_s, u"PITB_A"_s)}));
    ASSERT_TRUE(imp.FDocs);
    ASSERT_EQ(imp.FDocs->Count(), 5);
    for (const QString& a : {u"PITO_M_Z1"_s, u"PITZG_Z1"_s, u"PITB_Z1"_s}) {
        const TDoc* d = docByAlias(*imp.FDocs, a);
        ASSERT_TRUE(d) << qPrintable(a);
        EXPECT_TRUE(d->MainIds.isEmpty()) << qPrintable(a);
    }
    EXPECT_EQ(docByAlias(*imp.FDocs, u"PITO_Z1"_s)->MainIds.size(), 1);
}

TEST(Import2006, SpouseReturnWithoutAliasAndWithoutNewSet)
{
    QTemporaryDir dir;
    const QString path = writeSet(dir, {record(u"PIT37_10"_s, QString(), {u"1005=4"_s, u"9=Nowak"_s, u"96=10"_s}),
                                        record(u"PIT37_10"_s, u"PIT37_10_M"_s, {u"9=Nowakowa"_s, u"109=\"20,5\""_s})});
    TForm_Import2006 imp;
    imp.FFileName = path;
    ASSERT_TRUE(imp.ReadSource());
    EXPECT_EQ(imp.FSourceMode, 4);
    EXPECT_EQ(imp.FPayerData, QStringList({u"1_nazwisko=Nowak"_s, u"2_nazwisko=Nowakowa"_s}));
    EXPECT_EQ(imp.FHousing[TForm_Import2006::h37T39], Currency::fromInteger(10));
    EXPECT_EQ(imp.FHousing[TForm_Import2006::h37S48], Currency::parse(u"20.5").value());
    EXPECT_FALSE(imp.FDocs);
}

// A value of blanks only and a numbered form past the known ones: both are named in the
// notes, and the rest of the file is still taken.
TEST(Import2006, UnreadableAmountAndAliasesBeyondTheRangesAreNotedNotFatal)
{
    QTemporaryDir dir;
    const QString path = writeSet(dir, {record(u"PIT37_10"_s, u"PIT37_10"_s, {u"6=01"_s, u"96=\"  \""_s, u"109=75"_s}),
                                        record(u"PITO_14"_s, u"PITO_Z21"_s, {}),
                                        record(u"PITB_9"_s, u"PITB_F"_s, {u"7=handel"_s}),
                                        record(u"P28A_9B"_s, u"PIT28A_5_MAL"_s, {u"6=usługi"_s}),
                                        record(u"PITO_14"_s, u"PITO_Z20"_s, {})});
    TForm_Import2006 imp;
    imp.c_NewFormul->setChecked(true);
    imp.FFileName = path;
    ASSERT_TRUE(imp.ReadSource());
    EXPECT_EQ(imp.FHousing[TForm_Import2006::h37T39], Currency());
    EXPECT_EQ(imp.FHousing[TForm_Import2006::h37T48], Currency::fromInteger(75));
    EXPECT_EQ(imp.FHousingTotal, Currency::fromInteger(75));
    ASSERT_EQ(imp.FNotes.size(), 4) << imp.FNotes.join(u'\n').toStdString();
    EXPECT_TRUE(imp.FNotes[0].contains(u"poz. 96"));
    EXPECT_TRUE(imp.FNotes[1].contains(u"PITO_Z21"));
    EXPECT_TRUE(imp.FNotes[2].contains(u"PITB_F"));
    EXPECT_TRUE(imp.FNotes[3].contains(u"PIT28A_5_MAL"));
    // The spouse's PIT-28/A 5 still gives its business row; only the form is not made.
    EXPECT_TRUE(imp.FPayerData.contains(u"2_DG05_rodz_dzial=usługi"_s));
    ASSERT_TRUE(imp.FDocs);
    EXPECT_EQ(imp.FDocs->Count(), 2);   // PIT37_12 and PITO_Z20
    EXPECT_TRUE(docByAlias(*imp.FDocs, u"PITO_Z20"_s));
}

// A date of birth that cannot be read leaves the field empty and is named in the notes with
// its text; the rest of the return still comes over.
TEST(Import2006, ADateThatCannotBeReadIsNamedWithItsText)
{
    const struct {
        QString line, note;
    } cases[] = {
        {u"11=abc"_s, u"Pominięto nieczytelną datę w poz. 11: \"abc\"."_s},
        {u"11=31-02-1972"_s, u"Pominięto nieczytelną datę w poz. 11: \"31-02-1972\"."_s},
        {u"11=14-03-72"_s, u"Pominięto nieczytelną datę w poz. 11: \"14-03-72\"."_s},
        {u"11=9999999"_s, u"Pominięto nieczytelną datę w poz. 11: \"9999999\"."_s},
        {u"11=2005"_s, u"Pominięto nieczytelną datę w poz. 11: \"2005\"."_s},
        {u"11="_s, u"Nie przeniesiono daty z poz. 11: pole jest puste."_s},
        {u"11=\"  \""_s, u"Nie przeniesiono daty z poz. 11: pole jest puste."_s},
        // Read dates and a field the file does not hold say nothing.
        {u"11=20070514"_s, QString()},
        {u"12=MAZOWIECKIE"_s, QString()},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const QString path = writeSet(dir, {record(u"PIT37_10"_s, u"PIT37_10"_s, {u"6=01"_s, u"9=Kowalski"_s, c.line})});
        TForm_Import2006 imp;
        imp.FFileName = path;
        ASSERT_TRUE(imp.ReadSource()) << imp.FError.toStdString();
        EXPECT_EQ(imp.FNotes, c.note.isEmpty() ? QStringList() : QStringList{c.note});
        EXPECT_TRUE(imp.FPayerData.contains(u"1_nazwisko=Kowalski"_s));
        const bool read = c.line == u"11=20070514"_s;
        EXPECT_EQ(imp.FPayerData.contains(u"1_data_ur="_s + daySerial(2007, 5, 14)), read);
        EXPECT_EQ(imp.FPayerData.filter(u"data_ur"_s).size(), read ? 1 : 0);
    }
}

// A file that holds no return of last year's program (one of another year, this year's set
// under last year's name, a file of nothing but its information) is refused with a word,
// naming what was skipped; a record of a form the import does not take is named and the
// rest comes over.
TEST(Import2006, AFileWithoutLastYearsReturnIsToldAndSkippedFormsAreNamed)
{
    auto form = [](const QString& Kind, const QString& Symbol, const QString& Alias, const QStringList& Fields) {
        return QStringList{u"[Files]"_s, u"ProjectSymbol="_s + Symbol, u"DedicationId="_s + Kind, u"[PARAM]"_s,
                           u"alias="_s + Alias, u"[FormulData]"_s}
            + Fields;
    };
    const QString ours = u"ZEFO2006NG_1_1"_s;
    const struct {
        const char* name;
        QList<QStringList> records;
        QStringList notes;   // of a file refused, the lines after its first
        bool read;
    } cases[] = {
        {"rok 2005",
         {form(u"ZEFO2005NG_1_1"_s, u"PIT37_9"_s, u"PIT37_9"_s, {u"9=Kowalski"_s}),
          form(u"ZEFO2005NG_1_1"_s, u"PITO_14"_s, u"PITO_Z1"_s, {})},
         {u"Pominięto formularz PIT37_9: zapisał go inny program lub program z innego roku (ZEFO2005NG_1_1)."_s,
          u"Pominięto formularz PITO_14: zapisał go inny program lub program z innego roku (ZEFO2005NG_1_1)."_s},
         false},
        {"zestaw 2007",
         {form(ours, u"PIT37_12"_s, u"PIT37_12"_s, {u"9=Kowalski"_s}), form(ours, u"PITO_15"_s, u"PITO_Z1"_s, {})},
         {u"Pominięto formularz PIT37_12: to nie jest formularz z Zefo 2006, który program potrafi przenieść."_s,
          u"Pominięto formularz PITO_15: to nie jest formularz z Zefo 2006, który program potrafi przenieść."_s},
         false},
        {"same informacje", {}, {}, false},
        {"sam zalacznik", {form(ours, u"PITO_14"_s, u"PITO_Z1"_s, {})}, {}, false},
        {"zeznanie i obcy formularz",
         {form(ours, u"PIT37_10"_s, u"PIT37_10"_s, {u"6=01"_s, u"9=Kowalski"_s}), form(ours, u"NIP3_5"_s, u"NIP3_5"_s, {})},
         {u"Pominięto formularz NIP3_5: to nie jest formularz z Zefo 2006, który program potrafi przenieść."_s},
         true},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeSet(dir, c.records);
        TForm_Import2006 imp;
        imp.c_NewFormul->setChecked(true);
        imp.FFileName = path;
        EXPECT_EQ(imp.ReadSource(), c.read);
        EXPECT_EQ(imp.FNotes, c.notes);
        if (c.read) {
            EXPECT_EQ(imp.FPayerData, QStringList{u"1_nazwisko=Kowalski"_s});
            ASSERT_TRUE(imp.FDocs);
            EXPECT_EQ(imp.FDocs->Count(), 1);
        } else {
            EXPECT_EQ(imp.FError, (QStringList{NoReturnText(path)} + c.notes).join(u'\n'));
            EXPECT_TRUE(imp.FPayerData.isEmpty());
            EXPECT_TRUE(!imp.FDocs || imp.FDocs->Count() == 0);
        }
    }
    EXPECT_EQ(NoReturnText(u"/a/b.ZEFO2006NG"_s),
              u"Plik \"/a/b.ZEFO2006NG\" nie zawiera zeznania za 2006 r., które program potrafi przenieść."_s);
}

// A file of thousands of forms the import cannot take names each once, the first hundred of
// them, and counts the rest: its message and report stay readable whatever the file holds.
TEST(Import2006, NotesOfAFileOfThousandsOfFormsNameTheFirstAndCountTheRest)
{
    QTemporaryDir dir;
    QList<QStringList> records;
    for (int i = 0; i < 3000; ++i)
        records << record(u"OBCY_%1"_s.arg(i % 1500), QString(), {});
    TForm_Import2006 imp;
    imp.FFileName = writeSet(dir, records);
    ASSERT_FALSE(imp.ReadSource());
    ASSERT_EQ(imp.FNotes.size(), 100);
    EXPECT_EQ(imp.FNotes.front(), SkippedRecordText(u"OBCY_0"_s, u"ZEFO2006NG_1_1"_s));
    EXPECT_EQ(imp.FNotes.back(), SkippedRecordText(u"OBCY_99"_s, u"ZEFO2006NG_1_1"_s));
    // Each form once: fifteen hundred of them, two records each.
    EXPECT_EQ(imp.NotesShown(), imp.FNotes + QStringList{u"Takich uwag jest jeszcze 1400."_s});
    EXPECT_EQ(imp.FError, (QStringList{NoReturnText(imp.FFileName)} + imp.NotesShown()).join(u'\n'));
}

// The PIT/B's rows follow those of the PIT-36L wherever its record stands.
TEST(Import2006, BusinessRowsFollowTheBlocksOfEachPerson)
{
    const QStringList pit36l = record(u"PIT36L_3"_s, u"PIT36L_3"_s, {u"53=handel"_s, u"91=Kraków"_s});
    const QStringList pitb = record(u"PITB_9"_s, u"PITB_A"_s, {u"7=usługi"_s, u"41=Spółka"_s});
    const QStringList pit28b = record(u"P28B_9B"_s, u"PIT28B_2_MAL"_s, {u"7=SC"_s, u"16=Ziel"_s, u"59=Ola"_s});
    QTemporaryDir dir;
    for (const QList<QStringList>& records : {QList<QStringList>{pit36l, pitb, pit28b}, {pitb, pit28b, pit36l}}) {
        SCOPED_TRACE(records.first()[1].toStdString());
        TForm_Import2006 imp;
        imp.FFileName = writeSet(dir, records);
        ASSERT_TRUE(imp.ReadSource());
        EXPECT_EQ(imp.FPayerData,
                  QStringList({u"1_DG01_rodz_dzial=handel"_s, u"1_SPDG03_miejsce_prow=Kraków"_s,
                               u"1_DG03_rodz_dzial=usługi"_s, u"1_SPDG06_nazwa=Spółka"_s, u"2_SPDG03_nazwa=SC"_s,
                               u"2_WSP15_nazwisko=Ziel"_s, u"2_WSP20_imie1=Ola"_s}));
    }
}

TEST(Import2006, AmountsAndCommaValues)
{
    struct Case { QString text; std::optional<Currency> amount; };
    const Case cases[] = {{u" 1 234,56 "_s, Currency::parse(u"1234.56")},
                          {u"-7.5"_s, Currency::parse(u"-7.5")},
                          {u"   "_s, std::nullopt},
                          {u"12a"_s, std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(ParseImportAmount(c.text), c.amount) << c.text.toStdString();
    const QStringList fields{u"1=\"Jan \"\"Kos\"\", Maria\",x"_s, u"2=Ala,Ola"_s, u"3=  "_s};
    EXPECT_EQ(FirstCommaValue(fields, 1), u"Jan \"Kos\", Maria"_s);
    EXPECT_EQ(FirstCommaValue(fields, 2), u"Ala"_s);
    EXPECT_EQ(FirstCommaValue(fields, 3), u"  "_s);
    EXPECT_EQ(FirstCommaValue(fields, 4), QString());
}

TEST(Import2006, AFileThatIsNotAContainerIsRefused)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(u"zly.ZEFO2006NG"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("to nie jest plik danych");
    f.close();
    TForm_Import2006 imp;
    imp.FFileName = path;
    EXPECT_FALSE(imp.ReadSource());
    EXPECT_FALSE(imp.FError.isEmpty());
}

// Last year's settings, read through the program's own settings layer: the folder the file
// dialog starts in, and the dictionary of typed texts, taken once and never over this
// year's own.
TEST(Import2006, LastYearsSettingsGiveTheStartFolderAndTheDictionary)
{
    QTemporaryDir root;
    QTemporaryDir lastDocs;
    QTemporaryDir docs;
    shelltest::EnterSettingsSandbox(root.filePath(u"reg"_s));
    SetUserDocumentsFolder(docs.path() + u'/');
    SetDocumentsDir({});
    const QString ownFolder = QDir::cleanPath(docs.path()) + u'/';
    LastImportFolder().clear();
    const QString dictionary = u"\"Kowalski\",\"ul. Długa 5\""_s;
    auto writeLastYear = [&](const QString& Folder, const QString& Dict) {
        const std::unique_ptr<TApliParams> last = LastYearsApliParams();
        last->SetSectionStore(u"UserFolders"_s, 0);
        last->WriteSectionValue(u"UserFolders"_s, u"DocumentsDir_Def"_s, Folder);
        last->SetSectionStore(u"Dict"_s, 0);
        last->WriteSectionValue(u"Dict"_s, u"1"_s, Dict);
        ASSERT_TRUE(last->Save(false));
    };

    // Nothing kept last year: this year's documents folder, and no dictionary value made.
    {
        TForm_Import2006 imp;
        imp.PrepareFolder();
        EXPECT_EQ(imp.FFolder, ownFolder);
        CarryOverDictionary();
        EXPECT_FALSE(ApliParams()->SectionValueExists(u"Dict"_s, u"1"_s));
    }
    writeLastYear(lastDocs.path(), dictionary);
    {
        TForm_Import2006 imp;
        imp.PrepareFolder();
        EXPECT_EQ(imp.FFolder, QDir::cleanPath(lastDocs.path()) + u'/');
        // The folder of the last file taken in this run comes first.
        LastImportFolder() = root.path() + u'/';
        imp.PrepareFolder();
        EXPECT_EQ(imp.FFolder, QDir::cleanPath(root.path()) + u'/');
        LastImportFolder().clear();
    }
    CarryOverDictionary();
    EXPECT_EQ(ApliParams()->ReadSectionValue(u"Dict"_s, u"1"_s).toString(), dictionary);

    // This year's own dictionary is never replaced; a folder that is gone is not offered.
    ApliParams()->WriteSectionValue(u"Dict"_s, u"1"_s, u"\"Nowak\""_s);
    writeLastYear(root.filePath(u"nie ma"_s), u"\"Inny\""_s);
    CarryOverDictionary();
    EXPECT_EQ(ApliParams()->ReadSectionValue(u"Dict"_s, u"1"_s).toString(), u"\"Nowak\""_s);
    {
        TForm_Import2006 imp;
        imp.PrepareFolder();
        EXPECT_EQ(imp.FFolder, ownFolder);
    }
    SetDocumentsDir({});
    shelltest::LeaveSettingsSandbox();
}
