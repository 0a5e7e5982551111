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

// The first return of the fixture with the lines Drop left out and Add put before its end.
QString returnChanged(const QString& Dir, const QStringList& Drop, const QStringList& Add)
{
    QStringList lines = readLines(QStringLiteral(ZEFO_FIXTURES "/pit37/batch_returns.txt"));
    lines = lines.mid(0, lines.indexOf(u"[ENDDATA]"_s));
    for (const QString& key : Drop)
        lines.removeIf([&](const QString& Line) { return Line.startsWith(key + u'='); });
    lines << Add << u"[ENDDATA]"_s;
    QFile f(Dir + u"/in.txt"_s);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Codec1250::fromUnicode(lines.join(u"\r\n"_s) + u"\r\n"_s));
    return f.fileName();
}

// A value given for a position the return computes and that the calculation writes over
// with another is named, as given and as computed, and the run fails; a value equal to the
// computed one, however written, is no fault.
TEST(Pit37Batch, AGivenValueTheCalculationReplacesIsNamed)
{
    const QString named = u"dokumentu PIT37_12 (blok 1, ID kowalski) jest obliczana: podano "_s;
    const struct {
        QStringList drop;
        QStringList add;
        QString told;   // empty: nothing
    } cases[] = {
        // 89 is the social contributions of 89a (field 299), none when 89a is empty.
        {{u"299"_s}, {u"89=4113.00"_s}, u"Poz. 89 "_s + named + u"4 113,00, a obliczono i zapisano 0,00."_s},
        // With 89a = 7 175,81, within the income 51 038,00, 89 is 7 175,81.
        {{}, {u"89=4113.00"_s}, u"Poz. 89 "_s + named + u"4 113,00, a obliczono i zapisano 7 175,81."_s},
        {{}, {u"89=7175.81"_s}, {}},
        {{}, {u"89=\"7 175,81\""_s}, {}},
        // To pay: 4 311 - 4 150 = 161,00 (the fixture's hand-worked result).
        {{}, {u"114=500.00"_s}, u"Poz. 114 "_s + named + u"500,00, a obliczono i zapisano 161,00."_s},
        {{}, {u"114=161"_s}, {}},
        // Nor is a value the position cannot read lost in silence when the calculation
        // writes over it (100 is in whole złoty; the fixture's 100 is 43 862).
        {{}, {u"100=43862.50"_s}, u"W poz. 100 dokumentu PIT37_12 (blok 1, ID kowalski) wartość \"43862.50\" nie została "
                                  "odczytana jako liczba, a obliczono i zapisano 43 862,00."_s},
        {{}, {u"114=16x"_s}, u"W poz. 114 dokumentu PIT37_12 (blok 1, ID kowalski) wartość \"16x\" nie została "
                             "odczytana jako liczba, a obliczono i zapisano 161,00."_s},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        const TRun run = runProgram(returnChanged(dir.path(), c.drop, c.add));
        const std::string what = c.add.join(u' ').toStdString() + ": " + run.errors.toStdString();
        if (c.told.isEmpty()) {
            EXPECT_EQ(run.exitCode, 0) << what;
            EXPECT_FALSE(run.errors.contains(u"jest obliczana"_s)) << what;
        } else {
            EXPECT_EQ(run.exitCode, 1) << what;
            EXPECT_TRUE(run.errors.contains(c.told)) << what;
        }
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
        const TRun run = runProgram(returnChanged(dir.path(), {}, add));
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
