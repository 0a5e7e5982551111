#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "BatchRun.h"
#include "platform/Codec1250.h"
#include "platform/Currency.h"

using namespace Qt::StringLiterals;
using namespace batchrun;

namespace {

// Three returns through the built program with no display: read, computed, written out.
TEST(Pit37Batch, ThreeReturnsComputedByTheProgram)
{
    const TValues written = runBatch(QStringLiteral(ZEFO_FIXTURES "/pit37/batch_returns.txt"));
    const TValues expected = expectedValues(readLines(QStringLiteral(ZEFO_FIXTURES "/pit37/batch_expected.txt")));
    ASSERT_EQ(expected.size(), 3);
    for (auto doc = expected.cbegin(); doc != expected.cend(); ++doc) {
        ASSERT_TRUE(written.contains(doc.key())) << qPrintable(doc.key());
        const QHash<QString, QString>& fields = written[doc.key()];
        for (auto f = doc->cbegin(); f != doc->cend(); ++f)
            EXPECT_EQ(amountOf(fields.value(f.key())), amountOf(f.value()))
                << qPrintable(doc.key()) << " field " << qPrintable(f.key()) << ": written "
                << qPrintable(fields.value(f.key()));
    }
}

// The file the program writes for the three returns stays as it was, byte for byte.
TEST(Pit37Batch, OutputOfTheThreeReturnsIsUnchanged)
{
    QFile expected(QStringLiteral(ZEFO_FIXTURES "/pit37/batch_output.txt"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    EXPECT_EQ(runBatchOutput(QStringLiteral(ZEFO_FIXTURES "/pit37/batch_returns.txt")), expected.readAll());
}

// The first return of the fixture with one of its lines written otherwise, and with
// the values in storage form when SysValues.
QString returnWith(const QString& Dir, const QString& Line, bool SysValues)
{
    QStringList lines = readLines(QStringLiteral(ZEFO_FIXTURES "/pit37/batch_returns.txt"));
    lines = lines.mid(0, lines.indexOf(u"[ENDDATA]"_s) + 1);
    const QString key = Line.left(Line.indexOf(u'=') + 1);
    for (QString& line : lines)
        if (line.startsWith(key))
            line = Line;
    if (SysValues)
        lines.insert(lines.indexOf(u"ID=kowalski"_s) + 1, u"SysValues=1"_s);
    QFile f(Dir + u"/in.txt"_s);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Codec1250::fromUnicode(lines.join(u"\r\n"_s) + u"\r\n"_s));
    return f.fileName();
}

// However an amount is written, it is either read as the amount it shows and the tax is
// computed from it, or refused by name with a failure status; never written out as one
// amount while the tax was computed from another.
TEST(Pit37Batch, EveryWritingOfAnAmountIsReadAsItShowsOrRefused)
{
    // Worked out by hand in the fixture for income 52 340,00.
    const QHash<QString, QString> expected =
        expectedValues(readLines(QStringLiteral(ZEFO_FIXTURES "/pit37/batch_expected.txt")))[u"kowalski"_s];
    const struct {
        QString line;
        bool sysValues;
        QString refused;   // the value named in the message; empty when read
    } cases[] = {
        {u"35=52340"_s, false, {}},
        {u"35=52340.00"_s, false, {}},
        {u"35=\"52 340,00\""_s, false, {}},
        {u"35=\"52340,00\""_s, false, {}},
        {u"35=\"52 340.00\""_s, false, {}},
        {u"35=\"52 340,00\""_s, true, {}},
        {u"35=52340.00"_s, true, {}},
        {u"35=52340,00"_s, false, u"52340,00"_s},
        {u"35=52 340,00"_s, false, u"52 340,00"_s},
        {u"35=52 340.00"_s, false, u"52 340.00"_s},
        {u"35=52340,00"_s, true, u"52340,00"_s},
        {u"35=52340.0"_s, false, u"52340.0"_s},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        const TRun run = runProgram(returnWith(dir.path(), c.line, c.sysValues));
        const QStringList lines = QString::fromLatin1(run.output).remove(u'\r').split(u'\n');
        const QHash<QString, QString> written = transferValues(lines)[u"kowalski"_s];
        if (c.refused.isEmpty()) {
            EXPECT_EQ(run.exitCode, 0) << qPrintable(c.line) << ": " << run.errors.toStdString();
            EXPECT_EQ(amountOf(written.value(u"35"_s)), amountOf(u"52340.00"_s)) << qPrintable(c.line);
            for (const QString& field : {u"37"_s, u"100"_s, u"112"_s})
                EXPECT_EQ(amountOf(written.value(field)), amountOf(expected.value(field)))
                    << qPrintable(c.line) << " field " << qPrintable(field);
        } else {
            EXPECT_EQ(run.exitCode, 1) << qPrintable(c.line);
            EXPECT_TRUE(run.errors.contains(u"W poz. 35 dokumentu PIT37_12 (blok 1, ID kowalski) wartość \""_s + c.refused
                                            + u"\" nie została odczytana jako liczba."_s))
                << qPrintable(c.line) << ": " << run.errors.toStdString();
            // Kept as it came, not as an amount nothing was computed from (marked to be read
            // as typed where its storage form would read).
            EXPECT_TRUE(lines.contains(u"35="_s + c.refused) || lines.contains(u"35="_s + c.refused + u",sv=0"_s))
                << qPrintable(c.line) << ": " << run.output.toStdString();
        }
    }
}

// An amount past the range of a field is refused by name, not written out to be read
// back as none; the largest inside goes through.
TEST(Pit37Batch, AnAmountPastTheRangeIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        QString line;
        bool sysValues;
        QString refused;
    } cases[] = {
        {u"39=\"922 337 203 685 477,58\""_s, false, u"922 337 203 685 477,58"_s},
        {u"39=922337203685477.58"_s, true, u"922337203685477.58"_s},
    };
    for (const auto& c : cases) {
        const TRun run = runProgram(returnWith(dir.path(), c.line, c.sysValues));
        EXPECT_EQ(run.exitCode, 1) << qPrintable(c.line);
        EXPECT_TRUE(run.errors.contains(u"W poz. 39 dokumentu PIT37_12 (blok 1, ID kowalski) wartość \""_s + c.refused
                                        + u"\" nie została odczytana jako liczba."_s))
            << qPrintable(c.line) << ": " << run.errors.toStdString();
    }

    const TRun inside = runProgram(returnWith(dir.path(), u"39=\"922 337 203 685 477,57\""_s, false));
    // Read and computed; the check before printing only warns of an advance with grosze.
    EXPECT_FALSE(inside.errors.contains(u"nie została odczytana"_s)) << inside.errors.toStdString();
    const QHash<QString, QString> written =
        transferValues(QString::fromLatin1(inside.output).remove(u'\r').split(u'\n'))[u"kowalski"_s];
    EXPECT_EQ(amountOf(written.value(u"39"_s)), amountOf(u"922337203685477.57"_s));
    EXPECT_EQ(amountOf(written.value(u"113"_s)), amountOf(u"922337203685477.57"_s));
}

// The set of a fixture with the lines of block Id starting with a key of Set given that
// value instead (Set's lines with no such key added, a key with nothing after "=" left
// out), and the blocks More after its last.
QString setChanged(const QString& Dir, const QString& Fixture, const QString& Id, const QStringList& Set,
                   const QStringList& More = {})
{
    QStringList lines = readLines(QStringLiteral(ZEFO_FIXTURES "/") + Fixture);
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const qsizetype at = lines.indexOf(u"ID="_s + Id);
    EXPECT_GE(at, 0) << qPrintable(Id);
    qsizetype end = at;
    while (end < lines.size() && lines[end] != u"[ENDDATA]"_s)
        ++end;
    qsizetype begin = at;
    while (begin > 0 && lines[begin] != u"[BEGINDATA]"_s)
        --begin;
    for (const QString& line : Set) {
        const QString key = line.left(line.indexOf(u'=') + 1);
        for (qsizetype i = end - 1; i > begin; --i)
            if (lines[i].startsWith(key)) {
                lines.removeAt(i);
                --end;
            }
        if (line != key)
            lines.insert(end++, line);
    }
    lines << More;
    QFile f(Dir + u"/in.txt"_s);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // The fixture's Windows-1250 bytes, read as Latin-1, go back as they came.
    f.write((lines.join(u"\r\n"_s) + u"\r\n"_s).toLatin1());
    return f.fileName();
}

// A block of the spouse's return of Symbol, linked to the taxpayer's return Main.
QStringList spouseBlock(const QString& Symbol, const QString& Main, const QStringList& Fields)
{
    return QStringList{u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol="_s + Symbol,
                       u"ProjectFileName="_s + Symbol + u".AFDef"_s, u"[PARAM]"_s, u"ID=spouse"_s,
                       u"MDID1="_s + Main, u"ALIAS="_s + Symbol + u"_M"_s, u"[FormulData]"_s}
        + Fields + QStringList{u"[ENDDATA]"_s};
}

// A value given for a position the return computes and that the calculation writes over
// with another is named, as given and as computed, and the run fails: an amount, a text,
// a date or a group of boxes (by the boxes ticked), also one the calculation empties. A
// value equal to the computed one, however written or put into the form's own shape, is
// no fault.
TEST(Pit37Batch, AGivenValueTheCalculationReplacesIsNamed)
{
    const QString pit37 = u"pit37/batch_returns.txt"_s;
    const QString named = u"dokumentu PIT37_12 (blok 1, ID kowalski) jest obliczana: podano "_s;
    const QString pit36 = u"dokumentu PIT36_12 (blok 1, ID dab) jest obliczana: podano "_s;
    const QString spouse36 = u"dokumentu PIT36_12 (blok 2, ID spouse) jest obliczana: podano "_s;
    const QString spouse28 = u"dokumentu PIT28_13 (blok 12, ID spouse) jest obliczana: podano "_s;
    const QString nip3 = u"dokumentu NIP3_4 (blok 2, ID kowal-nip3) jest obliczana: podano "_s;
    const QString slip = u"dokumentu USP5_2 (blok 2, ID nowak_uspw) jest obliczana: podano "_s;
    const struct {
        QString fixture, id;
        QStringList set, more;
        int status;
        QStringList told;   // empty: nothing
    } cases[] = {
        // 89 is the social contributions of 89a (field 299), none when 89a is empty.
        {pit37, u"kowalski"_s, {u"299="_s, u"89=4113.00"_s}, {}, 1,
         {u"Poz. 89 "_s + named + u"4 113,00, a obliczono i zapisano 0,00."_s}},
        // With 89a = 7 175,81, within the income 51 038,00, 89 is 7 175,81.
        {pit37, u"kowalski"_s, {u"89=4113.00"_s}, {}, 1,
         {u"Poz. 89 "_s + named + u"4 113,00, a obliczono i zapisano 7 175,81."_s}},
        {pit37, u"kowalski"_s, {u"89=7175.81"_s}, {}, 0, {}},
        {pit37, u"kowalski"_s, {u"89=\"7 175,81\""_s}, {}, 0, {}},
        // To pay: 4 311 - 4 150 = 161,00 (the fixture's hand-worked result).
        {pit37, u"kowalski"_s, {u"114=500.00"_s}, {}, 1,
         {u"Poz. 114 "_s + named + u"500,00, a obliczono i zapisano 161,00."_s}},
        {pit37, u"kowalski"_s, {u"114=161"_s}, {}, 0, {}},
        // Nor is a value the position cannot read lost in silence when the calculation
        // writes over it (100 is in whole złoty; the fixture's 100 is 43 862).
        {pit37, u"kowalski"_s, {u"100=43862.50"_s}, {}, 1,
         {u"W poz. 100 dokumentu PIT37_12 (blok 1, ID kowalski) wartość \"43862.50\" nie została "
          "odczytana jako liczba, a obliczono i zapisano 43 862,00."_s}},
        {pit37, u"kowalski"_s, {u"114=16x"_s}, {}, 1,
         {u"W poz. 114 dokumentu PIT37_12 (blok 1, ID kowalski) wartość \"16x\" nie została "
          "odczytana jako liczba, a obliczono i zapisano 161,00."_s}},
        // With no PIT/D beside another return (308), the spouse's data and the kind of
        // that return are emptied.
        {u"batch/pit36_calc_40pct.txt"_s, u"dab"_s,
         {u"310=1234563218"_s, u"359=\"ANNA DAB\""_s, u"369=\"URZAD SKARBOWY\""_s, u"309=001"_s}, {}, 1,
         {u"Poz. 310 "_s + pit36 + u"1234563218, a obliczono i zapisano puste pole."_s,
          u"Poz. 359 "_s + pit36 + u"ANNA DAB, a obliczono i zapisano puste pole."_s,
          u"Poz. 369 "_s + pit36 + u"URZAD SKARBOWY, a obliczono i zapisano puste pole."_s,
          u"Poz. 309 "_s + pit36 + u"kwadrat 2, a obliczono i zapisano puste pole."_s}},
        // The spouse's PIT-36 with the PIT/D beside the taxpayer's return takes the
        // taxpayer's data, and files alone (box 1 of 6).
        {u"batch/pit36_calc_40pct.txt"_s, u"dab"_s, {},
         spouseBlock(u"PIT36_12"_s, u"dab"_s,
                     {u"6=0001"_s, u"9=\"DAB\""_s, u"10=\"ANNA\""_s, u"308=001"_s, u"310=1111111111"_s,
                      u"359=\"JAN NOWAK\""_s, u"369=\"US\""_s}),
         1,
         {u"Poz. 310 "_s + spouse36 + u"1111111111, a obliczono i zapisano 1234563218."_s,
          u"Poz. 359 "_s + spouse36 + u"JAN NOWAK, a obliczono i zapisano DAB PIOTR."_s,
          u"Poz. 369 "_s + spouse36 + u"US, a obliczono i zapisano URZĄD SKARBOWY WARSZAWA-ŚRÓDMIEŚCIE."_s,
          u"Poz. 6 "_s + spouse36 + u"kwadrat 3, a obliczono i zapisano kwadrat 1."_s}},
        // The same data written in another shape (the spouse's return itself is not filled
        // in whole).
        {u"batch/pit36_calc_40pct.txt"_s, u"dab"_s, {},
         spouseBlock(u"PIT36_12"_s, u"dab"_s,
                     {u"6=01"_s, u"9=\"DAB\""_s, u"10=\"ANNA\""_s, u"308=001"_s, u"310=123-456-32-18"_s,
                      u"359=\"Dab  Piotr\""_s}),
         1, {}},
        {u"batch/pit28_sets.txt"_s, u"handlarz"_s, {},
         spouseBlock(u"PIT28_13"_s, u"handlarz"_s,
                     {u"6=01"_s, u"7=\"KUPIEC\""_s, u"8=\"ANNA\""_s, u"131=001"_s, u"133=1111111111"_s,
                      u"433=\"JAN NOWAK\""_s, u"434=\"US\""_s}),
         1,
         {u"Poz. 133 "_s + spouse28 + u"1111111111, a obliczono i zapisano 5261045719."_s,
          u"Poz. 433 "_s + spouse28 + u"JAN NOWAK, a obliczono i zapisano KUPIEC JAN."_s,
          u"Poz. 434 "_s + spouse28 + u"US, a obliczono i zapisano URZĄD SKARBOWY WARSZAWA-ŚRÓDMIEŚCIE."_s}},
        // 101 and 102 follow the purpose of the form (4).
        {u"batch/nip3_pit37.txt"_s, u"kowal-nip3"_s, {u"102=01"_s}, {}, 1,
         {u"Poz. 102 "_s + nip3 + u"kwadrat 1, a obliczono i zapisano puste pole."_s}},
        {u"batch/nip3_pit37.txt"_s, u"kowal-nip3"_s, {u"4=01"_s, u"101=01"_s}, {}, 1,
         {u"Poz. 101 "_s + nip3 + u"kwadrat 1, a obliczono i zapisano puste pole."_s}},
        // The year of the first PIT/O.
        {u"batch/pit37_pito_alone.txt"_s, u"zielinska_o"_s, {u"3=2006"_s}, {}, 1,
         {u"Poz. 3 dokumentu PITO_15 (blok 2, ID zielinska_o) jest obliczana: podano 2006, a obliczono i "
          "zapisano 2007."_s}},
        // A payment slip copies the office, the payer and the return from its return.
        {u"batch/pit37_uspw.txt"_s, u"nowak_uspw"_s,
         {u"1=\"URZAD SKARBOWY W LUBINIE\""_s, u"9=\"5261040805\""_s, u"12=\"PIT-36\""_s}, {}, 1,
         {u"Poz. 1 "_s + slip + u"URZAD SKARBOWY W LUBINIE, a obliczono i zapisano URZĄD SKARBOWY W BOLESŁAWCU."_s,
          u"Poz. 9 "_s + slip + u"5261040805, a obliczono i zapisano 1234563218."_s,
          u"Poz. 12 "_s + slip + u"PIT-36, a obliczono i zapisano PIT-37."_s}},
        // The form's own shapes: the sex given as a letter goes into its boxes, an old
        // account number is made whole.
        {u"batch/nip1_nipb.txt"_s, u"nowak-nip1"_s, {u"316=\"K\""_s}, {}, 0, {}},
        {u"batch/pit37_uspw.txt"_s, u"sam_uspw"_s, {u"3=\"10101010000012345\""_s}, {}, 0, {}},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        const TRun run = runProgram(setChanged(dir.path(), c.fixture, c.id, c.set, c.more));
        const std::string what = c.set.join(u' ').toStdString() + ": " + run.errors.toStdString();
        EXPECT_EQ(run.exitCode, c.status) << what;
        if (c.told.isEmpty()) {
            EXPECT_FALSE(run.errors.contains(u"jest obliczana"_s)) << what;
        }
        for (const QString& told : c.told)
            EXPECT_EQ(run.errors.count(told), 1) << qPrintable(told) << "\n" << what;
        EXPECT_FALSE(run.output.isEmpty()) << what;
    }
}

// A position in whole złoty reads an amount written with zero grosze ("N.00") as any other
// position does: a complete return so written is read, computed and checked in silence.
TEST(Pit37Batch, WholeZlotyPositionsReadZeroGroszeAsEveryPosition)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The fixture's hand-worked 100 and 112, each written in every form an amount takes.
    for (const QStringList& add : {QStringList{u"100=43862.00"_s, u"112=4311.00"_s},
                                   QStringList{u"100=\"43 862,00\""_s, u"112=4311"_s}}) {
        const TRun run = runProgram(setChanged(dir.path(), u"pit37/batch_returns.txt"_s, u"kowalski"_s, add));
        const std::string what = add.join(u' ').toStdString() + ": " + run.errors.toStdString();
        EXPECT_EQ(run.exitCode, 0) << what;
        EXPECT_FALSE(run.errors.contains(u"UWAGA"_s, Qt::CaseInsensitive)) << what;
    }
}

// The program's own output, read back, is taken as given: no message and a clean status
// (the empty request for an organisation it writes as 0.00 once took the 1% away).
TEST(Pit37Batch, ItsOwnOutputReadBackIsTakenAsGiven)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QString& input :
         {u"pit37/batch_returns.txt"_s, u"batch/pit37_pito_joint.txt"_s, u"batch/pit37_pitd.txt"_s,
          u"batch/pit37_uspw.txt"_s, u"batch/pit36_pitb.txt"_s, u"batch/pit36l_sets.txt"_s,
          u"batch/pit28_sets.txt"_s, u"batch/pit38_sets.txt"_s, u"batch/nip3_pit37.txt"_s}) {
        const TRun first = runProgram(QStringLiteral(ZEFO_FIXTURES "/") + input);
        ASSERT_FALSE(first.output.isEmpty()) << qPrintable(input) << ": " << first.errors.toStdString();
        QFile f(dir.filePath(u"own.txt"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(first.output);
        f.close();
        const TRun again = runProgram(f.fileName());
        EXPECT_EQ(again.exitCode, 0) << qPrintable(input) << ": " << again.errors.toStdString();
        EXPECT_FALSE(again.errors.contains(u"uwaga"_s, Qt::CaseInsensitive))
            << qPrintable(input) << ": " << again.errors.toStdString();
    }
}

// A huge value in a message is named by its beginning, not printed whole.
TEST(Pit37Batch, AHugeValueIsNamedByItsBeginning)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString huge(100'000, u'9');
    const QString letters(100'000, u'X');
    const struct {
        QString line;
        QString told;
    } cases[] = {
        {u"39="_s + huge,
         u"W poz. 39 dokumentu PIT37_12 (blok 1, ID kowalski) wartość \""_s + huge.left(200)
             + u"…\" nie została odczytana jako liczba."_s},
        {u"ProjectSymbol="_s + letters, u"Nie znaleziono definicji dokumentu o symbolu "_s + letters.left(200) + u"… ."_s},
    };
    for (const auto& c : cases) {
        const TRun run = runProgram(returnWith(dir.path(), c.line, true));
        EXPECT_TRUE(run.errors.contains(c.told)) << run.errors.left(400).toStdString();
        EXPECT_LT(run.errors.size(), 1000) << run.errors.left(400).toStdString();
    }
}

}   // namespace
