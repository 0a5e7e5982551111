// What the returns of one data file may cost in memory before the user is asked: each record
// read pays for the document it holds by its stored bytes, so the program's own sets of any
// size load unasked, while many documents of a few bytes, or a record that packs a great
// deal, are read on only when the user says so, else every document made is closed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <optional>

#include "../OwnSavedSet.h"
#include "ReturnsSandbox.h"
#include "formengine/UDefinitionCache.h"
#include "formengine/UFormulData.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/UF3I.h"
#include "foundation/ULoadBudget.h"
#include "platform/Codec1250.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "returns/UAttachmentModule.h"
#include "returns/UReturnModule.h"
#include "docwindow/UDataFile.h"
#include "docwindow/UFormulWindowController.h"
#include "docwindow/UMainFormFormul.h"
#include "foundation/UQORUtils.h"

using namespace Qt::StringLiterals;

namespace {

// A PIT-37 filed whole with a few values: the taxpayer, the office and one income.
QStringList pit37(int I)
{
    return {u"[Files]"_s, u"ProjectSymbol=PIT37_12"_s, u"ProjectFileName=PIT37_12.AFDef"_s,
            u"DedicationId=ZEFO2006NG_1_1"_s, u"[PARAM]"_s, u"ID=d%1"_s.arg(I), u"[FormulData]"_s,
            u"1=1234563218"_s, u"6=01"_s, u"7=\"URZAD SKARBOWY W BOLESLAWCU\""_s, u"8=01"_s,
            u"9=\"KOWALSKI\""_s, u"10=\"JAN\""_s, u"11=12-05-1970"_s,
            u"12=70051212358"_s, u"13=\"DOLNOSLASKIE\""_s, u"14=\"LUBANSKI\""_s, u"15=\"LUBAN\""_s, u"17=10"_s,
            u"19=\"LUBAN\""_s, u"20=59-800"_s, u"21=\"LUBAN\""_s, u"35=52340.00"_s};
}

struct SetReadCost : TReturnsSandbox {
    // Twenty documents of a few bytes each cost more than this, ten less.
    TScopedLoadFloor floor{2 * 1024 * 1024};

    QString writeSet(int Count, const QStringList& More = {})
    {
        const QString path = QDir(root.path()).filePath(u"zestaw%1.ZEFO2007NG"_s.arg(Count));
        QFile::remove(path);
        TF3IFile file(path, true);
        for (int i = 0; i < Count; ++i) {
            QStringList record = QStringList{u"[FileInfo]"_s, u"UseSymbols=PIT37_12"_s} + pit37(i);
            // A line of More stands in for the record's line of its key: a key is given once.
            for (const QString& line : More)
                if (const qsizetype eq = line.indexOf(u'='); eq > 0)
                    record.removeIf([&](const QString& Own) { return Own.startsWith(line.left(eq + 1)); });
            record += More;
            file.WriteRecord(Codec1250::fromUnicode(record.join(u"\r\n"_s) + u"\r\n"_s), true, QString(), false);
        }
        file.SaveToDisk();
        return path;
    }
    // Documents that name their form and nothing else, a record each: the first also says
    // the file is the program's.
    QString writeBareSet(int Count)
    {
        const QString path = QDir(root.path()).filePath(u"gole%1.ZEFO2007NG"_s.arg(Count));
        QFile::remove(path);
        TF3IFile file(path, true);
        for (int i = 0; i < Count; ++i)
            file.WriteRecord(QByteArray(i == 0 ? "[FileInfo]\r\nUseSymbols=PIT37_12\r\n[Files]\r\nProjectSymbol=PIT37_12\r\n"
                                                 "DedicationId=ZEFO2006NG_1_1\r\n"
                                               : "[Files]\r\nProjectSymbol=PIT37_12\r\n"),
                             true, QString(), false);
        file.SaveToDisk();
        return path;
    }
    QString writeOwnSet(int Returns)
    {
        const QString path = QDir(root.path()).filePath(u"wlasny%1.ZEFO2007NG"_s.arg(Returns));
        EXPECT_TRUE(ownset::writeOwnSavedSet(path, Returns, false));
        return path;
    }
    QStringList messages() const
    {
        QStringList texts;
        for (const auto& a : answers->asked())
            texts << a.question.text;
        return texts;
    }
};

TEST_F(SetReadCost, ManyTinyDocumentsAreReadOnlyWhenTheUserSaysSoAndTheProgramsOwnUnasked)
{
    using Questions::Button;
    struct Case {
        bool Own;   // the program's own returns, else documents that name their form alone
        int Count;
        bool Show;
        std::optional<Button> Answer;   // none: nothing is asked
        bool Loads;
    } const cases[] = {
        {false, 10, false, {}, true},
        {false, 10, true, {}, true},
        {false, 40, false, Button::No, false},
        {false, 40, true, Button::No, false},
        {false, 40, true, Button::Yes, true},
        // As many of the program's own returns, and more: a larger file whose records pay for them.
        {true, 40, true, {}, true},
        {true, 80, false, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Count << (c.Own ? " own returns" : " bare documents") << ", show " << c.Show);
        const QString path = c.Own ? writeOwnSet(c.Count) : writeBareSet(c.Count);
        TFormulWindowController set;
        const qsizetype askedBefore = qsizetype(answers->asked().size());
        if (c.Answer)
            answers->enqueue(*c.Answer);
        EXPECT_EQ(set.LoadDataFile(path, false, nullptr, true, c.Show, false), c.Loads);
        EXPECT_EQ(set.DocumentCount(), c.Loads ? c.Count : 0);
        EXPECT_EQ(set.DataFileName(), c.Loads ? path : QString());
        if (c.Loads) {
            EXPECT_EQ(set.GetDocument(c.Count - 1)->FormSymbol(), u"PIT37_12"_s);
        }
        const QStringList asked = messages().mid(askedBefore);
        if (c.Answer) {
            ASSERT_EQ(asked.size(), 1);
            EXPECT_TRUE(asked[0].startsWith(u"Dokumenty z pliku \"%1\" zajmują w pamięci już ponad "_s.arg(path)))
                << asked[0].toStdString();
            EXPECT_EQ(answers->asked().back().question.defaultButton, Button::No);
        } else {
            EXPECT_EQ(asked, QStringList());
        }
    }
}

// The program's own set of 3 000 returns, saved as Ctrl+S saves it (about 1.5 MB), opens in
// the window shown and computed with nothing asked: its records pay for what it takes.
TEST_F(SetReadCost, TheProgramsOwnSetOf3000ReturnsOpensWithNothingAsked)
{
    const TScopedLoadFloor real(LoadCost::Floor);
    const QString path = writeOwnSet(3000);
    const qsizetype askedBefore = qsizetype(answers->asked().size());
    TFormulWindowController set;
    EXPECT_TRUE(set.LoadDataFile(path, false, nullptr, true, true, true));
    EXPECT_EQ(set.DocumentCount(), 3000);
    EXPECT_EQ(messages().mid(askedBefore), QStringList());
}

// Files of under a megabyte in shapes the program never writes, each behind a record of a
// real return: refused at the question that calls the file perhaps damaged, before what
// they would build is built.
TEST_F(SetReadCost, CraftedSetFilesAreRefusedAtTheQuestion)
{
    const TScopedLoadFloor real(LoadCost::Floor);
    const QByteArray bare = "[Files]\r\nProjectSymbol=PIT37_12\r\n";
    const QByteArray head = "[Files]\r\nProjectSymbol=PIT37_12\r\n[PARAM]\r\nID=x\r\n[FormulData]\r\n";
    const struct {
        const char* Shape;
        QList<QByteArray> Records;   // after the real return's
    } shapes[] = {
        {"a record that inflates past the load", {QByteArray(30 << 20, 'x')}},
        {"a record of millions of lines", {QByteArray(3'000'000, '\n')}},
        {"a value of 20 MiB", {head + "9=" + QByteArray(20 << 20, 'A') + "\r\n"}},
        {"60 000 documents in one record", {("[BEGINDATA]\r\n" + bare + "[ENDDATA]\r\n").repeated(60'000)}},
        {"9 000 records of a document each", QList<QByteArray>(9000, bare)},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.Shape);
        const QString path = root.filePath(u"spreparowany.ZEFO2007NG"_s);
        QFile::remove(path);
        {
            TF3IFile file(path, true);
            file.WriteRecord(Codec1250::fromUnicode((QStringList{u"[FileInfo]"_s, u"UseSymbols=PIT37_12"_s} + pit37(0))
                                                        .join(u"\r\n"_s)
                                                    + u"\r\n"_s),
                             true, QString(), false);
            for (const QByteArray& record : shape.Records)
                file.WriteRecord(record, true, QString(), false);
            ASSERT_TRUE(file.SaveToDisk());
        }
        ASSERT_LT(QFileInfo(path).size(), 1'000'000);
        const qsizetype askedBefore = qsizetype(answers->asked().size());
        answers->enqueue(Questions::Button::No);
        TFormulWindowController set;
        EXPECT_FALSE(set.LoadDataFile(path, false, nullptr, true, false, false));
        EXPECT_EQ(set.DocumentCount(), 0);
        const QStringList asked = messages().mid(askedBefore);
        ASSERT_EQ(asked.size(), 1) << asked.join(u'\n').toStdString();
        EXPECT_TRUE(asked[0].startsWith(u"Dokumenty z pliku \"%1\" zajmują w pamięci już ponad"_s.arg(path)))
            << asked[0].toStdString();
        EXPECT_TRUE(asked[0].contains(u"Plik może być uszkodzony lub celowo zmieniony."_s)) << asked[0].toStdString();
    }
}

// A set read as part of another file's load (the batch's input) is refused at that load's
// limit and the question names that file; its yes reads the set on a load of its own and
// lifts the limit of no other load.
TEST_F(SetReadCost, TheQuestionNamesTheLoadRefusedAndItsYesLiftsNoOtherLoadsLimit)
{
    const QString path = writeBareSet(40);
    TLoadBudget outer(u"wsad.txt"_s, 0);
    answers->enqueue(Questions::Button::Yes);
    const qsizetype askedBefore = qsizetype(answers->asked().size());
    TFormulWindowController set;
    EXPECT_TRUE(set.LoadDataFile(path, false, nullptr, true, false, false, false, &outer));
    EXPECT_EQ(set.DocumentCount(), 40);
    const QStringList asked = messages().mid(askedBefore);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(u"Dokumenty z pliku \"wsad.txt\" zajmują w pamięci już ponad "_s))
        << asked[0].toStdString();
    EXPECT_FALSE(outer.Unlimited());
}

// A text let through after the question is read again from its start: its blocks are
// numbered as they stand in it, not on from the pass that was refused.
TEST_F(SetReadCost, ATextReadAgainAfterYesNumbersItsBlocksFromTheStart)
{
    QStringList text;
    for (int i = 0; i < 40; ++i)
        text += QStringList{u"[BEGINDATA]"_s} + pit37(i) + QStringList{u"[ENDDATA]"_s};
    TStringList lines;
    lines.AddStrings(text);
    answers->enqueue(Questions::Button::Yes);
    TFormulWindowController set;
    ASSERT_TRUE(set.LoadDataFile(u"wsad.txt"_s, false, &lines, false, false, false));
    ASSERT_EQ(set.DocumentCount(), 40);
    EXPECT_EQ(InputDocumentName(*set.GetDocument(0)), u"PIT37_12 (blok 1, ID d0)"_s);
    EXPECT_EQ(InputDocumentName(*set.GetDocument(39)), u"PIT37_12 (blok 40, ID d39)"_s);
}

// A definition opened as a file that passes its own budget is refused as damaged; the
// question of a large set is not asked of it.
TEST_F(SetReadCost, ADefinitionPastItsOwnBudgetIsNotAskedAboutAsALargeSet)
{
    const QString path = QDir(root.path()).filePath(u"wzor.AFDef"_s);
    {
        TF3IFile file(path, true);
        file.WriteRecord(QByteArray(".INF_V_1.0.0##\r\ninfo\r\n"), true, QString(), false);
        file.WriteRecord(".DIG_V_1.0.0#U=0#D=2007-01-15##\r\n[OPIS]\r\nSYMBOL=DUZY_1\r\n[KARTKA]\r\nNRSTR=1\r\n"
                             + QByteArray("[POLE]\r\nNRP=1\r\n").repeated(5000),
                         true, QString(), false);
        ASSERT_TRUE(file.SaveToDisk());
    }
    answers->enqueue(Questions::Button::Yes);
    TFormulWindowController set;
    bool loaded = true;
    try {
        loaded = set.LoadDataFile(path, false, nullptr, true, false, false);
    } catch (const ELoadTooCostly&) {
        loaded = false;
    }
    EXPECT_FALSE(loaded);
    for (const QString& m : messages())
        EXPECT_FALSE(m.startsWith(u"Dokumenty z pliku"_s)) << m.toStdString();
}

// The definition a set names is a file of its own: the set's load pays the same whether the
// definition is read for it or was read before.
TEST_F(SetReadCost, TheDefinitionASetNamesIsNotPaidForByTheSet)
{
    const QStringList text = QStringList{u"[BEGINDATA]"_s} + pit37(1) + QStringList{u"[ENDDATA]"_s};
    const auto spentOnSet = [&](bool DefinitionReadBefore) {
        if (!DefinitionReadBefore)
            DefinitionCache().Clear();
        TLoadBudget load(u"wsad.txt"_s, 0);
        TStringList lines;
        lines.AddStrings(text);
        TFormulWindowController set;
        EXPECT_TRUE(set.LoadDataFile(QString(), false, &lines, false, false, false, false, &load));
        EXPECT_EQ(set.DocumentCount(), 1);
        return load.Spent();
    };
    const qint64 withDefinitionRead = spentOnSet(false);
    EXPECT_GT(withDefinitionRead, 0);
    EXPECT_EQ(withDefinitionRead, spentOnSet(true));
}

TEST_F(SetReadCost, AFileAddedToAnOpenSetThatIsRefusedLeavesTheSetAsItWas)
{
    TFormulWindowController set;
    TStringList one;
    one.AddStrings(QStringList{u"[BEGINDATA]"_s} + pit37(1000) + QStringList{u"[ENDDATA]"_s});
    ASSERT_TRUE(set.LoadDataFile(QString(), false, &one, false, false, true));
    answers->enqueue(Questions::Button::No);
    EXPECT_FALSE(set.LoadDataFile(writeBareSet(40), true, nullptr, true, false, true));
    ASSERT_EQ(set.DocumentCount(), 1);
    EXPECT_EQ(set.GetDocument(0)->ID(), u"d1000"_s);
}

// Lines that build far more than the file's size: each is paid for before it is built,
// so the user is asked before the memory goes.
TEST_F(SetReadCost, ALineThatWouldBuildMoreThanTheFileMayClaimIsAskedAboutFirst)
{
    using Questions::Button;
    QStringList unknown;
    for (int i = 0; i < 20'000; ++i)
        unknown << u"Z%1=1"_s.arg(i);
    const struct {
        const char* shape;
        QStringList lines;
    } shapes[] = {
        {"commas", {u"35=1"_s + QString(100'000, u',')}},
        {"pairs", {u"35=1"_s + u",a"_s.repeated(50'000)}},
        {"unknown fields", unknown},
        {"a long name", {u"9="_s + QString(500'000, u'A')}},
    };
    for (const auto& shape : shapes) {
        for (const Button answer : {Button::No, Button::Yes}) {
            SCOPED_TRACE(testing::Message() << shape.shape << (answer == Button::Yes ? " yes" : " no"));
            const QString path = writeSet(1, shape.lines);
            TFormulWindowController set;
            const qsizetype askedBefore = qsizetype(answers->asked().size());
            answers->enqueue(answer);
            EXPECT_EQ(set.LoadDataFile(path, false, nullptr, true, true, false), answer == Button::Yes);
            EXPECT_EQ(set.DocumentCount(), answer == Button::Yes ? 1 : 0);
            const QStringList asked = messages().mid(askedBefore);
            ASSERT_EQ(asked.size(), 1);
            // The limit grows with the record read: its bytes, its header's with them.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const qint64 stored = file.size() - file.readLine().size();
            const qint64 limitMb = (2 * 1024 * 1024 + TLoadBudget::RecordAllowance(stored)) / (1024 * 1024);
            EXPECT_TRUE(asked[0].startsWith(
                u"Dokumenty z pliku \"%1\" zajmują w pamięci już ponad %2 MB"_s.arg(path).arg(limitMb)))
                << asked[0].toStdString();
        }
    }
}

TEST_F(SetReadCost, TheStatusLineShowsAReadablePartOfAHugeName)
{
    answers->enqueue(Questions::Button::Yes);
    TFormulWindowController set;
    ASSERT_TRUE(set.LoadDataFile(writeSet(1, {u"9="_s + QString(500'000, u'A')}), false, nullptr, true, true, false));
    const QString status = set.StatusText();
    EXPECT_TRUE(status.contains(QString(100, u'A'))) << status.left(300).toStdString();
    EXPECT_LT(status.size(), 1000);
    EXPECT_TRUE(status.contains(u"…"_s));
}

// The batch reads a transfer text set by set: each set gives its memory back when it is
// written, so a file of many small sets converts, while sets joined by a shared ID are
// one set, refused past the budget as the window's question answered "Nie".
// Blocks that name their form and nothing else earn little of the text's limit: only a set
// that one ID joins of many of them is refused, and it alone.
TEST_F(SetReadCost, TheBatchRefusesOnlyASetThatOneIdJoinsPastTheBudget)
{
    const int count = 30;
    for (const bool joined : {false, true}) {
        SCOPED_TRACE(joined ? "joined" : "separate");
        QStringList text;
        for (int i = 0; i < count; ++i)
            text << QStringList{u"[BEGINDATA]"_s,
                                u"[Files]"_s,
                                u"ProjectSymbol=PIT37_12"_s,
                                u"[PARAM]"_s,
                                u"ID=%1"_s.arg(joined && (i == 0 || i == count - 1) ? 1 : i + 200),
                                u"[ENDDATA]"_s};
        QFile in(root.filePath(u"in.txt"_s));
        ASSERT_TRUE(in.open(QIODevice::WriteOnly | QIODevice::Truncate));
        in.write(text.join(u"\r\n"_s).toLatin1() + "\r\n");
        in.close();
        QFile::remove(root.filePath(u"out.txt"_s));
        const qsizetype askedBefore = qsizetype(answers->asked().size());
        SetParamList({u"-DTX=in.txt"_s, u"-DTXOUT=out.txt"_s, u"-HIDE="_s});
        TForm_MainFormFormul form(CreateControllerWindow, root.path());
        form.ProcessCommandLine();
        EXPECT_EQ(form.Failed(), joined);
        EXPECT_EQ(QFile::exists(root.filePath(u"out.txt"_s)), !joined);
        const QStringList asked = messages().mid(askedBefore);
        EXPECT_EQ(asked.filter(u"zajmują w pamięci już ponad 2 MB"_s).size(), joined ? 1 : 0) << asked.join(u'\n').toStdString();
    }
}

// A chain of returns given as a transfer text is read in the batch as the same returns saved
// as a set file open: a text pays for its returns by its bytes, as a set file's records do;
// and what the batch writes of it, it reads back as written.
TEST_F(SetReadCost, TheBatchReadsAChainOfReturnsAsASetFileOpensIt)
{
    const int count = 60;
    QStringList text;
    for (int i = 0; i < count; ++i) {
        QStringList block = pit37(i);
        if (i > 0)
            block.insert(block.indexOf(u"[FormulData]"_s), u"MDID1=d%1\r\nALIAS=PIT37_12_M"_s.arg(i - 1));
        text << (QStringList{u"[BEGINDATA]"_s} + block + QStringList{u"[ENDDATA]"_s});
    }
    const auto convert = [&](const QString& From, const QString& To) {
        QFile::remove(root.filePath(To));
        const qsizetype askedBefore = qsizetype(answers->asked().size());
        SetParamList({u"-DTX="_s + From, u"-DTXOUT="_s + To, u"-HIDE="_s});
        TForm_MainFormFormul form(CreateControllerWindow, root.path());
        form.ProcessCommandLine();
        EXPECT_EQ(messages().mid(askedBefore).filter(u"zajmują w pamięci"_s), QStringList());
        TStringList written;
        if (QFile::exists(root.filePath(To)))
            written.LoadFromFile(root.filePath(To));
        return written.ToStringList();
    };
    QFile in(root.filePath(u"in.txt"_s));
    ASSERT_TRUE(in.open(QIODevice::WriteOnly | QIODevice::Truncate));
    in.write(text.join(u"\r\n"_s).toLatin1() + "\r\n");
    in.close();
    // The returns take more than the floor of 2 MB and many times the text's size.
    ASSERT_GT(qint64(count) * (LoadCost::Document + 180 * LoadCost::DocumentField),
              2 * 1024 * 1024 + 64 * QFileInfo(root.filePath(u"in.txt"_s)).size());
    const QStringList first = convert(u"in.txt"_s, u"out.txt"_s);
    ASSERT_TRUE(first.contains(u"MDID1=d%1"_s.arg(count - 2))) << first.join(u'\n').toStdString();
    EXPECT_EQ(convert(u"out.txt"_s, u"again.txt"_s), first);
}

}   // namespace
