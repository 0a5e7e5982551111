// What the batch reads comes back in what it writes: every ID and MDID line, and every value
// of a position nothing computes, as it was given; or the run names what it changed.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include <iterator>
#include <tuple>

#include "BatchRun.h"
#include "foundation/UF3I.h"
#include "platform/Codec1250.h"

using namespace Qt::StringLiterals;
using namespace batchrun;

namespace {

QStringList textLines(const QByteArray& Bytes)
{
    QStringList lines = Codec1250::toUnicode(Bytes).remove(u'\r').split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString written(const QTemporaryDir& Dir, const QString& Name, const QStringList& Lines)
{
    QFile f(Dir.filePath(Name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Codec1250::fromUnicode(Lines.join(u"\r\n"_s) + u"\r\n"_s));
    return f.fileName();
}

// The run of Input, with or without -CALC=: each line of Told is said once, and the same
// input run again writes the same output.
TRun runTelling(const QTemporaryDir& Dir, const QStringList& Input, bool Calc, const QStringList& Told)
{
    const QString in = written(Dir, u"in.txt"_s, Input);
    const TRun run = runProgram(in, Calc);
    for (const QString& told : Told)
        EXPECT_EQ(run.errors.count(told), 1) << run.errors.toStdString();
    // One input, one output.
    EXPECT_EQ(runProgram(in, Calc).output, run.output);
    return run;
}

// One block of a transfer text as the comparison sees it.
struct TBlock {
    QString ID;
    QStringList MainIDs;
    QList<std::pair<QString, QString>> Fields;   // key, the rest of its line
};

QList<TBlock> blocksOf(const QStringList& Lines)
{
    QList<TBlock> blocks;
    QString section;
    for (const QString& line : Lines) {
        if (line.startsWith(u'[')) {
            section = line.toUpper();
            if (section == u"[BEGINDATA]"_s)
                blocks.append(TBlock());
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || blocks.isEmpty())
            continue;
        const QString key = line.left(eq);
        if (section == u"[PARAM]"_s && key == u"ID"_s)
            blocks.last().ID = line.mid(eq + 1);
        else if (section == u"[PARAM]"_s && key.startsWith(u"MDID"_s))
            blocks.last().MainIDs << line.mid(eq + 1);
        else if (section == u"[FORMULDATA]"_s)
            blocks.last().Fields.append({key, line.mid(eq + 1)});
    }
    return blocks;
}

// Every block of the input comes back with its ID and MDID lines, and each value given
// comes back as it was (marked, where it could not be read, to be read as typed), unless
// the run names its position in that block.
void expectGivenOrNamed(const QStringList& Input, const TRun& Run)
{
    const QList<TBlock> given = blocksOf(Input);
    const QList<TBlock> got = blocksOf(textLines(Run.output));
    ASSERT_EQ(got.size(), given.size()) << Run.errors.toStdString();
    for (qsizetype b = 0; b < given.size(); ++b) {
        SCOPED_TRACE(b + 1);
        EXPECT_EQ(got[b].ID, given[b].ID);
        EXPECT_EQ(got[b].MainIDs, given[b].MainIDs);
        QHash<QString, QString> out;
        for (const auto& [key, rest] : got[b].Fields)
            out.insert(key, rest.endsWith(u",sv=0"_s) ? rest.chopped(5) : rest);
        for (const auto& [key, rest] : given[b].Fields) {
            if (out.value(key) == rest)
                continue;
            const QRegularExpression named(u"[Pp]oz\\. (\\S+ \\()?"_s + QRegularExpression::escape(key)
                                           + u"\\)? dokumentu \\S+ \\(blok %1,"_s.arg(b + 1));
            EXPECT_TRUE(named.match(Run.errors).hasMatch())
                << qPrintable(key) << ": given " << qPrintable(rest) << ", written " << qPrintable(out.value(key));
        }
    }
}

// A main return of each form, alone, with the positions of whole złoty the calculation
// writes.
struct TForm {
    QString fixture, id;
    QStringList whole;
};
const TForm kForms[] = {
    {u"pit37/batch_returns.txt"_s, u"kowalski"_s, {u"100"_s, u"112"_s}},
    {u"batch/pit36_calc_40pct.txt"_s, u"dab"_s, {u"161"_s, u"177"_s, u"181"_s}},
    {u"batch/pit36l_sets.txt"_s, u"nowak"_s, {u"43"_s, u"51"_s, u"52"_s}},
    {u"batch/pit38_sets.txt"_s, u"zysk"_s, {u"29"_s, u"34"_s, u"43"_s}},
    {u"batch/pit28_sets.txt"_s, u"handlarz"_s, {u"81"_s, u"83"_s, u"85"_s, u"104"_s, u"108"_s, u"109"_s}},
};

// The block of the fixture whose ID is Id.
QStringList fixtureBlock(const QString& Fixture, const QString& Id)
{
    const QStringList all = readLines(QStringLiteral(ZEFO_FIXTURES "/") + Fixture);
    qsizetype begin = all.indexOf(u"ID="_s + Id), end = begin;
    EXPECT_GE(begin, 0) << qPrintable(Id);
    while (begin > 0 && all[begin] != u"[BEGINDATA]"_s)
        --begin;
    while (end < all.size() && all[end] != u"[ENDDATA]"_s)
        ++end;
    return all.mid(begin, end - begin) << u"[ENDDATA]"_s;
}

// The return as the batch writes it without computing: values in storage form, no file
// info, the ID given anew.
QStringList storedBlock(const QTemporaryDir& Dir, const TForm& Form, const QString& Id)
{
    const TRun run = runProgram(written(Dir, u"base.txt"_s, fixtureBlock(Form.fixture, Form.id)), false);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    QStringList block;
    bool fileInfo = false;
    for (const QString& line : textLines(run.output)) {
        if (line.startsWith(u'['))
            fileInfo = line == u"[FileInfo]"_s;
        if (!fileInfo)
            block << (line.startsWith(u"ID="_s) ? u"ID="_s + Id : line);
    }
    return block;
}

// The first line of Lines that starts with Start, -1 for none.
qsizetype lineOf(const QStringList& Lines, const QString& Start)
{
    for (qsizetype i = 0; i < Lines.size(); ++i)
        if (Lines[i].startsWith(Start))
            return i;
    return -1;
}

// Block's line of Key given Value instead (added when it has none).
QStringList with(QStringList Block, const QString& Key, const QString& Value)
{
    const qsizetype at = lineOf(Block, Key + u'=');
    if (at >= 0)
        Block[at] = Key + u'=' + Value;
    else
        Block.insert(Block.indexOf(u"[FormulData]"_s) + 1, Key + u'=' + Value);
    return Block;
}

QStringList withMains(QStringList Block, const QStringList& Mains)
{
    qsizetype at = lineOf(Block, u"ID="_s) + 1;
    for (qsizetype i = 0; i < Mains.size(); ++i)
        Block.insert(at++, u"MDID%1=%2"_s.arg(i + 1).arg(Mains[i]));
    return Block;
}

// The first position given an amount with grosze: one the form reads to the grosz.
QString amountKey(const QStringList& Block, const QStringList& Whole)
{
    static const QRegularExpression amount(u"^(\\d+)=\\d+\\.\\d\\d$"_s);
    for (const QString& line : Block)
        if (const auto m = amount.match(line); m.hasMatch() && !Whole.contains(m.captured(1)))
            return m.captured(1);
    return QString();
}

// Each shape of input through each form, with and without -CALC=: what comes back is what
// was given, or the run names it and ends with status 1.
// One form a test: each runs the program some thirty times.
class BatchRoundTrip : public ::testing::TestWithParam<std::size_t> {};

TEST_P(BatchRoundTrip, WhatWasGivenComesBackOrIsNamed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        const TForm& form = kForms[GetParam()];
        SCOPED_TRACE(qPrintable(form.id));
        const QStringList a = storedBlock(dir, form, u"k01"_s);
        const QString symbol = a[lineOf(a, u"ProjectSymbol="_s)].mid(14);
        const auto name = [&](int Block, const QString& Id) {
            return u"%1 (blok %2, ID %3)"_s.arg(symbol).arg(Block).arg(Id);
        };
        QStringList grosze = a;
        for (const QString& key : form.whole)
            grosze = with(grosze, key, key + u"26.50"_s);
        const QString amount = amountKey(a, form.whole);
        ASSERT_FALSE(amount.isEmpty());
        const struct {
            const char* shape;
            QStringList input;
            QStringList told;   // lines the run must say, without -CALC= and with it
        } shapes[] = {
            {"the same ID twice",
             a + a,
             {u"Dokumenty %1 i %2 mają to samo ID k01."_s.arg(name(1, u"k01"_s), name(2, u"k01"_s))}},
            {"main returns in a circle, one naming no document",
             withMains(a, {u"k02"_s, u"k0l"_s}) + withMains(with(a, u"ID"_s, u"k02"_s), {u"k01"_s}),
             {u"Dokumenty główne (MDID) zataczają koło"_s,
              u"Żaden dokument nie ma ID k0l, podanego jako dokument główny (MDID) dokumentu %1."_s.arg(
                  name(1, u"k01"_s))}},
            {"grosze in positions of whole złoty", grosze,
             {u"W poz. %1 dokumentu %2 wartość \"%1"_s.arg(form.whole.first(), name(1, u"k01"_s))
              + u"26.50\" nie została odczytana jako liczba"_s}},
            {"less than a grosz", with(a, amount, u"56400.005"_s),
             {u"W poz. %1 dokumentu %2 wartość \"56400.005\" nie została odczytana jako liczba"_s.arg(
                 amount, name(1, u"k01"_s))}},
            {"a comma outside quotes", with(a, amount, u"56400,00"_s), {}},
        };
        for (const auto& shape : shapes)
            for (const bool calc : {false, true}) {
                SCOPED_TRACE(shape.shape);
                SCOPED_TRACE(calc ? "-CALC=" : "without -CALC=");
                const TRun run = runTelling(dir, shape.input, calc, shape.told);
                EXPECT_EQ(run.exitCode, 1);
                if (calc)
                    continue;
                expectGivenOrNamed(shape.input, run);
                // Read again, the output is refused again.
                const TRun again = runProgram(written(dir, u"again.txt"_s, textLines(run.output)), calc);
                EXPECT_EQ(again.exitCode, 1);
                for (const QString& told : shape.told)
                    EXPECT_EQ(again.errors.count(told), 1) << again.errors.toStdString();
            }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryForm, BatchRoundTrip, ::testing::Range(std::size_t(0), std::size(kForms)));

}   // namespace

namespace {

// The block with Lines put in after its first line that starts with After.
QStringList inserted(QStringList Block, const QString& After, const QStringList& Lines)
{
    qsizetype at = lineOf(Block, After) + 1;
    for (const QString& line : Lines)
        Block.insert(at++, line);
    return Block;
}

// The block without its first line that starts with Start.
QStringList without(QStringList Block, const QString& Start)
{
    Block.removeAt(lineOf(Block, Start));
    return Block;
}

// A block of Form under the return of ID k01 by Alias, with Lines for its fields.
QStringList attached(const QString& Form, const QString& Alias, const QStringList& Lines)
{
    return QStringList{u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol="_s + Form,
                       u"ProjectFileName="_s + Form + u".AFDef"_s, u"[PARAM]"_s, u"ID=k01_z"_s, u"MDID1=k01"_s,
                       u"ALIAS="_s + Alias, u"[FormulData]"_s}
        + Lines + QStringList{u"[ENDDATA]"_s};
}

// The blocks of a transfer text as the records of a saved set (-D=), the first saying
// whose file it is.
QString savedSet(const QTemporaryDir& Dir, const QStringList& Text)
{
    const QString path = Dir.filePath(u"set.ZEFO2007NG"_s);
    QFile::remove(path);
    TF3IFile file(path, true);
    QStringList record;
    bool first = true;
    for (const QString& line : Text) {
        if (line == u"[BEGINDATA]"_s)
            continue;
        if (line != u"[ENDDATA]"_s) {
            record << line;
            if (first && line.startsWith(u"ProjectSymbol="_s))
                record << u"DedicationId=ZEFO2006NG_1_1"_s;
            continue;
        }
        file.WriteStrings(record, true, QString(), false);
        record.clear();
        first = false;
    }
    EXPECT_TRUE(file.SaveToDisk());
    return path;
}

// A run of the program on a saved set (-D=), with or without -CALC=.
TRun runSavedSet(const QString& File, bool Calc)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(u"out.txt"_s);
    QProcess app;
    app.setProcessEnvironment(BatchEnvironment(dir.path()));
    QStringList args{u"-D="_s + File, u"-DTXOUT="_s + out, u"-HIDE="_s};
    if (Calc)
        args.insert(1, u"-CALC="_s);
    app.start(QStringLiteral(ZEFO_APP_BINARY), args);
    EXPECT_TRUE(app.waitForFinished(120000));
    TRun run{app.exitCode(), QString::fromLocal8Bit(app.readAllStandardError()), {}};
    QFile f(out);
    if (f.open(QIODevice::ReadOnly))
        run.output = f.readAll();
    return run;
}

}   // namespace

// Every line of a block is taken by one rule of the reader, or named with its block, ID and
// text: through the batch's -DTX= with and without -CALC=, and through -D= of a saved set.
// What was taken comes back as it was given, and one input gives one output.
// One way of reading a test (-DTX= or -D=, with or without -CALC=): each runs the program
// some thirty times.
class BatchLedgerWays : public ::testing::TestWithParam<std::tuple<bool, bool>> {};

TEST_P(BatchLedgerWays, EveryLineIsTakenAsGivenOrNamed)
{
    const auto [saved, calc] = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList a = with(fixtureBlock(u"pit37/batch_returns.txt"_s, u"kowalski"_s), u"ID"_s, u"k01"_s);
    const QString doc = u"W danych dokumentu PIT37_12 (blok 1, ID k01): "_s;
    const auto line = [](const QString& Text) { return u"(\""_s + Text + u"\") nie został odczytany"_s; };
    const struct {
        const char* shape;
        QStringList input;
        QStringList told;   // what the run says, the same whichever way the set comes
    } shapes[] = {
        {"an unquoted name with blanks", with(a, u"9"_s, u"KOWALSKI DE VILLE"_s),
         {doc + u"Wiersz 11 "_s + line(u"9=KOWALSKI DE VILLE"_s)}},
        {"an unquoted text with blanks", with(a, u"124"_s, u"FUNDACJA POMOCY DZIECIOM"_s),
         {line(u"124=FUNDACJA POMOCY DZIECIOM"_s)}},
        {"a piece after the quotes", with(a, u"9"_s, u"\"X\" DE"_s), {line(u"9=\"X\" DE"_s)}},
        {"a tag the program does not write", with(a, u"9"_s, u"X,DE=VILLE"_s), {line(u"9=X,DE=VILLE"_s)}},
        {"a quote closed in a later line", inserted(without(a, u"9="_s), u"[FormulData]"_s, {u"9=\"KOWAL"_s, u"SKI\""_s}),
         {line(u"9=\"KOWAL"_s), line(u"SKI\""_s)}},
        {"a position given twice", inserted(a, u"314="_s, {u"314=100.00"_s}),
         {line(u"314=100.00"_s) + u" tak, jak go podano: Pole \"314\" podano już w wierszu"_s}},
        {"a note given twice", inserted(a, u"ID="_s, {u"NOTE=a"_s, u"NOTE=b"_s}), {line(u"NOTE=b"_s)}},
        {"a key no position has", inserted(a, u"[FormulData]"_s, {u"3144=100.00"_s}),
         {line(u"3144=100.00"_s) + u" tak, jak go podano: W dokumencie nie odnaleziono pola: \"3144\" !"_s}},
        {"a key with a blank", inserted(a, u"[FormulData]"_s, {u"35 =100.00"_s}), {line(u"35 =100.00"_s)}},
        {"a key with a zero in front", inserted(a, u"[FormulData]"_s, {u"035=100.00"_s}), {line(u"035=100.00"_s)}},
        {"the printed name of a sub-field", inserted(without(a, u"299="_s), u"[FormulData]"_s, {u"89a=7175.81"_s}),
         {line(u"89a=7175.81"_s)}},
        {"a field line among the parameters", inserted(a, u"ID="_s, {u"35=100.00"_s}), {line(u"35=100.00"_s)}},
        {"a section the program does not know", inserted(a, u"314="_s, {u"[Dodatki]"_s, u"315=1.00"_s}),
         {line(u"[Dodatki]"_s), line(u"315=1.00"_s)}},
        {"a parameter key with blanks", inserted(a, u"ID="_s, {u"NOTE =x"_s}), {line(u"NOTE =x"_s)}},
        {"a whole date where the year alone goes", with(a, u"5"_s, u"14-05-2007"_s),
         {line(u"5=14-05-2007"_s) + u" tak, jak go podano: Na tej pozycji podaje się sam rok, a podano datę 14-05-2007"_s}},
        {"an attachment's copy of its return's NIP given otherwise", a + attached(u"PITO_15"_s, u"PITO_Z1"_s, {u"1=5260250995"_s}),
         {u"W danych dokumentu PITO_15 (blok 2, ID k01_z): Poz. 1 powtarza dane dokumentu głównego PIT37_12 (blok 1, ID "
          u"k01): podano \"5260250995\", a przepisano z niego \"1234563218\"."_s}},
        {"an attachment its return's form does not take", a + attached(u"PITB_10"_s, u"PITB_Z1"_s, {}),
         {u"W danych dokumentu PITB_10 (blok 2, ID k01_z): Dokument PIT37_12 (blok 1, ID k01) nie przyjmuje załącznika "
          u"PITB_10 pod aliasem \"PITB_Z1\""_s}},
    };
    SCOPED_TRACE(saved ? "-D=" : "-DTX=");
    SCOPED_TRACE(calc ? "-CALC=" : "without -CALC=");
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.shape);
        const QString in = saved ? savedSet(dir, shape.input) : written(dir, u"in.txt"_s, shape.input);
        const TRun run = saved ? runSavedSet(in, calc) : runProgram(in, calc);
        EXPECT_EQ(run.exitCode, 1);
        // A saved set's record has no line [BEGINDATA], and one more in [Files]: its lines
        // are numbered alike.
        for (const QString& told : shape.told)
            EXPECT_EQ(run.errors.count(told), 1) << run.errors.toStdString();
        EXPECT_FALSE(run.output.isEmpty());
        const TRun again = saved ? runSavedSet(in, calc) : runProgram(in, calc);
        EXPECT_EQ(again.output, run.output);
    }
}

INSTANTIATE_TEST_SUITE_P(BatchLedger, BatchLedgerWays, ::testing::Combine(::testing::Bool(), ::testing::Bool()));

// IDs as the blocks give them: an empty one is an ID like any other, an empty link names
// nothing, a block without an ID is written the same at every run, and LDID lines come back
// as given or are named.
TEST(BatchLedger, IDsAndLinksAreTakenAsGiven)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList a = with(fixtureBlock(u"pit37/batch_returns.txt"_s, u"kowalski"_s), u"ID"_s, u"k01"_s);
    const QStringList o = with(fixtureBlock(u"batch/pit37_pito_alone.txt"_s, u"zielinska_o"_s), u"MDID1"_s, u"k01"_s);
    const struct {
        const char* shape;
        QStringList input;
        QStringList told;
        int status;
    } shapes[] = {
        {"two blocks with an empty ID", with(a, u"ID"_s, QString()) + with(a, u"ID"_s, QString()),
         {u"Dokumenty PIT37_12 (blok 1, puste ID) i PIT37_12 (blok 2, puste ID) mają to samo ID ."_s}, 1},
        {"an empty main ID", with(a, u"ID"_s, QString()) + with(o, u"MDID1"_s, QString()),
         {u"Dokument PITO_15 (blok 2, ID zielinska_o) ma pusty wiersz MDID lub LDID"_s}, 1},
        {"a block without an ID", without(a, u"ID="_s), {}, 0},
        {"a linked ID no block has", inserted(a, u"ID="_s, {u"LDID1=k09"_s}),
         {u"Dokument PIT37_12 (blok 1, ID k01) wskazuje jako powiązany (LDID) ID k09, którego nie ma żaden dokument."_s},
         1},
        {"a block linked to itself", inserted(a, u"ID="_s, {u"LDID1=k01"_s}),
         {u"Dokument PIT37_12 (blok 1, ID k01) wskazuje jako powiązany (LDID) samego siebie."_s}, 1},
        {"two attachments under one alias", a + o + with(o, u"ID"_s, u"k01_o2"_s),
         {u"Dokumenty PITO_15 (blok 2, ID zielinska_o) i PITO_15 (blok 3, ID k01_o2) są załącznikami dokumentu "
          u"PIT37_12 (blok 1, ID k01) pod tym samym aliasem PITO_Z1"_s},
         1},
    };
    for (const auto& shape : shapes)
        for (const bool calc : {false, true}) {
            SCOPED_TRACE(shape.shape);
            SCOPED_TRACE(calc ? "-CALC=" : "without -CALC=");
            const TRun run = runTelling(dir, shape.input, calc, shape.told);
            if (!calc) {
                EXPECT_EQ(run.exitCode, shape.status) << run.errors.toStdString();
            }
            // The ID and link lines come back as given.
            const QList<TBlock> given = blocksOf(shape.input), got = blocksOf(textLines(run.output));
            ASSERT_EQ(got.size(), given.size());
            for (qsizetype b = 0; b < given.size(); ++b) {
                if (lineOf(shape.input, u"ID="_s) >= 0) {
                    EXPECT_EQ(got[b].MainIDs, given[b].MainIDs);
                }
            }
            for (const QString& ldid : shape.input.filter(u"LDID"_s))
                EXPECT_TRUE(textLines(run.output).contains(ldid)) << qPrintable(ldid);
        }
}

// What the program writes in Windows-1250 reads back as written, though its bytes happen to
// be UTF-8 too; a mark of UTF-8 before a Windows-1250 text is named, and a character the code
// page lacks, written as "?", ends the run with status 1.
TEST(BatchLedger, TextsReadBackInTheirOwnEncoding)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // No other letter of the block outside ASCII: its bytes are UTF-8 as a whole.
    const QStringList a = with(with(without(fixtureBlock(u"pit37/batch_returns.txt"_s, u"kowalski"_s), u"7="_s),
                                    u"9"_s, u"\"JÓŹWIAK\""_s),
                               u"10"_s, u"\"RÓŻA\""_s);
    const QString in = written(dir, u"in.txt"_s, a);
    const TRun run = runProgram(in, false);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QStringList out = textLines(run.output);
    EXPECT_TRUE(out.contains(u"9=JÓŹWIAK"_s) || out.contains(u"9=\"JÓŹWIAK\""_s)) << run.output.toStdString();
    EXPECT_TRUE(out.contains(u"10=RÓŻA"_s) || out.contains(u"10=\"RÓŻA\""_s)) << run.output.toStdString();
    // Read again, the output is the same.
    EXPECT_EQ(runProgram(written(dir, u"again.txt"_s, out), false).output, run.output);

    const auto bytesFile = [&](const QString& Name, const QByteArray& Bytes) {
        QFile f(dir.filePath(Name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes);
        return f.fileName();
    };
    const QByteArray text = Codec1250::fromUnicode(a.join(u"\r\n"_s) + u"\r\n"_s);
    const TRun marked = runProgram(bytesFile(u"marked.txt"_s, "\xEF\xBB\xBF" + text), false);
    EXPECT_EQ(marked.exitCode, 1);
    EXPECT_TRUE(marked.errors.contains(u"znacznikiem UTF-8"_s)) << marked.errors.toStdString();

    const TRun foreign =
        runProgram(bytesFile(u"foreign.txt"_s, "\xEF\xBB\xBF" + with(a, u"9"_s, u"\"MUÑOZ\""_s).join(u"\r\n"_s).toUtf8()),
                   false);
    EXPECT_EQ(foreign.exitCode, 1);
    EXPECT_TRUE(foreign.errors.contains(u"(Ñ) zapisano jako \"?\""_s)) << foreign.errors.toStdString();
}
