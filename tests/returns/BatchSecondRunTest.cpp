// One run gives the finished set: the program's output, run again, gives every value the same.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>

#include "BatchRun.h"

using namespace Qt::StringLiterals;
using namespace batchrun;

namespace {

// The values of one run of Input, and of a run of what that run wrote.
std::pair<TValues, TValues> runTwice(const QString& Input, const QString& Dir)
{
    const TRun first = runProgram(Input);
    EXPECT_FALSE(first.output.isEmpty()) << qPrintable(Input) << ": " << first.errors.toStdString();
    QFile own(Dir + u"/own.txt"_s);
    EXPECT_TRUE(own.open(QIODevice::WriteOnly));
    own.write(first.output);
    own.close();
    const TRun again = runProgram(own.fileName());
    const auto values = [](const TRun& Run) {
        return transferValues(QString::fromLatin1(Run.output).remove(u'\r').split(u'\n'));
    };
    return {values(first), values(again)};
}

// The blocks of a fixture set, each from its [BEGINDATA] to its [ENDDATA].
QList<QStringList> blocksOf(const QString& Fixture)
{
    QList<QStringList> blocks;
    for (const QString& line : readLines(QStringLiteral(ZEFO_FIXTURES "/batch/") + Fixture)) {
        if (line == u"[BEGINDATA]"_s)
            blocks.append(QStringList());
        if (!blocks.isEmpty() && !line.isEmpty())
            blocks.last() << line;
    }
    return blocks;
}

// Block with Lines put in at the start of its data and attached to the return MainId.
QStringList attached(QStringList Block, const QString& MainId, const QStringList& Lines)
{
    for (QString& line : Block)
        if (line.startsWith(u"MDID1="_s))
            line = u"MDID1="_s + MainId;
    const qsizetype data = Block.indexOf(u"[FormulData]"_s) + 1;
    for (qsizetype i = 0; i < Lines.size(); ++i)
        Block.insert(data + i, Lines[i]);
    return Block;
}

// A joint return with its PIT/O, PIT/D and PIT-2K: the PIT/O given both spouses' NIPs and
// names as the return gives them, the PIT/D given none (each other attachment's sibling
// is blank), the PIT-2K given other ones (the return's come first): whatever the
// attachments' order, one run leaves the return's on every attachment, and a second run
// changes nothing.
TEST(BatchSecondRun, EveryAttachmentKeepsBothSpousesInAnyOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QList<QStringList> joint = blocksOf(u"pit37_pito_joint.txt"_s);
    const QList<QStringList> housing = blocksOf(u"pit37_pitd.txt"_s);
    ASSERT_EQ(joint.size(), 2);
    ASSERT_EQ(housing.size(), 3);
    const QStringList nips{u"1234563218"_s, u"2234567412"_s};
    const QStringList names{u"KOWALSKI"_s, u"JAN"_s, u"KOWALSKA"_s, u"EWA"_s};
    // Taxpayer's surname and name, then the spouse's, as each form numbers them; what the
    // attachment is given.
    const struct {
        QString id;
        QStringList block;
        QStringList persons;
        QStringList nips, names;
    } attachments[] = {
        {u"kowalscy_o"_s, joint[1], {u"5"_s, u"6"_s, u"9"_s, u"10"_s}, nips, names},
        {u"nowak_d"_s, housing[1], {u"4"_s, u"5"_s, u"17"_s, u"18"_s}, {}, {}},
        {u"nowak_2k"_s,
         housing[2],
         {u"3"_s, u"4"_s, u"16"_s, u"17"_s},
         {u"5260001246"_s, u"6220004372"_s},
         {u"NOWAK"_s, u"PIOTR"_s, u"NOWAK"_s, u"ANNA"_s}},
    };
    QList<QStringList> blocks;
    for (const auto& a : attachments) {
        // The fixture's own persons go; only what the case gives stays.
        QStringList block = a.block;
        for (const QString& key : QStringList{u"1"_s, u"2"_s} + a.persons)
            block.removeIf([&](const QString& l) { return l.startsWith(key + u'='); });
        QStringList given;
        for (qsizetype i = 0; i < a.nips.size(); ++i)
            given << u"%1=%2"_s.arg(i + 1).arg(a.nips[i]);
        for (qsizetype i = 0; i < a.names.size(); ++i)
            given << a.persons[i] + u"=\""_s + a.names[i] + u'"';
        blocks << attached(block, u"kowalscy"_s, given);
    }
    std::vector<int> order{0, 1, 2};
    do {
        SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2]);
        QStringList text = joint[0];
        for (const int i : order)
            text << blocks[i];
        QFile in(dir.filePath(u"set.txt"_s));
        ASSERT_TRUE(in.open(QIODevice::WriteOnly));
        in.write(text.join(u"\r\n"_s).toLatin1() + "\r\n");
        in.close();
        const auto [once, twice] = runTwice(in.fileName(), dir.path());
        for (const auto& a : attachments) {
            const QHash<QString, QString>& got = once[a.id];
            EXPECT_EQ(got.value(u"1"_s), nips[0]) << qPrintable(a.id);
            EXPECT_EQ(got.value(u"2"_s), nips[1]) << qPrintable(a.id);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(got.value(a.persons[i]), names[i]) << qPrintable(a.id) << " field " << qPrintable(a.persons[i]);
        }
        EXPECT_EQ(once[u"kowalscy"_s].value(u"9"_s), names[0]);
        EXPECT_EQ(once[u"kowalscy"_s].value(u"23"_s), names[3]);
        EXPECT_EQ(once, twice);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(BatchSecondRun, EachFixtureIsFinishedInOneRun)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir batch(QStringLiteral(ZEFO_FIXTURES "/batch"));
    QStringList inputs{QStringLiteral(ZEFO_FIXTURES "/pit37/batch_returns.txt")};
    for (const QString& name : batch.entryList({u"*.txt"_s}, QDir::Files, QDir::Name))
        if (!name.endsWith(u"expected.txt"_s) && name != u"batch_1.txt"_s && name != u"in.txt"_s)
            inputs << batch.filePath(name);
    for (const QString& input : inputs) {
        const auto [once, twice] = runTwice(input, dir.path());
        EXPECT_FALSE(once.isEmpty()) << qPrintable(input);
        EXPECT_EQ(once, twice) << qPrintable(input);
    }
}

}   // namespace
