#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/Codec1250.h"
#include "../BatchEnvironment.h"

using namespace Qt::StringLiterals;

// Sets whose documents the program cannot all open, or whose IDs clash, through the
// built program's batch command line (-DTX= -CALC= -DTXOUT= -HIDE=) on the built-in PIT-37.

namespace {

// One PIT-37 return: an employee, to pay 161 zl (field 114) once computed.
QStringList kowalski(const QString& Id, const QString& ProjectFileName, const QStringList& ExtraParams = {})
{
    return QStringList{u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol=PIT37_12"_s,
                       u"ProjectFileName="_s + ProjectFileName, u"[PARAM]"_s, u"ID="_s + Id}
        + ExtraParams
        + QStringList{u"[FormulData]"_s, u"1=1234563218"_s,    u"6=01"_s,          u"8=01"_s,
                      u"9=\"KOWALSKI\""_s, u"10=\"JAN\""_s,     u"12=44051401359"_s, u"35=52340.00"_s,
                      u"436=1302.00"_s,    u"39=4150"_s,        u"299=7175.81"_s,    u"314=3500.33"_s,
                      u"7=\"URZĄD SKARBOWY WARSZAWA-ŚRÓDMIEŚCIE\""_s, u"11=14-05-1944"_s, u"13=MAZOWIECKIE"_s,
                      u"14=WARSZAWA"_s,    u"15=WARSZAWA"_s,    u"17=10"_s,          u"19=WARSZAWA"_s,
                      u"20=00-950"_s,      u"21=WARSZAWA"_s,    u"[ENDDATA]"_s};
}

// A document of a form this program does not have.
const QStringList kUnknown{u"[Files]"_s,
                           u"ProjectSymbol=PIT99_1"_s,
                           u"ProjectFileName=C:\\Program Files\\Inny program\\PIT99_1.AFDef"_s,
                           u"[PARAM]"_s,
                           u"ID=obcy"_s,
                           u"UC=Formularz innego programu"_s,
                           u"[FormulData]"_s,
                           u"1=\"Zażółć, gęślą jaźń\""_s,
                           u"20=1234.5,dt=1"_s,
                           u"21=  dwie spacje  "_s};

QByteArray bytesOf(const QStringList& Lines)
{
    return Codec1250::fromUnicode(Lines.join(u"\r\n"_s) + u"\r\n"_s);
}

struct TBatchResult {
    int ExitCode = -1;
    QByteArray Output;   // the -DTXOUT= file
    QString Errors;      // what the program said
};

TBatchResult runBatch(const QStringList& Input)
{
    TBatchResult result;
    QTemporaryDir dir;
    if (!dir.isValid())
        return result;
    const QString in = dir.filePath(u"in.txt"_s);
    const QString out = dir.filePath(u"out.txt"_s);
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly))
        return result;
    f.write(bytesOf(Input));
    f.close();

    const QProcessEnvironment env = BatchEnvironment(dir.path());
    QProcess app;
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(ZEFO_APP_BINARY), {u"-DTX="_s + in, u"-CALC="_s, u"-DTXOUT="_s + out, u"-HIDE="_s});
    if (!app.waitForFinished(120000))
        return result;
    result.ExitCode = app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -1;
    result.Errors = QString::fromLocal8Bit(app.readAllStandardError());
    QFile written(out);
    if (written.open(QIODevice::ReadOnly))
        result.Output = written.readAll();
    return result;
}

// Each "[BEGINDATA]" block of a transfer text as its lines, in order.
QList<QStringList> blocksOf(const QByteArray& Text)
{
    QList<QStringList> blocks;
    for (const QString& line : Codec1250::toUnicode(Text).split(u"\r\n"_s)) {
        if (line == u"[BEGINDATA]"_s)
            blocks.append(QStringList());
        else if (!blocks.isEmpty())
            blocks.last() << line;
    }
    return blocks;
}

// The value part of "key=..." in the block's section, or a null text.
QString valueIn(const QStringList& Block, const QString& Section, const QString& Key)
{
    QString current;
    for (const QString& line : Block) {
        if (line.startsWith(u'[')) {
            current = line;
            continue;
        }
        if (current == Section && line.startsWith(Key + u'='))
            return line.mid(Key.size() + 1);
    }
    return QString();
}

}   // namespace

// The unknown form's block is written back byte for byte; the return after it, whose
// definition is named by a path of another machine, is loaded and computed. The run
// names the block it could not compute and ends with a failure status.
TEST(BatchLoad, UnopenableBlockIsWrittenBackUntouchedAndTheRestComputed)
{
    const QStringList input = QStringList{u"[BEGINDATA]"_s} + kUnknown + QStringList{u"[ENDDATA]"_s}
        + kowalski(u"kowalski"_s, u"/home/jan/Zefo 2007/PIT37_12.AFDef"_s);
    const TBatchResult r = runBatch(input);
    ASSERT_EQ(r.ExitCode, 1) << r.Errors.toStdString();
    EXPECT_TRUE(r.Output.contains(bytesOf(kUnknown + QStringList{u"[ENDDATA]"_s}))) << r.Output.toStdString();
    EXPECT_TRUE(r.Errors.contains(u"Dokument PIT99_1 (blok 1, ID obcy) nie został otwarty ani obliczony"_s))
        << r.Errors.toStdString();
    EXPECT_FALSE(r.Errors.contains(u"kowalski"_s)) << r.Errors.toStdString();

    const QList<QStringList> blocks = blocksOf(r.Output);
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(valueIn(blocks[0], u"[FileInfo]"_s, u"UseSymbols"_s), u"PIT99_1,PIT37_12"_s);
    EXPECT_EQ(valueIn(blocks[1], u"[PARAM]"_s, u"ID"_s), u"kowalski"_s);
    EXPECT_EQ(valueIn(blocks[1], u"[FormulData]"_s, u"35"_s), u"52340.00"_s);
    EXPECT_EQ(valueIn(blocks[1], u"[FormulData]"_s, u"114"_s), u"161.00"_s);
}

// Two documents of one text with the same ID: both are loaded, computed and written with
// the ID as given, and the run names them.
TEST(BatchLoad, ClashingIdsAreNamedAndEveryDocumentIsWritten)
{
    const TBatchResult r = runBatch(kowalski(u"kowalski"_s, u"PIT37_12.AFDef"_s)
                                    + kowalski(u"kowalski"_s, u"PIT37_12.AFDef"_s));
    ASSERT_EQ(r.ExitCode, 1) << r.Errors.toStdString();
    EXPECT_TRUE(r.Errors.contains(u"Dokumenty PIT37_12 (blok 1, ID kowalski) i PIT37_12 (blok 2, ID kowalski) mają "
                                  u"to samo ID kowalski."_s))
        << r.Errors.toStdString();
    const QList<QStringList> blocks = blocksOf(r.Output);
    ASSERT_EQ(blocks.size(), 2) << r.Errors.toStdString();
    for (const QStringList& block : blocks)
        EXPECT_EQ(valueIn(block, u"[PARAM]"_s, u"ID"_s), u"kowalski"_s);
    for (const QStringList& block : blocks)
        EXPECT_EQ(valueIn(block, u"[FormulData]"_s, u"114"_s), u"161.00"_s);
}

// The user's captions of a document come out of a batch run as they went in.
TEST(BatchLoad, UserCaptionsAreKept)
{
    const TBatchResult r = runBatch(
        kowalski(u"kowalski"_s, u"PIT37_12.AFDef"_s, {u"UC=Zeznanie Jana Kowalskiego"_s, u"USC=Jan K."_s}));
    ASSERT_EQ(r.ExitCode, 0) << r.Errors.toStdString();
    const QList<QStringList> blocks = blocksOf(r.Output);
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(valueIn(blocks[0], u"[PARAM]"_s, u"UC"_s), u"Zeznanie Jana Kowalskiego"_s);
    EXPECT_EQ(valueIn(blocks[0], u"[PARAM]"_s, u"USC"_s), u"Jan K."_s);
}
