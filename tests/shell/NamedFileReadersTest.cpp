// Every place that opens a file by a name, given a FIFO, a device or a folder under that name:
// none waits, and each one that reads what it is given names what it found there.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "ImportBRFixture.h"
#include "docwindow/UDataFile.h"
#include "docwindow/UFormulWindowController.h"
#include "formengine/UDataTransfer.h"
#include "foundation/QORIni.h"
#include "foundation/UApliParams.h"
#include "foundation/UF3I.h"
#include "foundation/UFastMemIniFile.h"
#include "foundation/UFolders.h"
#include "foundation/UMemIniFile.h"
#include "foundation/ULoadBudget.h"
#include "foundation/UProduct.h"
#include "imports/UBRData.h"
#include "imports/UImportPUZZLE.h"
#include "platform/FileRead.h"
#include "platform/Questions.h"
#include "platform/SecretStore.h"
#include "platform/SettingsStore.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

enum class Shape { Fifo, Device, Folder };

// Name becomes a FIFO, a device (a link to one) or a folder.
bool make(const QString& Name, Shape S)
{
    QDir().mkpath(Name.section(u'/', 0, -2));
    const QByteArray name = QFile::encodeName(Name);
    switch (S) {
    case Shape::Fifo:
        return ::mkfifo(name.constData(), 0600) == 0;
    case Shape::Device:
        return QFile::link(u"/dev/null"_s, Name);
    case Shape::Folder:
        return QDir().mkdir(Name);
    }
    return false;
}

mode_t kindOf(Shape S) { return S == Shape::Fifo ? S_IFIFO : S == Shape::Device ? S_IFCHR : S_IFDIR; }

// Act runs on a thread of its own. When it has not come back after a while, the FIFO it waits
// on is opened and closed from here until it does: the test then fails rather than hangs.
// What was told: the text of what it threw and of every message it gave.
std::optional<QString> runBounded(const QString& Fifo, const std::function<void()>& Act)
{
    auto answers = std::make_shared<Questions::ScriptedAnswerer>();
    const Questions::ScopedAnswerer scope(answers);
    std::future<QString> done = std::async(std::launch::async, [&] {
        try {
            Act();
        } catch (const EQORError& e) {
            return e.text();
        }
        return QString();
    });
    bool waited = false;
    if (done.wait_for(20s) != std::future_status::ready) {
        waited = true;
        while (done.wait_for(50ms) != std::future_status::ready) {
            const int fd = ::open(QFile::encodeName(Fifo).constData(), O_RDWR | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    }
    QString told = done.get();
    for (const auto& asked : answers->asked())
        told += u'\n' + asked.question.text;
    if (waited)
        return std::nullopt;
    return told;
}

// A settings file read while N held no file, then saved into what N has become.
template <typename IniFile>
void savedIntoWhatItBecame(const QString& N)
{
    const QByteArray name = QFile::encodeName(N), aside = name + ".obok";
    ASSERT_EQ(::rename(name.constData(), aside.constData()), 0);
    IniFile file(N);
    file.WriteString(u"a"_s, u"b"_s, u"c"_s);
    ASSERT_EQ(::rename(aside.constData(), name.constData()), 0);
    file.UpdateFile();
}

struct NamedFileReaders : brforms::TOfficeFolders {
    void SetUp() override
    {
        TOfficeFolders::SetUp();
        SecretStore::SetDesktopStoreEnabled(false);
    }
    void TearDown() override
    {
        TOfficeFolders::TearDown();
        SecretStore::SetDesktopStoreEnabled(true);
    }
};

}

TEST_F(NamedFileReaders, NoneWaitsOnAFifoADeviceOrAFolderAndEachReaderNamesIt)
{
    const QString data = root.filePath(u"DANE"_s) + u'/';
    const QString puzzle = data + u"PUZZLE/"_s;
    BRDataDir() = data;
    BRSearched() = true;
    struct Place {
        const char* what;
        QString name;                              // made a FIFO, a device or a folder
        std::function<void(const QString&)> act;   // given that name
        bool tells;                                // names what it found; else silent
    };
    const Place places[] = {
        {"transfer text", u"przenies.txt"_s,
         [](const QString& N) {
             TStringList lines;
             TLoadBudget budget(N, 0);
             LoadTransferTextFile(lines, N, budget);
         },
         true},
        {"forms index, read", u"ZEFO2007NG.index"_s, [](const QString& N) { TFastMemIniFile index(N); }, true},
        {"forms index, saved", u"zapis.index"_s, savedIntoWhatItBecame<TFastMemIniFile>, true},
        {"container", u"zestaw.ZEFO2007NG"_s, [](const QString& N) { TF3IFile file(N); }, true},
        {"definition", u"def/PIT37.AFDef"_s,
         [](const QString& N) {
             TFormulWindowController controller;
             controller.LoadDefinition(N, nullptr, false, false, false);
         },
         true},
        {"ini", u"ZESTFORM.DTA"_s, [](const QString& N) { TQORIniFile ini(N, iniNeverWrite); }, true},
        {"ini, saved", u"zapis.DTA"_s, savedIntoWhatItBecame<TQORIniFile>, true},
        {"settings", u"ZEFO2007NG.user.ini"_s, [](const QString& N) { TMemIniFile ini(N); }, true},
        {"secrets", SecretStore::FallbackFile(), [](const QString&) { SecretStore::Read(u"Haslo"_s); }, true},
        {"backup", u"kopia.ZEFO2007NG"_s,
         [](const QString& N) {
             EXPECT_EQ(MakeDataFileBackup(N), QString());
             EXPECT_FALSE(QFileInfo::exists(DataFileBackupName(N)));
         },
         false},
        {"portal", u"program/zefo_portal.f3i"_s,
         [](const QString& N) { LoadPortalFiles(QFileInfo(N).path() + u"/zefo"_s); }, false},
        {"portal icon", u"program2/zefo_portal.ico"_s,
         [](const QString& N) { LoadPortalFiles(QFileInfo(N).path() + u"/zefo"_s); }, false},
    };
    for (const Shape shape : {Shape::Fifo, Shape::Device, Shape::Folder}) {
        const QString kind = FileKindName(kindOf(shape));
        for (const Place& p : places) {
            SCOPED_TRACE(std::string(p.what) + ", " + kind.toStdString());
            const QString name = QFileInfo(p.name).isAbsolute() ? p.name : root.filePath(kind + u'/' + p.name);
            ASSERT_TRUE(make(name, shape));
            const std::optional<QString> told = runBounded(name, [&] { p.act(name); });
            ASSERT_TRUE(told.has_value()) << "waited on the name";
            if (p.tells)
                EXPECT_TRUE(told->contains(u"jest %1, a nie zwykły plik"_s.arg(kind))) << told->toStdString();
            else
                EXPECT_EQ(*told, QString());
            QFile::remove(name);
            QDir().rmdir(name);
        }
        // The imported export is archived only when the archive can be read and written whole;
        // else it stays where it is. The export is one the import offers.
        const QString exported = puzzle + u"1001.DTA"_s;
        {
            QFile f(exported);
            ASSERT_TRUE(QDir().mkpath(puzzle) && f.open(QIODevice::WriteOnly)
                        && f.write("[Formularze]\r\nCount=1\r\n[Form_1]\r\ndate=01122007\r\n[podatnik]\r\nnazwa=X\r\n") > 0);
        }
        const QString archive = puzzle + u"archiwum.txt"_s;
        ASSERT_TRUE(make(archive, shape));
        TForm_ImportPUZZLE imp;
        ASSERT_EQ(imp.FPuzzleFiles.size(), 1);
        const std::optional<QString> told = runBounded(archive, [&] { imp.ArchiveAndDelete(exported); });
        ASSERT_TRUE(told.has_value()) << "waited on the archive, " << kind.toStdString();
        EXPECT_TRUE(told->contains(u"jest %1, a nie zwykły plik"_s.arg(kind))) << told->toStdString();
        EXPECT_TRUE(QFileInfo(exported).isFile()) << kind.toStdString();
        QFile::remove(archive);
        QDir().rmdir(archive);
    }
}
