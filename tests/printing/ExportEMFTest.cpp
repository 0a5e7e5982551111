#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QtEndian>

#include <optional>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

#include "PrintFixture.h"
#include "../ScopedHook.h"
#include "../FailingDisk.h"
#include "platform/SafeFile.h"
#include "platform/TempDir.h"
#include "printing/UEmfWriter.h"
#include "printing/UExportEMF.h"
#include "printing/UExportProgress.h"

using namespace Qt::StringLiterals;

namespace {

// What a metafile holds, read as the format lays it out.
struct TEmfContents {
    bool Valid = false;
    QRect Bounds;      // inclusive edges as stored
    QSize Device;
    quint32 Records = 0;   // as the header counts them
    int Walked = 0;        // as found walking the file
    QStringList Texts;
    int Bitmaps = 0;
};

quint32 U32(const QByteArray& B, qsizetype At)
{
    return qFromLittleEndian<quint32>(B.constData() + At);
}
qint32 I32(const QByteArray& B, qsizetype At)
{
    return qFromLittleEndian<qint32>(B.constData() + At);
}

TEmfContents ReadEmf(const QString& File)
{
    TEmfContents c;
    QFile f(File);
    if (!f.open(QIODevice::ReadOnly))
        return c;
    const QByteArray b = f.readAll();
    if (b.size() < 108 || U32(b, 0) != 1 || U32(b, 40) != 0x464D4520 || U32(b, 48) != quint32(b.size()))
        return c;
    c.Bounds = QRect(QPoint(I32(b, 8), I32(b, 12)), QPoint(I32(b, 16), I32(b, 20)));
    c.Records = U32(b, 52);
    c.Device = QSize(I32(b, 72), I32(b, 76));
    qsizetype at = 0;
    quint32 last = 0;
    while (at + 8 <= b.size()) {
        const quint32 type = U32(b, at), size = U32(b, at + 4);
        if (size < 8 || size % 4 || at + size > b.size())
            return c;
        if (type == 84) {   // text: UTF-16 at offString, Chars long
            const quint32 chars = U32(b, at + 44), off = U32(b, at + 48);
            if (off + chars * 2 > size)
                return c;
            c.Texts << QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + at + off), chars);
        }
        if (type == 81)
            ++c.Bitmaps;
        ++c.Walked;
        last = type;
        at += size;
    }
    c.Valid = at == b.size() && last == 14;
    return c;
}

QByteArray ReadAll(const QString& File)
{
    QFile f(File);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What of the process could hold a temporary file: its open descriptors and the names in
// its temporary folder.
// Descriptors open on files in Folder or the private temporary folder (a deleted one
// included), and what that temporary folder holds. Others (fonts the toolkit opens as it
// first needs them) are no trace of an export.
QStringList TemporaryTraces(const QString& Folder)
{
    QStringList traces;
    const QStringList places{PrivateTempDir::path(), QFileInfo(PrivateTempDir::path()).canonicalFilePath(), Folder,
                             QFileInfo(Folder).canonicalFilePath()};
    const QDir fds(u"/proc/self/fd"_s);
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (std::any_of(places.begin(), places.end(),
                        [&](const QString& Place) { return !Place.isEmpty() && target.startsWith(Place); }))
            traces << fd + u' ' + target;
    }
    for (const QString& name :
         QDir(PrivateTempDir::path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        traces << u"tmp/"_s + name;
    return traces;
}

// What Now holds that Before did not.
std::string NewTraces(const QStringList& Before, const QStringList& Now)
{
    QStringList added;
    for (const QString& t : Now)
        if (!Before.contains(t))
            added << t;
    return added.join(u' ').toStdString();
}

struct ExportEMFTest : PrintFixture {
    std::vector<TFormulData*> Two()
    {
        TFormulData* second = window->LoadDefinition(u"PIT37_12.AFDef"_s, nullptr, true, false, false);
        return {doc, second};
    }
    // The open return and Count - 1 more, each with a name of its own.
    std::vector<TFormulData*> Returns(int Count)
    {
        std::vector<TFormulData*> set{doc};
        while (int(set.size()) < Count)
            set.push_back(window->LoadDefinition(u"PIT37_12.AFDef"_s, nullptr, true, false, false));
        for (size_t i = 0; i < set.size(); ++i)
            set[i]->SetFieldValue(u"9"_s, QString(), u"Zażółć-%1"_s.arg(i + 1));
        return set;
    }
};

}   // namespace

TEST(EMFNumberedFileName, Cases)
{
    struct {
        QString File;
        bool Page;
        int N;
        QString Expected;
    } cases[] = {
        {u"/a/doc.emf"_s, true, 1, u"/a/doc_s001.emf"_s},
        {u"/a/doc.emf"_s, false, 12, u"/a/doc_d012.emf"_s},
        {u"/a/doc.emf"_s, true, 1000, u"/a/doc_s1000.emf"_s},
        {u"/a/doc"_s, true, 2, u"/a/doc_s002"_s},
        {u"/a.b/doc"_s, false, 3, u"/a.b/doc_d003"_s},
        {u"/a/100%.x.EMF"_s, true, 4, u"/a/100%.x_s004.EMF"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EMFNumberedFileName(c.File, c.Page, c.N), c.Expected) << qPrintable(c.File);
}

TEST(EmfPaintDevice, RecordsReadBack)
{
    TEmfPaintDevice device(QSize(200, 100), 96);
    QPainter p(&device);
    p.setPen(Qt::black);
    p.drawLine(10, 10, 190, 10);
    p.fillRect(QRect(20, 20, 30, 30), Qt::red);
    p.setFont(QFont(u"Liberation Sans"_s, 10));
    p.drawText(QPointF(40, 80), u"Zażółć gęślą jaźń"_s);
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    p.drawImage(QPoint(150, 50), picture);
    p.end();
    QTemporaryDir dir;
    QFile f(dir.filePath(u"a.emf"_s));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(device.Data());
    f.close();
    const TEmfContents c = ReadEmf(f.fileName());
    ASSERT_TRUE(c.Valid);
    EXPECT_EQ(int(c.Records), c.Walked);
    EXPECT_EQ(c.Walked, device.RecordCount());
    EXPECT_EQ(c.Device, QSize(200, 100));
    EXPECT_EQ(c.Texts, QStringList{u"Zażółć gęślą jaźń"_s});
    EXPECT_EQ(c.Bitmaps, 1);
    EXPECT_EQ(c.Bounds.left(), 10);
    EXPECT_EQ(c.Bounds.top(), 10);
    EXPECT_GE(c.Bounds.right(), 190);
    EXPECT_LE(c.Bounds.right(), 199);
}

TEST_F(ExportEMFTest, EachPageInAFileOfItsOwn)
{
    doc->SetFieldValue(u"9"_s, QString(), u"Żółkiewska-Łęcka"_s);
    const QString file = root.filePath(u"doc.emf"_s);
    ASSERT_TRUE(WriteEMF(doc, nullptr, {doc}, file, 100, 0, false, 0, false));
    const int pages = doc->GetPageCount();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(EMFNumberedFileName(file, true, pages + 1)));
    for (int k = 1; k <= pages; ++k) {
        const TEmfContents c = ReadEmf(EMFNumberedFileName(file, true, k));
        ASSERT_TRUE(c.Valid) << k;
        EXPECT_EQ(int(c.Records), c.Walked);
        EXPECT_GT(c.Device.width(), 700);                   // A4 at 96 ppi: 794 × 1123
        EXPECT_NEAR(double(c.Device.height()) / c.Device.width(), 297.0 / 210.0, 0.01);
        EXPECT_TRUE(QRect(QPoint(0, 0), c.Device).contains(c.Bounds.normalized())) << k;
        if (k == 1) {
            const QString all = c.Texts.join(u'\n');
            EXPECT_TRUE(all.contains(u"PIT-37"_s)) << qPrintable(all.left(800));
            EXPECT_TRUE(all.contains(u"Nazwisko"_s));
            EXPECT_TRUE(c.Texts.contains(u"Żółkiewska-Łęcka"_s)) << qPrintable(all.left(500));
        }
    }
}

TEST_F(ExportEMFTest, AllPagesStackedInOneFile)
{
    const std::vector<TFormulData*> set = Two();
    const QString file = root.filePath(u"razem.emf"_s);
    ASSERT_TRUE(WriteEMF(doc, nullptr, set, file, 100, 2, false, 1, false));
    const TEmfContents one = ReadEmf(file);
    ASSERT_TRUE(one.Valid);
    // Each page followed by a gap of 50 pixels at 100 %, each document by 50 more.
    ASSERT_TRUE(WriteEMF(doc, nullptr, set, root.filePath(u"s.emf"_s), 100, 0, false, 0, false));
    const TEmfContents page = ReadEmf(root.filePath(u"s_s001.emf"_s));
    ASSERT_TRUE(page.Valid);
    int pages = 0;
    for (TFormulData* d : set)
        pages += d->GetPageCount();
    EXPECT_EQ(one.Device, QSize(page.Device.width(), pages * (50 + page.Device.height()) + 2 * 50));
    EXPECT_GT(page.Texts.count(u"PIT-37"_s), 0);
    EXPECT_EQ(one.Texts.count(u"PIT-37"_s), page.Texts.count(u"PIT-37"_s) * 2);
}

TEST_F(ExportEMFTest, EachDocumentInAFile)
{
    const std::vector<TFormulData*> set = Two();
    const QString file = root.filePath(u"dok.emf"_s);
    ASSERT_TRUE(WriteEMF(doc, nullptr, set, file, 50, 2, false, 2, false));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(ReadEmf(EMFNumberedFileName(file, false, 1)).Valid);
    EXPECT_TRUE(ReadEmf(EMFNumberedFileName(file, false, 2)).Valid);
    EXPECT_FALSE(QFile::exists(EMFNumberedFileName(file, false, 3)));

    const QString alone = root.filePath(u"sam.emf"_s);
    ASSERT_TRUE(WriteEMF(doc, nullptr, set, alone, 50, 0, false, 2, false));
    EXPECT_TRUE(ReadEmf(alone).Valid);
    EXPECT_FALSE(QFile::exists(EMFNumberedFileName(alone, false, 1)));
}

TEST_F(ExportEMFTest, FolderThatCannotBeWrittenLeavesNoFile)
{
    const bool privileged = ::geteuid() == 0;
    const QString folder = privileged ? u"/proc"_s : root.filePath(u"zamkniety"_s);
    if (!privileged) {
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    EXPECT_FALSE(WriteEMF(doc, nullptr, {doc}, folder + u"/a.emf"_s, 100, 0, false, 1, false));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), before);
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_TRUE(answers->asked()[0].question.text.startsWith(u"Nie można zapisać pliku"_s));
    if (!privileged)
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// An export is the user's alone; on a full disk the earlier one stays and the message says why.
TEST_F(ExportEMFTest, ExportIsTheOwnersAloneAndAFullDiskKeepsTheEarlierOne)
{
    const QString file = root.filePath(u"prywatny.emf"_s);
    ASSERT_TRUE(WriteEMF(doc, nullptr, {doc}, file, 100, 0, false, 1, false));
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    SmallTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const QString full = disk.filePath(u"eksport.emf"_s);
    ASSERT_TRUE(QFile::copy(file, full));
    const QByteArray earlier = [&] {
        QFile f(full);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_TRUE(disk.fill());
    doc->SetFieldValue(u"9"_s, QString(), u"Inna"_s);
    EXPECT_FALSE(WriteEMF(doc, nullptr, {doc}, full, 100, 0, false, 1, false));
    QFile f(full);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), earlier);
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text,
              u"Nie można zapisać pliku \"%1\".\nNa dysku zabrakło miejsca. Poprzednia zawartość pliku została "
              u"zachowana."_s.arg(full));
}

// The progress counts the pages of the whole; "Przerwij" leaves the file being made as it
// was (or none), and the files finished before it whole.
TEST_F(ExportEMFTest, PrzerwijKeepsTheFileBeingMadeAsItWas)
{
    const std::vector<TFormulData*> set = Two();
    const int pages = set[0]->GetPageCount() + set[1]->GetPageCount();
    const QString file = root.filePath(u"zestaw.emf"_s);
    ASSERT_TRUE(WriteEMF(doc, nullptr, set, file, 50, 2, false, 1, false));
    const QByteArray earlier = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(earlier.isEmpty());
    struct TCase {
        int Where;
        int StopAt;
        QStringList Files;   // in the folder afterwards
    };
    const TCase cases[] = {
        {1, 1, {u"zestaw.emf"_s}},
        {1, pages, {u"zestaw.emf"_s}},
        {0, 3, {u"strona_s001.emf"_s, u"strona_s002.emf"_s, u"zestaw.emf"_s}},
        {2, set[0]->GetPageCount() + 1, {u"dokument_d001.emf"_s, u"zestaw.emf"_s}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Where * 100 + c.StopAt);
        for (const QString& name : QDir(root.path()).entryList(QDir::Files))
            if (name != u"zestaw.emf"_s)
                QFile::remove(root.filePath(name));
        QList<QPair<int, int>> steps;
        const ScopedHook progress(ExportProgressHook(), [&](int Page, int Pages) {
            steps.append({Page, Pages});
            if (Page == c.StopAt)
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->objectName() == u"Form_ExportProgress"_s && w->isVisible())
                        QTest::mouseClick(w->findChild<QPushButton*>(u"b_Break"_s), Qt::LeftButton);
            return true;
        });
        const QString target = c.Where == 1 ? file : root.filePath(c.Where == 0 ? u"strona.emf"_s : u"dokument.emf"_s);
        EXPECT_FALSE(WriteEMF(doc, nullptr, set, target, 50, 2, false, c.Where, false));
        ASSERT_EQ(steps.size(), c.StopAt);
        EXPECT_EQ(steps.back(), qMakePair(c.StopAt, pages));
        EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), c.Files);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), earlier);
    }
}

// All pages of many returns in one file: their records go to disk as they are painted and
// come back whole, the very bytes the same pages make in memory.
TEST_F(ExportEMFTest, AllPagesOfManyReturnsAreTheMetafileMadeInMemory)
{
    const std::vector<TFormulData*> set = Returns(12);
    const QString file = root.filePath(u"wszystkie.emf"_s);
    ASSERT_TRUE(WriteEMF(doc, nullptr, set, file, 100, 2, false, 1, false));
    const QString inMemory = root.filePath(u"pamiec.emf"_s);
    {
        const ScopedHook records(EMFExportRecords(), TEmfRecords::InMemory);
        ASSERT_TRUE(WriteEMF(doc, nullptr, set, inMemory, 100, 2, false, 1, false));
    }
    const QByteArray bytes = ReadAll(file);
    ASSERT_GT(bytes.size(), 2 << 20);   // several pieces went to disk and came back
    EXPECT_TRUE(bytes == ReadAll(inMemory));
    const TEmfContents c = ReadEmf(file);
    ASSERT_TRUE(c.Valid);
    EXPECT_EQ(int(c.Records), c.Walked);
    for (size_t i = 0; i < set.size(); ++i)
        EXPECT_EQ(c.Texts.count(u"Zażółć-%1"_s.arg(i + 1)), 1) << i;
    EXPECT_TRUE(answers->asked().empty());
}

// A file of all pages stopped in the middle, or whose records the temporary folder stops
// taking, leaves the earlier file as it was and nothing temporary behind; the failure is told.
TEST_F(ExportEMFTest, AStopOrARefusedTemporaryFileKeepsTheEarlierFileAndLeavesNothingBehind)
{
    const std::vector<TFormulData*> set = Returns(8);
    const QString file = root.filePath(u"zestaw.emf"_s);
    ASSERT_TRUE(WriteEMF(doc, nullptr, set, file, 30, 2, false, 1, false));
    const QByteArray earlier = ReadAll(file);
    ASSERT_FALSE(earlier.isEmpty());
    int pages = 0;
    for (TFormulData* d : set)
        pages += d->GetPageCount();
    // The copy the file is made in has a name beside it, to be seen there.
    const ScopedHook named(safeFileTestHooks().RefuseUnnamedTemp, true);
    const QStringList traces = TemporaryTraces(root.path());
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "Przerwij" : "the temporary file cannot grow");
        int steps = 0;
        const ScopedHook progress(ExportProgressHook(), [&](int Page, int) {
            ++steps;
            if (stop && Page == pages / 2)
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->objectName() == u"Form_ExportProgress"_s && w->isVisible())
                        QTest::mouseClick(w->findChild<QPushButton*>(u"b_Break"_s), Qt::LeftButton);
            return true;
        });
        {
            std::optional<ScopedFileSizeLimit> limit;
            if (!stop)
                limit.emplace(256 * 1024);
            EXPECT_FALSE(WriteEMF(doc, nullptr, set, file, 100, 2, false, 1, false));
        }
        EXPECT_EQ(ReadAll(file), earlier);
        EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"zestaw.emf"_s});
        EXPECT_EQ(NewTraces(traces, TemporaryTraces(root.path())), "");
        if (stop) {
            EXPECT_EQ(steps, pages / 2);
            EXPECT_TRUE(answers->asked().empty());
            continue;
        }
        // Told as what it is, and the pages after it were not painted for nothing.
        EXPECT_LT(steps, pages);
        ASSERT_EQ(answers->asked().size(), 1u);
        const QString text = answers->asked()[0].question.text;
        EXPECT_TRUE(text.startsWith(u"Nie można zapisać pliku \"%1\".\n"_s.arg(file))) << qPrintable(text);
        EXPECT_TRUE(text.contains(PrivateTempDir::path())) << qPrintable(text);
        EXPECT_TRUE(text.endsWith(u"Poprzednia zawartość pliku została zachowana."_s)) << qPrintable(text);
    }
}

// --- The dialog -------------------------------------------------------------------------------

namespace {

struct ExportEMFDialogTest : ExportEMFTest {
    ScopedHook<std::function<std::unique_ptr<TForm_ExportEMF0>()>> dialogClass{
        ExportEMFDialogClass(), [] { return std::make_unique<TForm_ExportEMF>(); }};

    void SetUp() override
    {
        ExportEMFTest::SetUp();
        FreeExportEMFDialog();
    }
    void TearDown() override
    {
        FreeExportEMFDialog();
        ExportEMFTest::TearDown();
    }
};

}   // namespace

TEST_F(ExportEMFDialogTest, ScaleStartsAt200AndFollowsTheArrows)
{
    TForm_ExportEMF0& d = ExportEMFDialog();
    EXPECT_EQ(d.l_Scale->currentText(), u"200 %"_s);
    EXPECT_EQ(d.UpDown_Scale->value(), 4);
    d.UpDown_Scale->setValue(0);
    EXPECT_EQ(d.Scale(), 30);
    d.l_Scale->setCurrentIndex(6);
    EXPECT_EQ(d.UpDown_Scale->value(), 6);
    EXPECT_EQ(d.Scale(), 400);
    d.SetScale(75);   // not an item
    EXPECT_EQ(d.Scale(), 200);
    EXPECT_EQ(d.rg_Items->buttons().size(), 2);
}

// The arrows beside the scale list are arrows only: no number box of their own stands empty
// beside the list, and they step the list up and down.
TEST_F(ExportEMFDialogTest, TheScaleArrowsHaveNoBoxOfTheirOwn)
{
    TForm_ExportEMF0& d = ExportEMFDialog();
    const auto* box = d.UpDown_Scale->findChild<QLineEdit*>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isHidden());
    EXPECT_LT(d.UpDown_Scale->maximumWidth(), d.l_Scale->sizeHint().width() / 3);
    EXPECT_EQ(d.UpDown_Scale->maximumHeight(), d.l_Scale->sizeHint().height());
    d.UpDown_Scale->stepUp();
    EXPECT_EQ(d.Scale(), 300);
}

TEST_F(ExportEMFDialogTest, ExportThroughTheDialog)
{
    const std::vector<TFormulData*> set = Two();
    // The dialog proposes the file the window names after the set.
    const QString proposed = root.filePath(u"Zestaw.EMF"_s);
    const QString file = proposed;
    int chooserOpened = 0;
    ExportEMFDialog().OnChooseFile = [&](QWidget*, const QString&) {
        ++chooserOpened;
        return QString();
    };
    bool shown = false;
    QTimer::singleShot(0, [&] {
        if (!QTest::qWaitFor([] { return ExportEMFDialog().isVisible(); }, 5000)) {
            ADD_FAILURE() << "the export dialog did not open";
            return;
        }
        TForm_ExportEMF0& d = ExportEMFDialog();
        shown = QTest::qWaitFor([&] { return d.FilenameEdit->text() == file; }, 5000);
        d.rg_Items->button(1)->setChecked(true);   // all open documents
        d.rg_ToItems->button(2)->setChecked(true);   // each document in a file
        d.l_Scale->setCurrentIndex(2);
        d.Button1->click();
    });
    EXPECT_TRUE(ExportToEMF(doc, nullptr, set, proposed));
    EXPECT_TRUE(shown);
    EXPECT_EQ(chooserOpened, 0);
    const TEmfContents first = ReadEmf(EMFNumberedFileName(file, false, 1));
    ASSERT_TRUE(first.Valid);
    EXPECT_TRUE(ReadEmf(EMFNumberedFileName(file, false, 2)).Valid);
    // The scale chosen in the dialog, on the listed printer chosen at start: as wide
    // as a page written alone at 100 % for that printer.
    EXPECT_TRUE(ExportEMFDialog().UsePrinter);
    ASSERT_TRUE(WriteEMF(doc, nullptr, {doc}, root.filePath(u"p.emf"_s), 100, 0, false, 0, true));
    EXPECT_EQ(first.Device.width(), ReadEmf(root.filePath(u"p_s001.emf"_s)).Device.width());

    // Cancelled: nothing written.
    QTimer::singleShot(0, [] {
        if (QTest::qWaitFor([] { return ExportEMFDialog().isVisible(); }, 5000))
            ExportEMFDialog().reject();
    });
    EXPECT_FALSE(ExportToEMF(doc, nullptr, set));
}

// The next export finds the dialog as the last one left it, as the PDF export's does: what goes
// and where, and the scale; the file is the one the window proposes for the set on show.
TEST_F(ExportEMFDialogTest, TheNextExportKeepsTheChoicesOfTheLast)
{
    const std::vector<TFormulData*> set = Two();
    const QString file = root.filePath(u"zestaw.emf"_s);
    int chooserOpened = 0;
    ExportEMFDialog().OnChooseFile = [&](QWidget*, const QString&) {
        ++chooserOpened;
        return QString();
    };
    // The second export writes over the first one's file, as the user agrees.
    answers->setFallback(Questions::Button::Yes);
    QStringList shown;
    const auto exportOnce = [&](bool Choose) {
        QTimer::singleShot(0, [&, Choose] {
            if (!QTest::qWaitFor([] { return ExportEMFDialog().isVisible(); }, 5000)) {
                ADD_FAILURE() << "the export dialog did not open";
                return;
            }
            TForm_ExportEMF0& d = ExportEMFDialog();
            (void)QTest::qWaitFor([&] { return !d.FilenameEdit->text().isEmpty(); }, 5000);
            // What the dialog posted on showing itself (the chooser, when no file is named) has run.
            QCoreApplication::sendPostedEvents(&d, QEvent::MetaCall);
            shown << u"%1|%2|%3|%4|%5"_s.arg(d.FilenameEdit->text())
                         .arg(d.What())
                         .arg(d.Where())
                         .arg(d.Scale())
                         .arg(d.c_AAFont->isChecked());
            if (Choose) {
                d.rg_Items->button(1)->setChecked(true);
                d.rg_ToItems->button(1)->setChecked(true);
                d.l_Scale->setCurrentIndex(2);
            }
            d.Button1->click();
        });
        return ExportToEMF(doc, nullptr, set, file);
    };
    EXPECT_TRUE(exportOnce(true));
    EXPECT_TRUE(exportOnce(false));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1], u"%1|2|1|100|0"_s.arg(file));
    EXPECT_EQ(chooserOpened, 0);
    EXPECT_TRUE(ReadEmf(file).Valid);
}

// Each export proposes the file of its own set, never one chosen for another; files that are
// there already, the numbered ones of each page included, are written over only when the user
// says so; a finished export says so.
TEST_F(ExportEMFDialogTest, EachExportProposesItsSetsFileAndAsksBeforeReplacingOne)
{
    const QString kowalski = root.filePath(u"PIT-37, JAN KOWALSKI.EMF"_s);
    const QString nowak = root.filePath(u"PIT-37, ANNA NOWAK.EMF"_s);
    ExportEMFDialog().OnChooseFile = [](QWidget*, const QString&) { return QString(); };
    QString shown;
    const auto exportAs = [&](const QString& Proposed, std::function<void(TForm_ExportEMF0&)> Then) {
        QTimer::singleShot(0, [&, Then] {
            if (!QTest::qWaitFor([] { return ExportEMFDialog().isVisible(); }, 5000)) {
                ADD_FAILURE() << "the export dialog did not open";
                return;
            }
            shown = ExportEMFDialog().FilenameEdit->text();
            Then(ExportEMFDialog());
            if (ExportEMFDialog().isVisible()) {
                ADD_FAILURE() << "the export dialog stayed open";
                ExportEMFDialog().reject();
            }
        });
        return ExportToEMF(doc, nullptr, {doc}, Proposed);
    };
    const auto allInOne = [](TForm_ExportEMF0& d) {
        d.rg_ToItems->button(1)->setChecked(true);
        d.Button1->click();
    };
    EXPECT_TRUE(exportAs(kowalski, allInOne));
    EXPECT_EQ(shown, kowalski);
    const QByteArray kowalskis = [&] {
        QFile f(kowalski);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(kowalskis.isEmpty());

    // Another family's set: its own name.
    EXPECT_TRUE(exportAs(nowak, allInOne));
    EXPECT_EQ(shown, nowak);
    EXPECT_TRUE(ReadEmf(nowak).Valid);
    QFile kept(kowalski);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), kowalskis);
    kept.close();

    // Each page in a file: the numbered files are asked about. "Nie" keeps them and the dialog.
    const int pages = doc->GetPageCount();
    ASSERT_GE(pages, 2);
    QStringList pageFiles;
    for (int k = 1; k <= pages; ++k)
        pageFiles << EMFNumberedFileName(nowak, true, k);
    QFile taken(pageFiles[1]);
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("strona");
    taken.close();
    answers->enqueue(Questions::Button::No);
    answers->enqueue(Questions::Button::Yes);
    bool stayedOpen = false;
    EXPECT_TRUE(exportAs(nowak, [&](TForm_ExportEMF0& d) {
        d.rg_ToItems->button(0)->setChecked(true);
        d.Button1->click();
        stayedOpen = d.isVisible() && !QFile::exists(pageFiles[0]);
        if (d.isVisible())
            d.Button1->click();
    }));
    EXPECT_TRUE(stayedOpen);
    for (const QString& f : pageFiles)
        EXPECT_TRUE(ReadEmf(f).Valid) << qPrintable(f);
    QStringList questions, told;
    for (const auto& a : answers->asked())
        (a.question.kind == Questions::Kind::Question ? questions : told) << a.question.text;
    EXPECT_EQ(questions, QStringList(2, pageFiles[1] + u" - Ten plik już istnieje. \n\nCzy chcesz go zastąpić ?"_s));
    EXPECT_EQ(told, (QStringList{u"Eksport do: \"%1\" został wykonany!"_s.arg(kowalski),
                                 u"Eksport do: \"%1\" został wykonany!"_s.arg(nowak),
                                 u"Eksport do: \"%1\" ... \"%2\" został wykonany!"_s.arg(pageFiles.constFirst(),
                                                                                        pageFiles.constLast())}));
}
