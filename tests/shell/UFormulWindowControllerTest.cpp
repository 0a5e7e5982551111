/*
 * Exercises the controller of a form window with no window on screen: documents are loaded from
 * transfer text or record files, then their links, field values, calculation, errors and prompts
 * are checked, often by saving the set and reading it back. Small helpers build the definition,
 * the data blocks and the records, and a fixture points settings, definitions and data at
 * temporary folders before a test and undoes the process-wide part afterwards. A fake calculation
 * module notes its calls in globals that the tests read. Prompts go to a scripted answerer, which
 * supplies replies and keeps the questions for inspection.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

#include "formengine/UErrorList.h"
#include "formengine/UFormUtils.h"
#include "formengine/UFormulCalc.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"
#include "formengine/UPITUnitManager.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/UF3I.h"
#include "platform/Codec1250.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "docwindow/UDataFile.h"
#include "docwindow/UFormulWindowController.h"

using namespace Qt::StringLiterals;
using Questions::Button;

namespace shelltest {

// What the fake module saw: field calls and the final-check flag of the last one.
int CalcCalls = 0;
bool LastFinalCheck = false;
// Pointers kept for identity; nothing dereferences them. SetUp empties the set, because a later
// test's document may be allocated at an address already listed here and would then pass as
// calculated.
QSet<const TFormulData*> CalculatedDocuments;

// Registration is process-wide while SetUp runs before each test, so the work sits in the
// initialiser of a local static and happens on the first call alone.
void RegisterTestModule()
{
    static const bool done = [] {
        // The callback runs for each field the calculation visits, so CalcCalls counts calls, not
        // documents; use CalculatedDocuments to tell which documents were reached.
        RegisterFormulUnitNamed(u"TST_1"_s, [](int, int, TPITFormulCalc* Calc) {
            ++CalcCalls;
            LastFinalCheck = Calc->FinalCheck();
            CalculatedDocuments.insert(Calc->FormulData());
        }, {}, {}, {}, {});
        return true;
    }();
    (void)done;
}

// A definition container as the loader reads it: an information block and
// one definition block of form Symbol titled Title.
QString MakeDefinition(const QString& Folder, const QString& Symbol, const QString& Title)
{
    // The file is named after the symbol because the controller finds a definition by that name in
    // the definitions folder. MakeDefinition(dir, "TST_1", ...) gives dir/TST_1.AFDef.
    const QString path = QDir(Folder).filePath(Symbol + u".AFDef"_s);
    TF3IFile file(path, true);
    file.WriteRecord(QByteArray(".INF_V_1.0.0##\r\ninfo\r\n"), true, QString(), false);
    // The form has fields 1 and 2. Tests read and set field 1, so keep that number if the text
    // changes. The two-argument arg() fills %1 and %2 in one pass, so a percent sign in Symbol is
    // not expanded again.
    const QString text = u"[OPIS]\r\nSYMBOL=%1\r\nOPIS=%2\r\n[KARTKA]\r\nNRSTR=1\r\n"
                         u"[POLE]\r\nNRP=1\r\n[POLE]\r\nNRP=2\r\n"_s.arg(Symbol, Title);
    // The header stays plain ASCII while the body is encoded in code page 1250, so Polish letters
    // in Title survive the round trip. The D= value comes back as the ProjectDate variable in the
    // test that makes new documents.
    file.WriteRecord(QByteArray(".DIG_V_1.0.0#U=0#D=2007-01-15##\r\n") + Codec1250::fromUnicode(text), true,
                     QString(), false);
    file.SaveToDisk();
    return path;
}

// One data-transfer block of a TST_1 document.
QStringList Block(const QString& Id, const QString& Value, const QStringList& Extra = {})
{
    // The positions and exact spellings matter to callers: they cut the first and last line to get
    // a bare record, insert at index 5 to land just before [PARAM], and replace substrings such as
    // "ProjectSymbol=TST_1". Extra follows the ID line, so its entries belong to [PARAM].
    return QStringList{u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol=TST_1"_s, u"ProjectFileName="_s,
                       u"DedicationId=ZEFO2006NG_1_1"_s, u"[PARAM]"_s, u"ID="_s + Id}
           + Extra + QStringList{u"[FormulData]"_s, u"1="_s + Value, u"[ENDDATA]"_s};
}

// The payload of every record of a data file, in order.
QList<QByteArray> RecordsOf(const QString& File)
{
    // The second argument is false for reading here and true where the helpers create a file.
    // Comparing payloads rather than raw files checks the content of records regardless of how the
    // container stores them.
    TF3IFile f(File, false);
    QList<QByteArray> all;
    while (!f.Eof()) {
        QByteArray payload;
        f.ReadRecord(payload);
        all << payload;
    }
    return all;
}

// Parameters and recent files go to a private folder, never the user's.
void EnterSettingsSandbox(const QString& Root)
{
    // The root changes before the loaded parameters are dropped, so the next use of ApliParams()
    // starts from the private folder instead of values read earlier.
    SettingsStore::setRootFolder(Root);
    FreeApliParams();
}

// The reverse order of entering: parameters are released while the root still points at the
// sandbox, so anything written on release would land there and not in the user's settings.
void LeaveSettingsSandbox()
{
    FreeApliParams();
    SettingsStore::setRootFolder({});
}

// Loads transfer text by leaving the file name empty and passing the lines instead. With Add false
// the new documents replace the open ones; with Add true they join them. The last argument is true
// here, as in the other load whose test expects the calculation to have run.
bool LoadText(TFormulWindowController& W, const QStringList& Text, bool Add = false)
{
    TStringList lines;
    lines.AddStrings(Text);
    return W.LoadDataFile(QString(), Add, &lines, false, false, true);
}

}   // namespace shelltest

using namespace shelltest;

namespace {

// gtest builds a new fixture for each test, so every test starts with an empty window. Members are
// destroyed in reverse order: the window goes first, while the scripted answerer is still
// installed, and the temporary folders go last. Keep the window declared last.
struct ControllerTest : ::testing::Test {
    QTemporaryDir root;
    QTemporaryDir defs;
    QTemporaryDir data;
    // Shared so that the tests can queue replies and read asked() on the same object the prompts
    // are routed to.
    std::shared_ptr<Questions::ScriptedAnswerer> answers = std::make_shared<Questions::ScriptedAnswerer>();
    // Installs the answerer for the life of the fixture. Being declared before the window, it is
    // already in place when the window is constructed.
    Questions::ScopedAnswerer scope{answers};
    TFormulWindowController w;

    void SetUp() override
    {
        // The sandbox comes first because the steps after it may touch settings. The definitions
        // folder is set once the TST_1 definition exists in it.
        EnterSettingsSandbox(root.filePath(u"reg"_s));
        RegisterTestModule();
        MakeDefinition(defs.path(), u"TST_1"_s, u"Wzór próbny"_s);
        SetDefinitionsDir(defs.path());
        // The globals outlive a test, so they are reset here. LastFinalCheck is not, so a test
        // must run a calculation before reading it.
        CalcCalls = 0;
        CalculatedDocuments.clear();
    }
    // The definitions folder and the settings root are process-wide and would otherwise point at
    // folders deleted with this fixture.
    void TearDown() override
    {
        SetDefinitionsDir(QString());
        LeaveSettingsSandbox();
    }

    // Writes each list of lines as one record. The file name is fixed, so a second call in the
    // same test replaces the first file: load or copy what is needed before calling it again.
    QString writeDataFile(const QList<QStringList>& Records)
    {
        const QString path = QDir(data.path()).filePath(u"zestaw.ZEFO2007NG"_s);
        TF3IFile file(path, true);
        for (const QStringList& r : Records)
            file.WriteStrings(r, true, QString(), false);
        file.SaveToDisk();
        return path;
    }

    // A data file of one plain record whose byte at Offset into the first Spot is changed
    // to By, so that its checksum no longer matches.
    QString writeSpoiledRecord(const QString& Name, const QStringList& Record, const QByteArray& Spot,
                               qsizetype Offset, char By)
    {
        const QString path = QDir(data.path()).filePath(Name);
        {
            // The inner block closes the container before the raw file is opened below. The record
            // is written with false, unlike in writeDataFile, so that its text stands plainly in
            // the file and Spot can be found among the bytes.
            TF3IFile file(path, true);
            file.WriteStrings(Record, false, QString(), false);
            file.SaveToDisk();
        }
        QFile f(path);
        // Failure to open the file or to find Spot is reported as an empty path, which callers
        // must assert on before loading.
        if (!f.open(QIODevice::ReadWrite))
            return QString();
        QByteArray bytes = f.readAll();
        const qsizetype at = bytes.indexOf(Spot);
        if (at < 0)
            return QString();
        // One byte is swapped and the length stays the same, so the damage is confined to content.
        // With Spot "234,56", Offset 5 and By '7', the sixth character changes and the text reads
        // 234,57.
        bytes[at + Offset] = By;
        // readAll() leaves the position at the end, so without this seek the changed bytes would
        // be appended after the old ones.
        f.seek(0);
        f.write(bytes);
        return path;
    }
};

// The simple order of a long chain: each main document stands in the text before the one that
// refers to it. The next test uses the opposite order.
TEST_F(ControllerTest, AChainOfThousandsOfMainDocumentsLoadsAndIsCalculated)
{
    // Each document attached to the one before it: the set is walked without a
    // stack as deep as the chain.
    constexpr int kCount = 3000;
    QStringList text;
    // Block 0 has no main document; block 2, for instance, gets ID=D-2, MDID1=D-1 and the value 2.
    // The value equals the index, which lets the check below notice documents that were swapped or
    // given the wrong data.
    for (int i = 0; i < kCount; ++i)
        text += Block(u"D-%1"_s.arg(i), QString::number(i),
                      i == 0 ? QStringList{} : QStringList{u"MDID1=D-%1"_s.arg(i - 1), u"ALIAS=TST_1_Z"_s});
    ASSERT_TRUE(LoadText(w, text));
    ASSERT_EQ(w.DocumentCount(), kCount);
    // Starts at 1 because document 0 heads the chain and has nothing to link to. ASSERT is used so
    // that one broken link does not produce thousands of failures.
    for (int i = 1; i < kCount; ++i) {
        const TFormulData* d = w.GetDocument(i);
        ASSERT_EQ(d->MainDataCount(), 1) << i;
        ASSERT_EQ(d->GetMainData(0), w.GetDocument(i - 1)) << i;
        ASSERT_EQ(d->GetFieldValue(u"1"_s, QString()).toString(), QString::number(i)) << i;
    }
    // Checks each document by address, since a call count alone could be reached by calculating
    // some documents repeatedly and missing others.
    for (int i = 0; i < kCount; ++i)
        ASSERT_TRUE(CalculatedDocuments.contains(w.GetDocument(i))) << i;
}

// A chain of twenty thousand documents, each attached to the one before it, listed from
// the last: the first calculated asks for documents along the whole chain. It is loaded,
// calculated, saved and read again, walked without a stack as deep as the chain.
TEST_F(ControllerTest, AChainOfTwentyThousandMainDocumentsIsCalculatedSavedAndReadAgain)
{
    // These are static because the callback is registered once and captures nothing: it outlives
    // the test body and can name locals only if they have static storage.
    static int wrongFinds = 0;
    static QSet<const TFormulData*> foundTop;
    static const bool registered = [] {
        RegisterFormulUnitNamed(u"TSC_1"_s, [](int, int, TPITFormulCalc* Calc) {
            // As the returns do: a document the set lacks, and the set's first one.
            if (Calc->FindCalcByAlias(u"BRAK"_s))
                ++wrongFinds;
            // The alias TSC_1 is given to block 0 alone; the others carry TSC_1_Z. Having no main
            // document confirms that the lookup returned the head of the chain and not some other
            // link.
            TCustomFormulCalc* top = Calc->FindCalcByAlias(u"TSC_1"_s);
            if (top && top->FormulData()->MainDataCount() == 0)
                foundTop.insert(Calc->FormulData());
        }, {}, {}, {}, {});
        return true;
    }();
    (void)registered;
    // Reset by hand because the statics keep their values if the test is repeated in one process.
    wrongFinds = 0;
    foundTop.clear();
    // SetUp provides a definition for TST_1 alone, so this form needs its own, made before the
    // load that refers to it.
    MakeDefinition(defs.path(), u"TSC_1"_s, u"Ogniwo"_s);
    constexpr int kCount = 20000;
    QStringList text;
    // Blocks are listed from D-19999 down to D-0, so each one names a main document that has not
    // been read yet. Links can therefore be settled only after the whole text is in.
    for (int i = kCount - 1; i >= 0; --i) {
        QStringList block = Block(u"D-%1"_s.arg(i), QString::number(i),
                                  i == 0 ? QStringList{u"ALIAS=TSC_1"_s}
                                         : QStringList{u"MDID1=D-%1"_s.arg(i - 1), u"ALIAS=TSC_1_Z"_s});
        // Block() writes TST_1 as the symbol. The pattern includes the key, so no other line of
        // the block can match.
        block.replaceInStrings(u"ProjectSymbol=TST_1"_s, u"ProjectSymbol=TSC_1"_s);
        text += block;
    }
    // Document i of the chain, whatever its place in the window.
    const auto chain = [](const TFormulWindowController& W) {
        // Puts documents back in chain order by the number in their ID: "D-17" loses two
        // characters and goes to slot 17. A slot already filled means that two documents share an
        // ID, and a slot left null means one is missing.
        std::vector<TFormulData*> docs(kCount, nullptr);
        for (int i = 0; i < W.DocumentCount(); ++i) {
            TFormulData* d = W.GetDocument(i);
            // The extra document E-1 is outside the chain and has no slot.
            if (!d->ID().startsWith(u"D-"_s))
                continue;
            const int n = d->ID().mid(2).toInt();
            EXPECT_EQ(docs[size_t(n)], nullptr) << n;
            docs[size_t(n)] = d;
        }
        return docs;
    };
    // And a return of its own: the set has two top documents, so captions name their mains.
    text += Block(u"E-1"_s, u"osobny"_s);
    ASSERT_TRUE(LoadText(w, text));
    // The chain plus the separate document E-1.
    ASSERT_EQ(w.DocumentCount(), kCount + 1);
    EXPECT_EQ(wrongFinds, 0);
    // Each link, the head included, must have found the head. E-1 is a TST_1 document, so it
    // reports to the other callback and does not count here.
    EXPECT_EQ(foundTop.size(), kCount);
    const std::vector<TFormulData*> docs = chain(w);
    // A caption that listed every main document along the chain would run to far more than 1000
    // characters with 20000 links, so this bounds how much of the chain it names.
    EXPECT_LT(docs[kCount - 1]->GetCaption(true).size(), 1000);
    for (int i = 1; i < kCount; ++i) {
        ASSERT_EQ(docs[size_t(i)]->MainDataCount(), 1) << i;
        ASSERT_EQ(docs[size_t(i)]->GetMainData(0), docs[size_t(i - 1)]) << i;
    }
    // The first document printed: the last one is part of a printed set.
    docs[0]->SetPrinted(true);
    // The mark sits on document 0 and the question is put to the other end, so the answer has to
    // travel the full length of the chain.
    EXPECT_TRUE(docs[kCount - 1]->IsPrintedDeep(false));
    docs[0]->SetPrinted(false);

    const QString path = QDir(data.path()).filePath(u"lancuch.ZEFO2007NG"_s);
    // The documents are saved in chain order, mains first, and without E-1, which is why the count
    // expected after reading is kCount and not kCount + 1.
    ASSERT_EQ(WriteDataFile(path, docs, false, false, false), TDataFileWriteResult::Saved);
    TFormulWindowController again;
    // The first window's documents are still alive and still listed, so without clearing, the set
    // would hold both windows' documents and its size would be twice kCount.
    foundTop.clear();
    ASSERT_TRUE(again.LoadDataFile(path, false, nullptr, true, false, true));
    ASSERT_EQ(again.DocumentCount(), kCount);
    EXPECT_EQ(foundTop.size(), kCount);
    const std::vector<TFormulData*> read = chain(again);
    for (int i = 1; i < kCount; ++i) {
        ASSERT_EQ(read[size_t(i)]->GetMainData(0), read[size_t(i - 1)]) << i;
        ASSERT_EQ(read[size_t(i)]->GetFieldValue(u"1"_s, QString()).toString(), QString::number(i)) << i;
    }
}

// The smallest linked set: B-1 names A-1 through MDID1, and the loader must turn that ID into a
// pointer to the document loaded beside it.
TEST_F(ControllerTest, TransferTextWithTwoBlocksLoadsTwoLinkedDocuments)
{
    ASSERT_TRUE(LoadText(w, Block(u"A-1"_s, u"pierwszy"_s) + Block(u"B-1"_s, u"drugi"_s, {u"MDID1=A-1"_s})));
    ASSERT_EQ(w.DocumentCount(), 2);
    TFormulData* a = w.GetDocument(0);
    TFormulData* b = w.GetDocument(1);
    EXPECT_EQ(a->ID(), u"A-1"_s);
    EXPECT_EQ(a->Title(), u"Wzór próbny"_s);
    EXPECT_EQ(b->GetFieldValue(u"1"_s, QString()).toString(), u"drugi"_s);
    ASSERT_EQ(b->MainDataCount(), 1);
    EXPECT_EQ(b->GetMainData(0), a);
    EXPECT_NE(w.CalcManager().CalcOfData(a), nullptr);
    EXPECT_GT(CalcCalls, 0);
    // Loading and calculating are not edits by the user, so a fresh set must not count as changed.
    EXPECT_FALSE(w.IsSetChanged());
}

TEST_F(ControllerTest, DataFileLoadsEveryRecordAndRemembersItsName)
{
    // The first record of a set carries this header, with one symbol per document, repeats
    // included.
    const QStringList header{u"[FileInfo]"_s, u"UseSymbols=TST_1,TST_1"_s};
    // Inside a data file the record itself bounds the document, so the [BEGINDATA] and [ENDDATA]
    // lines of the transfer form are cut off.
    auto record = [](const QString& Id, const QString& Value) {
        QStringList r = Block(Id, Value);
        r.removeFirst();
        r.removeLast();
        return r;
    };
    const QString path = writeDataFile({header + record(u"A-1"_s, u"x"_s), record(u"B-1"_s, u"y"_s)});
    ASSERT_TRUE(w.OpenDataFile(path, true));
    EXPECT_EQ(ApliParams()->History().Strings(0), path);
    EXPECT_EQ(w.DocumentCount(), 2);
    EXPECT_EQ(w.DataFileName(), path);
    EXPECT_EQ(w.GetDocument(1)->GetFieldValue(u"1"_s, QString()).toString(), u"y"_s);
    // The load as a whole leaves one undo state, not one for each of the two records.
    EXPECT_EQ(w.UndoCount(), 1);
}

// A file whose DedicationId belongs to another program must be turned down as a whole, with that
// program named in the message.
TEST_F(ControllerTest, ForeignDataFileIsRefusedWithItsProgramName)
{
    QStringList r = Block(u"A-1"_s, u"x"_s);
    r.replaceInStrings(u"ZEFO2006NG_1_1"_s, u"INNY"_s);
    // Index 5 is counted while [BEGINDATA] is still at index 0, so the line goes right after
    // DedicationId and before [PARAM]. Inserting after removeFirst() would put it inside [PARAM].
    r.insert(5, u"DedicationName=Inny program"_s);
    r.removeFirst();
    r.removeLast();
    EXPECT_FALSE(w.LoadDataFile(writeDataFile({r}), false, nullptr, true, false, false));
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_TRUE(answers->asked()[0].question.text.contains(u"\"Inny program\""_s));
    EXPECT_EQ(w.DocumentCount(), 0);
}

// Adding is all or nothing: one ID that is already open refuses the whole text, so Z-9, which
// clashes with nothing, is not loaded either.
TEST_F(ControllerTest, SetAlreadyOpenIsRefusedAndFirstCopyStays)
{
    ASSERT_TRUE(LoadText(w, Block(u"A-1"_s, u"pierwszy"_s)));
    EXPECT_FALSE(LoadText(w, Block(u"Z-9"_s, u"inny"_s) + Block(u"A-1"_s, u"kopia"_s), true));
    ASSERT_EQ(w.DocumentCount(), 1);
    EXPECT_EQ(w.GetDocument(0)->GetFieldValue(u"1"_s, QString()).toString(), u"pierwszy"_s);
    ASSERT_FALSE(answers->asked().empty());
    EXPECT_EQ(answers->asked().back().question.text,
              u"Dokumenty nie mogą zostać wczytane ponieważ niektóre z nich są już otwarte !"_s);
    // A refused load must leave the window usable, so adding a set without a clash works straight
    // afterwards.
    EXPECT_TRUE(LoadText(w, Block(u"B-1"_s, u"inny"_s), true));
    EXPECT_EQ(w.DocumentCount(), 2);
}

TEST_F(ControllerTest, DefinitionIsFoundByBareSymbolOnly)
{
    // A definition beside the data and one named by path in the data are never used.
    QTemporaryDir other;
    // Two decoys share the symbol and the file name and differ in title, so the title of the
    // loaded document tells which definition was used.
    MakeDefinition(data.path(), u"TST_1"_s, u"Obok danych"_s);
    MakeDefinition(other.path(), u"TST_1"_s, u"Z obcej ścieżki"_s);
    QStringList r = Block(u"A-1"_s, u"x"_s);
    r.removeFirst();
    r.removeLast();
    ASSERT_TRUE(w.LoadDataFile(writeDataFile({r}), false, nullptr, true, false, false));
    EXPECT_EQ(w.GetDocument(0)->Title(), u"Wzór próbny"_s);

    // A path in the data is never opened: its file name is looked up as a bare name.
    QStringList withPath = Block(u"B-1"_s, u"y"_s);
    // The full path of an existing decoy follows the key. Since that file could be opened, getting
    // the other title proves that the folder part was ignored.
    withPath.replaceInStrings(u"ProjectFileName="_s, u"ProjectFileName="_s + QDir(other.path()).filePath(u"TST_1.AFDef"_s));
    EXPECT_TRUE(LoadText(w, withPath, true));
    ASSERT_EQ(w.DocumentCount(), 2);
    EXPECT_EQ(w.GetDocument(1)->Title(), u"Wzór próbny"_s);
    EXPECT_EQ(w.GetDocument(1)->GetFieldValue(u"1"_s, QString()).toString(), u"y"_s);
}

// Sets saved elsewhere name their definition by the path it had there; the data stay.
TEST_F(ControllerTest, RecordNamingItsDefinitionByAPathOpensByTheFileName)
{
    // Covers both path styles, a symbol that is given or left empty, and a file name in lower
    // case. With an empty symbol the form has to be worked out from the file name: tst_1.afdef
    // must still lead to TST_1.
    const struct {
        QString symbol, fileName;
    } cases[] = {
        {u"TST_1"_s, u"C:\\Program Files\\Zefo 2007\\TST_1.AFDef"_s},
        {u"TST_1"_s, u"/home/jan/Zefo/TST_1.AFDef"_s},
        {QString(), u"C:\\Program Files\\Zefo 2007\\TST_1.AFDef"_s},
        {QString(), u"/home/jan/Zefo/tst_1.afdef"_s},
    };
    for (const auto& c : cases) {
        QStringList r = Block(u"A-1"_s, u"dane"_s);
        r.removeFirst();
        r.removeLast();
        // An empty symbol leaves the line "ProjectSymbol=" in place with no value instead of
        // removing it.
        r.replaceInStrings(u"ProjectSymbol=TST_1"_s, u"ProjectSymbol="_s + c.symbol);
        r.replaceInStrings(u"ProjectFileName="_s, u"ProjectFileName="_s + c.fileName);
        ASSERT_TRUE(w.LoadDataFile(writeDataFile({r}), false, nullptr, true, false, false)) << qPrintable(c.fileName);
        ASSERT_EQ(w.DocumentCount(), 1);
        EXPECT_FALSE(w.GetDocument(0)->Unopened());
        EXPECT_EQ(w.GetDocument(0)->FormSymbol(), u"TST_1"_s);
        EXPECT_EQ(w.GetDocument(0)->GetFieldValue(u"1"_s, QString()).toString(), u"dane"_s) << qPrintable(c.fileName);
    }
    // Finding the definition through its file name must not trouble the user, so no case may have
    // raised a prompt.
    EXPECT_TRUE(answers->asked().empty());
}

TEST_F(ControllerTest, MissingDefinitionAsksAndCancelKeepsTheBlockUnopened)
{
    SetDefinitionsDir(data.path());   // holds no definition
    QString askedTitle;
    // Returning an empty path stands for the user cancelling the file dialog.
    w.OnSelectDefinitionFile = [&](const QString& Title, const QString&) {
        askedTitle = Title;
        return QString();
    };
    // Cancelling does not fail the load: the block stays in the set as an unopened document and
    // the user is told once.
    EXPECT_TRUE(LoadText(w, Block(u"A-1"_s, u"x"_s)));
    EXPECT_EQ(askedTitle, u"Wybierz plik z definicją dokumentu o symbolu TST_1 ."_s);
    ASSERT_EQ(w.DocumentCount(), 1);
    EXPECT_TRUE(w.GetDocument(0)->Unopened());
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_TRUE(answers->asked()[0].question.text.startsWith(u"Nie znaleziono definicji dokumentu o symbolu TST_1 ."_s));
}

// A block of a form this program lacks: kept as it was, the rest of the set loads, links
// and computes, and the set is written with that block unchanged.
TEST_F(ControllerTest, BlockOfAnUnknownFormIsKeptAndWrittenBackUnchanged)
{
    // The field lines hold quotes, a doubled space, a trailing space and Polish letters. Parsing
    // and formatting them again would easily change one of these, so they show whether the text is
    // kept verbatim.
    const QStringList unknown{u"[Files]"_s,
                              u"ProjectSymbol=PIT99_1"_s,
                              u"ProjectFileName=C:\\Program Files\\Inny\\PIT99_1.AFDef"_s,
                              u"[PARAM]"_s,
                              u"ID=U-1"_s,
                              u"MDID1=A-1"_s,
                              u"UC=Obcy formularz"_s,
                              u"[FormulData]"_s,
                              u"1=\"1 234,56\",dt=1"_s,
                              u"2=Zażółć  gęślą jaźń "_s};
    // The unknown block stands between two known ones and is linked both ways: it names A-1 as its
    // main document, and B-1 names it. Its ID therefore has to be read although its form is not
    // known.
    const QStringList text = Block(u"A-1"_s, u"pierwszy"_s) + QStringList{u"[BEGINDATA]"_s} + unknown
        + QStringList{u"[ENDDATA]"_s} + Block(u"B-1"_s, u"drugi"_s, {u"MDID1=U-1"_s, u"LDID1=A-1"_s});
    ASSERT_TRUE(LoadText(w, text));
    ASSERT_EQ(w.DocumentCount(), 3);
    TFormulData* a = w.GetDocument(0);
    TFormulData* kept = w.GetDocument(1);
    TFormulData* b = w.GetDocument(2);
    EXPECT_TRUE(kept->Unopened());
    EXPECT_EQ(kept->ID(), u"U-1"_s);
    // An unopened document has neither fields nor a calculation object, so code that walks the set
    // must cope with a null from CalcOfData.
    EXPECT_EQ(kept->Fields().Count(), 0);
    EXPECT_EQ(w.CalcManager().CalcOfData(kept), nullptr);
    EXPECT_EQ(b->GetFieldValue(u"1"_s, QString()).toString(), u"drugi"_s);
    ASSERT_NE(w.CalcManager().CalcOfData(b), nullptr);
    EXPECT_GT(CalcCalls, 0);
    ASSERT_EQ(b->MainDataCount(), 1);
    EXPECT_EQ(b->GetMainData(0), kept);
    EXPECT_EQ(b->GetLinkedData(0), a);
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_TRUE(answers->asked()[0].question.text.contains(u"PIT99_1"_s));
    EXPECT_TRUE(answers->asked()[0].question.text.contains(u"zachowane"_s));
    EXPECT_FALSE(w.IsSetChanged());

    TStringList out;
    w.SaveAllToLines(out);
    const QStringList written = out.ToStringList();
    // The symbol is the second line of the block, so stepping back one gives its [Files] line. If
    // the symbol were missing, indexOf would return -1 and begin would be -2, which the next
    // assertion catches.
    const qsizetype begin = written.indexOf(u"ProjectSymbol=PIT99_1"_s) - 1;
    ASSERT_GT(begin, 0);
    EXPECT_EQ(written.mid(begin, unknown.size()), unknown);
    EXPECT_EQ(written.value(begin + unknown.size()), u"[ENDDATA]"_s);
    // The header names the kept form too, in document order and with repeats, so the list has as
    // many entries as the set has documents.
    EXPECT_TRUE(written.contains(u"UseSymbols=TST_1,PIT99_1,TST_1"_s));
    EXPECT_TRUE(written.contains(u"MDID1=U-1"_s));

    // Read again and written again: the same text.
    TFormulWindowController again;
    TStringList copy;
    copy.AddStrings(written);
    ASSERT_TRUE(again.LoadDataFile(QString(), false, &copy, false, false, false));
    TStringList out2;
    again.SaveAllToLines(out2);
    // Writing what was just read must reproduce the text exactly; otherwise a set would drift a
    // little with each save.
    EXPECT_EQ(out2.ToStringList(), written);
}

// The same for a record of a set file: its bytes come back as they were.
TEST_F(ControllerTest, RecordOfAnUnknownFormIsWrittenBackByteForByte)
{
    auto record = [](const QString& Id, const QString& Value) {
        QStringList r = Block(Id, Value);
        r.removeFirst();
        r.removeLast();
        return r;
    };
    // This record carries the program's own DedicationId, unlike the block in the previous test,
    // and sits in the middle of the file so that it gets no [FileInfo] header when saved.
    const QStringList unknown{u"[Files]"_s, u"ProjectSymbol=PIT99_1"_s, u"ProjectFileName=PIT99_1.AFDef"_s,
                              u"DedicationId=ZEFO2006NG_1_1"_s, u"[PARAM]"_s, u"ID=U-1"_s, u"[FormulData]"_s,
                              u"1=\"1 234,56\",dt=1"_s, u"2=Zażółć  gęślą jaźń "_s};
    const QString path = writeDataFile({QStringList{u"[FileInfo]"_s, u"UseSymbols=TST_1,PIT99_1,TST_1"_s}
                                            + record(u"A-1"_s, u"x"_s),
                                        unknown, record(u"B-1"_s, u"y"_s)});
    ASSERT_TRUE(w.LoadDataFile(path, false, nullptr, true, false, false));
    ASSERT_EQ(w.DocumentCount(), 3);
    EXPECT_TRUE(w.GetDocument(1)->Unopened());
    EXPECT_EQ(w.GetDocument(2)->GetFieldValue(u"1"_s, QString()).toString(), u"y"_s);
    EXPECT_EQ(answers->asked().size(), 1u);

    const QString copy = QDir(data.path()).filePath(u"kopia.ZEFO2007NG"_s);
    ASSERT_EQ(WriteDataFile(copy, {w.GetDocument(0), w.GetDocument(1), w.GetDocument(2)}, false, false, false),
              TDataFileWriteResult::Saved);
    const QList<QByteArray> before = RecordsOf(path);
    const QList<QByteArray> after = RecordsOf(copy);
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after[1], before[1]);
    // The first record is rebuilt, not copied, so just its beginning is compared, up to the start
    // of [Files].
    EXPECT_TRUE(after[0].startsWith("[FileInfo]\r\nUseSymbols=TST_1,PIT99_1,TST_1\r\n[Files]\r\n"));

    // A damaged record of that form: the damage mark the reader adds is not written into it.
    const QString damaged = writeSpoiledRecord(u"uszkodzony.ZEFO2007NG"_s, unknown, "234,56", 5, '7');
    ASSERT_FALSE(damaged.isEmpty());
    ASSERT_TRUE(w.LoadDataFile(damaged, false, nullptr, true, false, false));
    ASSERT_EQ(w.DocumentCount(), 1);
    ASSERT_TRUE(w.GetDocument(0)->Unopened());
    EXPECT_TRUE(w.GetDocument(0)->KeptText().contains(u"1=\"1 234,57\",dt=1"_s));
    ASSERT_EQ(WriteDataFile(copy, {w.GetDocument(0)}, false, false, false), TDataFileWriteResult::Saved);
    // Saved alone, the record becomes the first of its file and so gains a header naming its own
    // symbol. After that header the payload must match the damaged one as read from disk, which
    // rules out an added mark.
    EXPECT_EQ(RecordsOf(copy).value(0), "[FileInfo]\r\nUseSymbols=PIT99_1\r\n" + RecordsOf(damaged).value(0));
}

// A record holding several "[BEGINDATA]" blocks loses none of them: each is a document, saved
// as a record of its own; a damaged record marks every document it holds.
TEST_F(ControllerTest, RecordWithSeveralBlocksLoadsEveryDocument)
{
    // The markers are kept here, since they are what separates the three documents within a single
    // record.
    const QStringList record = Block(u"A-1"_s, u"pierwszy"_s) + Block(u"B-1"_s, u"drugi"_s) + Block(u"C-1"_s, u"trzeci"_s);
    const QStringList values{u"pierwszy"_s, u"drugi"_s, u"trzeci"_s};
    const QString path = writeDataFile({record});
    ASSERT_TRUE(w.LoadDataFile(path, false, nullptr, true, false, false));
    ASSERT_EQ(w.DocumentCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(w.GetDocument(i)->GetFieldValue(u"1"_s, QString()).toString(), values[i]);
        // Type 9 is the damage mark: absent for an intact record, and expected further down on
        // each document of a spoiled one.
        EXPECT_FALSE(w.GetDocument(i)->Errors().HasErrType(9));
    }
    const QString copy = QDir(data.path()).filePath(u"kopia.ZEFO2007NG"_s);
    ASSERT_EQ(WriteDataFile(copy, {w.GetDocument(0), w.GetDocument(1), w.GetDocument(2)}, false, false, false),
              TDataFileWriteResult::Saved);
    EXPECT_EQ(RecordsOf(copy).size(), 3);

    // One letter changes in the third block. The checksum belongs to the whole record, so it
    // cannot tell which block was hit, and the first two documents must be marked as well.
    const QString damaged = writeSpoiledRecord(u"uszkodzony.ZEFO2007NG"_s, record, "trzeci", 0, 'T');
    ASSERT_FALSE(damaged.isEmpty());
    ASSERT_TRUE(w.LoadDataFile(damaged, false, nullptr, true, false, false));
    ASSERT_EQ(w.DocumentCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(w.GetDocument(i)->Errors().HasErrType(9)) << i;
    EXPECT_EQ(w.GetDocument(2)->GetFieldValue(u"1"_s, QString()).toString(), u"Trzeci"_s);
}

// The file is known by its first record. A set whose first document could not be opened,
// whatever that block holds, is written as a file this program opens again, with the
// kept block and the link to it as they were.
TEST_F(ControllerTest, AKeptRecordThatWouldEndTheFileDoesNotEndItWhereItIsSavedInTheMiddle)
{
    auto record = [](const QString& Id, const QString& Value) {
        QStringList r = Block(Id, Value);
        r.removeFirst();
        r.removeLast();
        return r;
    };
    // A record opening with "[D3I]" is the last one read: kept unopened, then saved with
    // documents after it, it must not end the set read back.
    const QStringList ending{u"[D3I]"_s, u"koniec"_s};
    // The ending record must come last in this file, because records after it would not be read.
    // That is why B-1 is added from a second file.
    ASSERT_TRUE(w.LoadDataFile(writeDataFile({QStringList{u"[FileInfo]"_s, u"UseSymbols=TST_1"_s} + record(u"A-1"_s, u"x"_s),
                                              ending}),
                               false, nullptr, true, false, false));
    // The same path is rewritten with another record and loaded with Add true. The set is now A-1,
    // the kept record and B-1, in that order.
    ASSERT_TRUE(w.LoadDataFile(writeDataFile({QStringList{u"[FileInfo]"_s, u"UseSymbols=TST_1"_s} + record(u"B-1"_s, u"y"_s)}),
                               true, nullptr, true, false, false));
    ASSERT_EQ(w.DocumentCount(), 3);
    ASSERT_TRUE(w.GetDocument(1)->Unopened());

    const QString copy = QDir(data.path()).filePath(u"kopia.ZEFO2007NG"_s);
    ASSERT_EQ(WriteDataFile(copy, {w.GetDocument(0), w.GetDocument(1), w.GetDocument(2)}, false, false, false),
              TDataFileWriteResult::Saved);
    TFormulWindowController again;
    ASSERT_TRUE(again.LoadDataFile(copy, false, nullptr, true, false, false));
    ASSERT_EQ(again.DocumentCount(), 3);
    // The kept text must equal the two original lines, so whatever the writer does to stop this
    // record ending the file must not show in the text read back.
    EXPECT_EQ(again.GetDocument(1)->KeptText(), ending);
    EXPECT_EQ(again.GetDocument(2)->GetFieldValue(u"1"_s, QString()).toString(), u"y"_s);
}

TEST_F(ControllerTest, SetWhoseFirstDocumentIsKeptUnopenedOpensAgain)
{
    const QStringList values{u"[PARAM]"_s, u"ID=U-1"_s, u"[FormulData]"_s, u"1=\"1 234,56\",dt=1"_s};
    // Three ways in which a first record fails to say that the file belongs to this program: no
    // DedicationId, a foreign one, and no [Files] section at all.
    const struct {
        const char* what;
        QStringList kept;
    } cases[] = {
        {"no kind", QStringList{u"[Files]"_s, u"ProjectSymbol=PIT99_1"_s, u"ProjectFileName=PIT99_1.AFDef"_s} + values},
        {"another program's kind",
         QStringList{u"[Files]"_s, u"ProjectSymbol=PIT99_1"_s, u"ProjectFileName=PIT99_1.AFDef"_s,
                     u"DedicationId=INNY_PROGRAM"_s, u"DedicationName=Inny program"_s}
             + values},
        {"no header at all", values},
    };
    auto record = [](const QString& Id, const QString& Value, const QStringList& Extra = {}) {
        QStringList r = Block(Id, Value, Extra);
        r.removeFirst();
        r.removeLast();
        return r;
    };
    for (const auto& c : cases) {
        // A set whose first document opened; the user closes it and saves the rest.
        const QString path = writeDataFile({record(u"A-1"_s, u"pierwszy"_s), c.kept,
                                            record(u"B-1"_s, u"drugi"_s, {u"MDID1=U-1"_s})});
        TFormulWindowController loaded;
        ASSERT_TRUE(loaded.LoadDataFile(path, false, nullptr, true, false, false)) << c.what;
        ASSERT_EQ(loaded.DocumentCount(), 3) << c.what;
        ASSERT_TRUE(loaded.GetDocument(1)->Unopened()) << c.what;
        // A-1 is left out, so the kept block becomes the first record of the file, the one by
        // which the file is recognised. The write goes over the file that was loaded.
        ASSERT_EQ(WriteDataFile(path, {loaded.GetDocument(1), loaded.GetDocument(2)}, false, false, false),
                  TDataFileWriteResult::Saved)
            << c.what;

        // The first round reads a file saved from the full set, the second a file saved by the
        // first round, so anything the writer adds to the leading block and fails to take off
        // would pile up and show.
        for (int round = 0; round < 2; ++round) {
            // The answerer gathers questions across all cases, so just those asked after this
            // point are examined. Messages about the missing form are allowed; one saying that the
            // file is not meant for this program is not.
            const size_t askedBefore = answers->asked().size();
            TFormulWindowController again;
            ASSERT_TRUE(again.LoadDataFile(path, false, nullptr, true, false, false)) << c.what;
            for (size_t i = askedBefore; i < answers->asked().size(); ++i)
                EXPECT_FALSE(answers->asked()[i].question.text.contains(u"nie są przeznaczone"_s)) << c.what;
            ASSERT_EQ(again.DocumentCount(), 2) << c.what;
            TFormulData* kept = again.GetDocument(0);
            ASSERT_TRUE(kept->Unopened()) << c.what;
            EXPECT_EQ(kept->KeptText(), c.kept) << c.what;
            EXPECT_EQ(kept->ID(), u"U-1"_s) << c.what;
            TFormulData* b = again.GetDocument(1);
            EXPECT_EQ(b->GetFieldValue(u"1"_s, QString()).toString(), u"drugi"_s) << c.what;
            ASSERT_EQ(b->MainDataCount(), 1) << c.what;
            EXPECT_EQ(b->GetMainData(0), kept) << c.what;
            // Written again as it was read: the same records.
            const QList<QByteArray> before = RecordsOf(path);
            // The file is overwritten with what was read from it, and its records must match the
            // copy taken just before.
            ASSERT_EQ(WriteDataFile(path, {kept, b}, false, false, false), TDataFileWriteResult::Saved) << c.what;
            EXPECT_EQ(RecordsOf(path), before) << c.what << " round " << round;
        }
    }
}

// A set whose first document could not be opened is saved as the program's own file,
// which opens again without asking what kind of file it is.
TEST_F(ControllerTest, ASetBeginningWithAnUnopenedBlockIsSavedAsThisProgramsFile)
{
    // A block of a form this program lacks, and one alone that names no form.
    const struct {
        // The first case has a symbol with no definition and a second document beside it. The
        // other has no symbol, just a file name whose part after the slash is x, and stands alone,
        // so no opened document can lend the file its kind.
        QStringList first;
        bool withOther;
    } cases[] = {{{u"ProjectSymbol=PIT99_1"_s}, true}, {{u"ProjectFileName=PIT99_1.AFDef/x"_s}, false}};
    for (const auto& c : cases) {
        const QStringList unopened = QStringList{u"[BEGINDATA]"_s, u"[Files]"_s} + c.first
            + QStringList{u"[PARAM]"_s, u"ID=U-1"_s, u"[FormulData]"_s, u"1=obcy"_s, u"[ENDDATA]"_s};
        const QString what = c.first[0];
        // The window is reused, and with Add left false each load replaces the documents of the
        // previous case.
        ASSERT_TRUE(LoadText(w, unopened + (c.withOther ? Block(u"A-1"_s, u"pierwszy"_s) : QStringList{})))
            << what.toStdString();
        ASSERT_EQ(w.DocumentCount(), c.withOther ? 2 : 1);
        ASSERT_TRUE(w.GetDocument(0)->Unopened()) << what.toStdString();
        // Taken before saving, as the reference for what the reopened file must give back.
        const QStringList kept = w.GetDocument(0)->KeptText();
        std::vector<TFormulData*> docs;
        for (int i = 0; i < w.DocumentCount(); ++i)
            docs.push_back(w.GetDocument(i));
        const QString copy = QDir(data.path()).filePath(u"kopia.ZEFO2007NG"_s);
        ASSERT_EQ(WriteDataFile(copy, docs, false, false, false), TDataFileWriteResult::Saved);

        TFormulWindowController again;
        ASSERT_TRUE(again.LoadDataFile(copy, false, nullptr, true, false, false)) << what.toStdString();
        ASSERT_EQ(again.DocumentCount(), w.DocumentCount());
        EXPECT_TRUE(again.GetDocument(0)->Unopened());
        EXPECT_EQ(again.GetDocument(0)->KeptText(), kept) << what.toStdString();
        if (c.withOther) {
            EXPECT_EQ(again.GetDocument(1)->GetFieldValue(u"1"_s, QString()).toString(), u"pierwszy"_s);
        }
    }
}

// A kept block is written back with exactly the lines that decided its form, and reads
// back the same from the set file: a symbol in front of "[Files]", a block with no
// section at all (which the reader once took for the file's own lines).
TEST_F(ControllerTest, AKeptBlockReadsBackWithTheLinesThatDecidedItsForm)
{
    // In the first case the symbol in front of [Files] wins over the known TST_1 inside it, so the
    // block stays unopened with the symbol PIT99/1. In the last one nothing names a form, and the
    // kept symbol is empty.
    const struct {
        const char* what;
        QStringList block;
        QString symbol;
    } cases[] = {
        {"symbol before [Files]",
         {u"ProjectSymbol=PIT99/1"_s, u"[Files]"_s, u"ProjectSymbol=TST_1"_s, u"[PARAM]"_s, u"ID=U-1"_s,
          u"[FormulData]"_s, u"1=obcy"_s},
         u"PIT99/1"_s},
        {"no [Files]", {u"ProjectSymbol=PIT99_1"_s, u"ID=U-1"_s, u"1=obcy"_s}, u"PIT99_1"_s},
        {"no section, no symbol", {u"1=obcy"_s}, QString()},
    };
    for (const auto& c : cases) {
        TFormulWindowController first;
        // The kept block goes first so that, once saved, it shares its record with the file's own
        // header lines, where the two are easiest to confuse.
        ASSERT_TRUE(LoadText(first, QStringList{u"[BEGINDATA]"_s} + c.block + QStringList{u"[ENDDATA]"_s}
                                        + Block(u"A-1"_s, u"pierwszy"_s)))
            << c.what;
        ASSERT_EQ(first.DocumentCount(), 2) << c.what;
        ASSERT_TRUE(first.GetDocument(0)->Unopened()) << c.what;
        EXPECT_EQ(first.GetDocument(0)->KeptText(), c.block) << c.what;
        EXPECT_EQ(first.GetDocument(0)->KeptSymbol(), c.symbol) << c.what;
        const QString path = QDir(data.path()).filePath(u"kept.ZEFO2007NG"_s);
        ASSERT_EQ(WriteDataFile(path, {first.GetDocument(0), first.GetDocument(1)}, false, false, false),
                  TDataFileWriteResult::Saved)
            << c.what;
        TFormulWindowController again;
        ASSERT_TRUE(again.LoadDataFile(path, false, nullptr, true, false, false)) << c.what;
        ASSERT_EQ(again.DocumentCount(), 2) << c.what;
        ASSERT_TRUE(again.GetDocument(0)->Unopened()) << c.what;
        EXPECT_EQ(again.GetDocument(0)->KeptText(), c.block) << c.what;
        EXPECT_EQ(again.GetDocument(0)->KeptSymbol(), c.symbol) << c.what;
        EXPECT_EQ(again.GetDocument(1)->GetFieldValue(u"1"_s, QString()).toString(), u"pierwszy"_s) << c.what;
    }
}

// IDs that clash inside one text or file are replaced; nothing is refused. A document naming
// the ID as its main one cannot be told which of the two it means and is linked to neither.
TEST_F(ControllerTest, ClashingIdsWithinOneLoadGetNewOnes)
{
    // Shared by the text and the file load, which must treat a clash alike. The first document
    // keeps its ID, the second gets a new one that FindByID can resolve, and the one naming A-1
    // ends up with no main document.
    auto check = [&](const char* How) {
        ASSERT_EQ(w.DocumentCount(), 3) << How;
        TFormulData* a = w.GetDocument(0);
        TFormulData* twin = w.GetDocument(1);
        EXPECT_EQ(a->ID(), u"A-1"_s) << How;
        EXPECT_NE(twin->ID(), u"A-1"_s) << How;
        EXPECT_FALSE(twin->ID().isEmpty()) << How;
        EXPECT_EQ(w.FindByID(twin->ID()), twin) << How;
        EXPECT_EQ(twin->GetFieldValue(u"1"_s, QString()).toString(), u"y"_s) << How;
        EXPECT_EQ(w.GetDocument(2)->MainDataCount(), 0) << How;
        EXPECT_TRUE(answers->asked().empty()) << How;
    };
    ASSERT_TRUE(LoadText(w, Block(u"A-1"_s, u"x"_s) + Block(u"A-1"_s, u"y"_s) + Block(u"C-1"_s, u"z"_s, {u"MDID1=A-1"_s})));
    check("text");

    auto record = [](const QString& Id, const QString& Value, const QStringList& Extra = {}) {
        QStringList r = Block(Id, Value, Extra);
        r.removeFirst();
        r.removeLast();
        return r;
    };
    const QString path = writeDataFile({record(u"A-1"_s, u"x"_s), record(u"A-1"_s, u"y"_s),
                                        record(u"C-1"_s, u"z"_s, {u"MDID1=A-1"_s})});
    // Add is false, so this replaces the documents from the text. Otherwise the IDs would clash
    // with open documents and the load would be refused.
    ASSERT_TRUE(w.LoadDataFile(path, false, nullptr, true, false, false));
    check("file");
}

// Without a window the user's captions are read and written all the same.
TEST_F(ControllerTest, UserCaptionsTravelWithTheDocumentWithoutAWindow)
{
    // UC is stored in the UserCaption variable, and both caption keys must appear again in the
    // saved text although no window exists to hold them.
    ASSERT_TRUE(LoadText(w, Block(u"A-1"_s, u"x"_s, {u"UC=Zeznanie Jana Kowalskiego"_s, u"USC=Jan"_s})));
    EXPECT_EQ(w.GetDocument(0)->GetVariable(u"UserCaption"_s).toString(), u"Zeznanie Jana Kowalskiego"_s);
    TStringList out;
    w.SaveAllToLines(out);
    EXPECT_TRUE(out.ToStringList().contains(u"UC=Zeznanie Jana Kowalskiego"_s));
    EXPECT_TRUE(out.ToStringList().contains(u"USC=Jan"_s));
}

// The same file given twice must yield two separate documents, and creating them counts as one
// undo state and not as a change to the set.
TEST_F(ControllerTest, NewFromDefinitionMakesEmptyUnchangedDocuments)
{
    const QString path = QDir(defs.path()).filePath(u"TST_1.AFDef"_s);
    ASSERT_TRUE(w.NewFromDefinitions({path, path}));
    ASSERT_EQ(w.DocumentCount(), 2);
    // The file name is stored without its folder, which matches the lookup by bare name when the
    // set is opened elsewhere.
    EXPECT_EQ(w.GetDocument(0)->GetVariable(u"ProjectFileName"_s).toString(), u"TST_1.AFDef"_s);
    EXPECT_EQ(w.GetDocument(0)->GetVariable(u"ProjectDate"_s).toString(), u"2007-01-15"_s);
    EXPECT_FALSE(w.IsSetChanged());
    EXPECT_EQ(w.UndoCount(), 1);
}

// A later load binds only what it brought: the documents already open keep their
// calculation objects as they were, here seen by an after-calculation handler that
// binding would replace.
TEST_F(ControllerTest, LaterLoadLeavesTheOpenDocumentsBindingAlone)
{
    const QString definition = QDir(defs.path()).filePath(u"TST_1.AFDef"_s);
    // Each case pairs a first load with a later one that adds to it. Holding them as functions
    // lets loading from text and loading from a definition go through the same checks.
    const struct {
        const char* name;
        std::function<bool(TFormulWindowController&)> first, later;
    } cases[] = {
        {"data text added", [](TFormulWindowController& W) { return LoadText(W, Block(u"A-1"_s, u"x"_s)); },
         [](TFormulWindowController& W) { return LoadText(W, Block(u"B-1"_s, u"y"_s), true); }},
        {"definition added",
         [&](TFormulWindowController& W) { return W.LoadDefinition(definition, nullptr, false, true, false) != nullptr; },
         [&](TFormulWindowController& W) { return W.LoadDefinition(definition, nullptr, true, true, false) != nullptr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFormulWindowController win;
        ASSERT_TRUE(c.first(win));
        ASSERT_EQ(win.DocumentCount(), 1);
        TFormulData* a = win.GetDocument(0);
        TCustomFormulCalc* calcA = win.CalcManager().CalcOfData(a);
        ASSERT_NE(calcA, nullptr);
        int afterCalcs = 0;
        // The handler is attached after the first load and before the second. A rebinding in
        // between would replace it, and the count below would stay at 0.
        calcA->SetOnAfterCalc([&afterCalcs](QObject*) { ++afterCalcs; });

        ASSERT_TRUE(c.later(win));
        ASSERT_EQ(win.DocumentCount(), 2);
        TFormulData* b = win.GetDocument(1);
        ASSERT_NE(win.CalcManager().CalcOfData(b), nullptr);
        EXPECT_NE(win.CalcManager().CalcOfData(b), calcA);
        EXPECT_EQ(win.CalcManager().CalcOfData(a), calcA);

        win.CalcManager().CheckForm(a, false);
        // Exactly 1: a lost handler would give 0, and a second load that also calculated the first
        // document would give more.
        EXPECT_EQ(afterCalcs, 1);
    }
}

// A definition file is read and parsed once: every document made from it shares that,
// whether made from the file or from data naming it, until the file changes.
TEST_F(ControllerTest, DocumentsOfADefinitionFileShareOneReadingOfItUntilTheFileChanges)
{
    const QString path = QDir(defs.path()).filePath(u"TST_1.AFDef"_s);
    // The first load replaces the set and the second adds to it, so both documents stay alive and
    // their definitions can be compared.
    TFormulData* first = w.LoadDefinition(path, nullptr, false, false, false);
    TFormulData* second = w.LoadDefinition(path, nullptr, true, false, false);
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->Definition());
    // Compares the identity of the shared definition, not its content: two equal but separate
    // readings would fail here.
    EXPECT_EQ(first->Definition(), second->Definition());
    ASSERT_TRUE(LoadText(w, Block(u"A-1"_s, u"x"_s) + Block(u"B-1"_s, u"y"_s), true));
    ASSERT_EQ(w.DocumentCount(), 4);
    EXPECT_EQ(w.GetDocument(2)->Definition(), first->Definition());
    EXPECT_EQ(w.GetDocument(3)->Definition(), first->Definition());

    // Written again to the same size: read again all the same.
    const auto rewrite = [&path](const QString& Title) {
        // Both titles used below have eight characters, each a single byte in code page 1250, so
        // the file keeps its size. A change therefore cannot be noticed by size alone.
        TF3IFile file(path, true);
        file.WriteRecord(".DIG_V_1.0.0#U=0#D=2007-01-15##\r\n[OPIS]\r\nSYMBOL=TST_1\r\nOPIS="
                             + Codec1250::fromUnicode(Title) + "\r\n[KARTKA]\r\nNRSTR=1\r\n[POLE]\r\nNRP=1\r\n",
                         false, QString(), false);
        file.SaveToDisk();
        return QFileInfo(path).size();
    };
    const qint64 size = rewrite(u"Wzór raz"_s);
    TFormulData* between = w.LoadDefinition(path, nullptr, true, false, false);
    ASSERT_NE(between, nullptr);
    EXPECT_EQ(between->Title(), u"Wzór raz"_s);
    // Confirms the condition the test rests on; if the sizes differed, the reload would prove
    // nothing about same-size changes.
    ASSERT_EQ(rewrite(u"Wzór dwa"_s), size);
    TFormulData* third = w.LoadDefinition(path, nullptr, true, false, false);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->Title(), u"Wzór dwa"_s);
    EXPECT_NE(third->Definition(), between->Definition());
    EXPECT_NE(third->Definition(), first->Definition());
    // The documents made before keep what they were made from, fields and all.
    EXPECT_EQ(first->Title(), u"Wzór próbny"_s);
    // Setting a field after the file was rewritten twice shows that an older document still owns a
    // usable definition, with field 1 linked to its source element.
    first->SetFieldValue(u"1"_s, QString(), u"abc"_s);
    EXPECT_EQ(first->FindField(u"1"_s)->SourceElement()->Symbol, u"1"_s);
    EXPECT_EQ(first->GetFieldValue(u"1"_s, QString()).toString(), u"abc"_s);
}

TEST_F(ControllerTest, DamagedHeaderAndNewerVersionAreNotedOnTheDocument)
{
    // The file lies outside the definitions folder and is opened by its path. The version is far
    // above the 1.0.0 used by the other definitions, and the D= value is no date.
    const QString path = QDir(data.path()).filePath(u"NOWY.AFDef"_s);
    {
        TF3IFile file(path, true);
        file.WriteRecord(QByteArray(".DIG_V_9.0.0#U=1#D=zla##\r\n[OPIS]\r\nSYMBOL=TST_1\r\n"), true, QString(), false);
        file.SaveToDisk();
    }
    TFormulData* doc = w.LoadDefinition(path, nullptr, false, false, false);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->Errors().HasErrType(8));
    // A date that cannot be read is kept as its raw text, so nothing the file said is lost.
    EXPECT_EQ(doc->GetVariable(u"UserProjectDate"_s).toString(), u"zla"_s);
}

TEST_F(ControllerTest, AllErrorsModeReachesThePassAndNumbersEqualCaptions)
{
    ASSERT_TRUE(LoadText(w, Block(u"A-1"_s, u"x"_s) + Block(u"B-1"_s, u"y"_s)));
    // The flag has to pass from the command through the calculation manager to the module. Trying
    // true and then false shows that it follows the argument and does not stick.
    w.CalcDocClick(true);
    EXPECT_TRUE(LastFinalCheck);
    w.CalcDocClick(false);
    EXPECT_FALSE(LastFinalCheck);
    w.RefreshDocuments(true);
    // Both documents come from the same form and would have equal captions, so they are numbered
    // in window order. After one is closed the other is unique, and a refresh must drop its
    // number.
    EXPECT_TRUE(w.GetDocument(0)->ShortUserCaption().startsWith(u"[1] "_s));
    EXPECT_TRUE(w.GetDocument(1)->ShortUserCaption().startsWith(u"[2] "_s));
    w.CloseDocument(w.GetDocument(1));
    w.RefreshDocuments(true);
    EXPECT_FALSE(w.GetDocument(0)->ShortUserCaption().startsWith(u"["_s));
}

TEST_F(ControllerTest, CheckBeforeOutputAsksOnlyOnErrors)
{
    ASSERT_TRUE(LoadText(w, Block(u"A-1"_s, u"x"_s)));
    EXPECT_TRUE(w.CheckBeforeOutput());
    EXPECT_TRUE(answers->asked().empty());
    TFormulField* f = w.GetDocument(0)->FindField(u"1"_s);
    ASSERT_NE(f, nullptr);
    // An error of type 6 does not hold up output: the check passes and, with no reply queued, asks
    // nothing that needs one.
    f->Errors().Add(u"typ 6"_s, 6);
    EXPECT_TRUE(w.CheckBeforeOutput());
    f->Errors().Add(u"błąd"_s, 1);
    // Replies must be queued before the call that asks. Yes stops the output and gives false; No
    // lets it go on in spite of the error and gives true.
    answers->enqueue(Button::Yes);
    EXPECT_FALSE(w.CheckBeforeOutput());
    answers->enqueue(Button::No);
    EXPECT_TRUE(w.CheckBeforeOutput());
}

TEST_F(ControllerTest, DeferredCommandsRunInOrderAfterTheEventByDocumentID)
{
    ASSERT_TRUE(LoadText(w, Block(u"A-1"_s, u"x"_s)));
    QStringList ran;
    w.OnViewCommand = [&](int Code) { ran << QString::number(Code); };
    // A command with a callback runs that callback in place of the view handler: the result holds
    // "cb" and no "2".
    TDeferredCommand cb;
    cb.Code = 2;
    cb.Callback = [&] { ran << u"cb"_s; };
    w.PostDeferredCommand(10);
    w.PostDeferredCommand(std::move(cb));
    // This command is addressed to a document and does not appear in the results, so the
    // controller handles it itself without calling OnViewCommand.
    w.PostDeferredCommand(4, u"A-1"_s, u"1"_s);
    w.PostDeferredCommand(4, u"gone"_s, u"1"_s);   // a document that is gone is skipped
    // Posting must not run anything; the work waits for ProcessDeferredCommands.
    EXPECT_TRUE(ran.isEmpty());
    // The return value counts the commands taken from the queue, including the one skipped because
    // its document is gone.
    EXPECT_EQ(w.ProcessDeferredCommands(), 4);
    EXPECT_EQ(ran, (QStringList{u"10"_s, u"cb"_s}));
    EXPECT_EQ(w.PendingDeferredCommands(), 0);
}

}   // namespace

namespace {

// The display settings a shown document takes from the parameters.
struct DisplaySettingsTest : ControllerTest {
    void SetUp() override
    {
        // The base SetUp must come first: it enters the sandbox, and the writes below would
        // otherwise go to the user's own parameters.
        ControllerTest::SetUp();
        ApliParams()->SetSectionStore(u"DocParams"_s, 1);
        // The value is a comma-separated list. The entry with a space in it is quoted as a whole,
        // so the font name stays in one piece.
        ApliParams()->WriteSectionValue(u"DocParams"_s, u"TST_1"_s, u"UC=0,\"FN=Courier New\",FS=1"_s);
    }
    // Differs from LoadText in the flag marking the document as shown, which is when display
    // settings are taken. EXPECT is used because gtest's ASSERT macros need a function returning
    // void.
    TFormulData* loadShown()
    {
        TStringList lines;
        lines.AddStrings(Block(u"A-1"_s, u"x"_s));
        EXPECT_TRUE(w.LoadDataFile(QString(), false, &lines, false, true, false));
        return w.GetDocument(0);
    }
};

TEST_F(DisplaySettingsTest, OwnSettingsApplyOnlyWhenSwitchedOn)
{
    TFormulData* d = loadShown();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->UpperCase());   // UpperCaseDoc absent: UC is ignored
    EXPECT_EQ(d->FontName(), u"Arial"_s);

    // Each kind of setting has its own switch: UpperCaseDoc for UC, FontDoc for the font. Until
    // they are on, the stored values have no effect.
    ApliParams()->SetParam(u"UpperCaseDoc"_s, true);
    ApliParams()->SetParam(u"FontDoc"_s, true);
    // Settings are taken during a load, so the document is loaded again. That replaces the earlier
    // one, and the old pointer must not be used afterwards.
    d = loadShown();
    EXPECT_FALSE(d->UpperCase());
    EXPECT_EQ(d->FontName(), u"Courier New"_s);
    EXPECT_EQ(d->FontStyle(), 1);
}

}   // namespace
