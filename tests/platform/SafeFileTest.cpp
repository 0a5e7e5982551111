#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include "../FailingDisk.h"
#include "platform/PrivateFile.h"
#include "platform/SafeFile.h"

using namespace Qt::StringLiterals;

namespace {

QByteArray readBytes(const QString& FileName)
{
    QFile f(FileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(brak pliku)");
}

int mode(const QString& FileName)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(FileName).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

bool writeOld(const QString& FileName, const QByteArray& Bytes)
{
    QFile f(FileName);
    return f.open(QIODevice::WriteOnly) && f.write(Bytes) == Bytes.size();
}

// A write the disk takes only in part: Qt's buffer goes out inside commit, and what it
// could not write must not replace the old file.
TEST(SafeFile, WriteTheDiskRefusesKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"plik.txt"_s);
    ASSERT_TRUE(writeOld(file, "stare dane"));
    QString failure;
    {
        const ScopedFileSizeLimit limit(100);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(SaveBytesToFile(file, QByteArray(800, 'n'), FileAccess::OwnerOnly, &failure));
        // Nor is half a new file left behind.
        EXPECT_FALSE(SaveBytesToFile(dir.filePath(u"nowy.txt"_s), QByteArray(800, 'n'), FileAccess::OwnerOnly));
    }
    EXPECT_EQ(readBytes(file), QByteArray("stare dane"));
    EXPECT_EQ(failure, u"Zapis na dysk nie powiódł się. Plik przekroczył największy rozmiar dozwolony przez "
                       u"system. Poprzednia zawartość pliku została zachowana."_s);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"plik.txt"_s});

    // Streamed in parts, the same.
    {
        const ScopedFileSizeLimit limit(100);
        SafeFile out(file);
        ASSERT_TRUE(out.open());
        EXPECT_TRUE(out.write(QByteArray(60, 'a')));
        EXPECT_TRUE(out.write(QByteArray(60, 'b')));
        EXPECT_FALSE(out.commit());
        EXPECT_EQ(out.failure(), SaveFailure::WriteError);
    }
    EXPECT_EQ(readBytes(file), QByteArray("stare dane"));
}

TEST(SafeFile, FullDiskIsNamedAndKeepsTheOldFile)
{
    SmallTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const QString file = disk.filePath(u"plik.txt"_s);
    ASSERT_TRUE(writeOld(file, "stare dane"));
    ASSERT_TRUE(disk.fill());
    const struct {
        QString file;
        QString text;
    } cases[] = {
        {file, u"Na dysku zabrakło miejsca. Poprzednia zawartość pliku została zachowana."_s},
        {disk.filePath(u"nowy.txt"_s), u"Na dysku zabrakło miejsca. Plik nie został zapisany."_s},
    };
    for (const auto& c : cases) {
        QString failure;
        EXPECT_FALSE(SaveBytesToFile(c.file, "nowe dane", FileAccess::OwnerOnly, &failure));
        EXPECT_EQ(failure, c.text);
    }
    EXPECT_EQ(readBytes(file), QByteArray("stare dane"));
    EXPECT_FALSE(QFile::exists(disk.filePath(u"nowy.txt"_s)));
}

TEST(SafeFile, NewFileIsTheOwnersAloneAndAnOldOneKeepsItsPermissions)
{
    QTemporaryDir dir;
    const mode_t umaskWas = ::umask(022);
    const struct {
        const char* name;
        FileAccess access;
        int oldMode;   // -1: no file yet
        int mode;
    } cases[] = {
        {"prywatny", FileAccess::OwnerOnly, -1, 0600},
        {"zwykly", FileAccess::Usual, -1, 0644},
        {"istniejacy", FileAccess::OwnerOnly, 0640, 0640},
    };
    for (const auto& c : cases) {
        const QString file = dir.filePath(QString::fromLatin1(c.name));
        if (c.oldMode >= 0) {
            ASSERT_TRUE(writeOld(file, "x"));
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode_t(c.oldMode)), 0);
        }
        EXPECT_TRUE(SaveBytesToFile(file, "dane", c.access));
        EXPECT_EQ(readBytes(file), QByteArray("dane")) << c.name;
        EXPECT_EQ(mode(file), c.mode) << c.name;
    }
    ::umask(umaskWas);
}

// The kind of thing a name stands for, its inode and whether it is a link, not following one.
struct Node {
    mode_t kind = 0;
    ino_t inode = 0;
    bool operator==(const Node&) const = default;
};

std::optional<Node> nodeOf(const QString& Name)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(Name).constData(), &st) != 0)
        return std::nullopt;
    return Node{st.st_mode & S_IFMT, st.st_ino};
}

// A socket file bound at Name; the descriptor is kept open by the caller.
int bindSocket(const QString& Name)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(Name);
    if (fd < 0 || size_t(path.size()) >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? fd : -1;
}

// A name held by a folder, a FIFO, a socket or a device is refused with its reason and
// stays what it was, also when a link leads there; nothing is left beside it. Every
// writer (sets, PDF, settings) goes through here.
TEST(SafeFile, NameThatIsNoRegularFileIsRefusedAndStays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(u"folder"_s);
    const QString fifo = dir.filePath(u"fifo"_s);
    const QString socket = dir.filePath(u"gniazdo"_s);
    const QString device = dir.filePath(u"urzadzenie"_s);
    const QString link = dir.filePath(u"dowiazanie"_s);
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const int socketFd = bindSocket(socket);
    ASSERT_GE(socketFd, 0);
    const auto closeSocket = qScopeGuard([&] { ::close(socketFd); });
    // The same node as /dev/null, made here so that a fault replaces no device of the system.
    const bool haveDevice = ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    ASSERT_TRUE(QFile::link(u"fifo"_s, link));

    const struct {
        QString name;
        QString target;   // what the refusal names
        QString kind;
    } cases[] = {
        {folder, folder, u"folder"_s},
        {fifo, fifo, u"potok (FIFO)"_s},
        {socket, socket, u"gniazdo"_s},
        {device, device, u"urządzenie"_s},
        {link, fifo, u"potok (FIFO)"_s},
    };
    const auto refusal = [](const QString& Name, const QString& Kind) {
        return u"Pod nazwą \"%1\" jest %2, a nie zwykły plik: program go nie zastępuje."_s.arg(Name, Kind);
    };
    for (const auto& c : cases) {
        if (c.name == device && !haveDevice)
            continue;
        const std::optional<Node> before = nodeOf(c.name);
        ASSERT_TRUE(before) << qPrintable(c.name);
        QString failure;
        EXPECT_FALSE(SaveBytesToFile(c.name, "dane", FileAccess::OwnerOnly, &failure)) << qPrintable(c.name);
        EXPECT_EQ(failure, refusal(c.target, c.kind) + u" Plik nie został zapisany."_s);
        EXPECT_EQ(nodeOf(c.name), before) << qPrintable(c.name);
        QString settingsFailure;
        EXPECT_FALSE(SavePrivateFile(c.name, "dane", &settingsFailure));
        EXPECT_EQ(settingsFailure, failure);
        EXPECT_EQ(CannotWriteReason(c.name), refusal(c.name, c.kind));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(),
              haveDevice ? 5 : 4);
    if (!haveDevice)
        GTEST_SKIP() << "no device node can be made here; the folder, FIFO, socket and link were checked";
}

// Saving through a link writes the file it names, keeps that file's mode, and the link
// stays a link.
TEST(SafeFile, LinkIsWrittenThroughAndStaysALink)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkdir(dir.filePath(u"dane"_s)));
    const QString target = dir.filePath(u"dane/zeznanie.txt"_s);
    const QString link = dir.filePath(u"skrot.txt"_s);
    ASSERT_TRUE(writeOld(target, "stare"));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(u"dane/zeznanie.txt"_s, link));
    ASSERT_TRUE(SaveBytesToFile(link, "nowe", FileAccess::OwnerOnly));
    EXPECT_EQ(nodeOf(link)->kind, mode_t(S_IFLNK));
    EXPECT_EQ(QFile::symLinkTarget(link), target);
    EXPECT_EQ(readBytes(target), QByteArray("nowe"));
    EXPECT_EQ(mode(target), 0640);
    EXPECT_EQ(QDir(dir.filePath(u"dane"_s)).entryList(QDir::Files | QDir::Hidden), QStringList{u"zeznanie.txt"_s});
}

// Where the system refuses an unnamed temporary file, the copy made in its place is the
// owner's alone the moment it exists, whatever the umask; the file then gets its own mode.
TEST(SafeFile, TemporaryCopyIsPrivateFromItsCreation)
{
    QTemporaryDir dir;
    const mode_t umaskWas = ::umask(022);
    const auto restoreUmask = qScopeGuard([&] { ::umask(umaskWas); });
    const SafeFileTestHooks hooksWere = safeFileTestHooks();
    const auto restoreHooks = qScopeGuard([&] { safeFileTestHooks() = hooksWere; });
    QStringList made;
    QList<int> modesAtCreation;
    safeFileTestHooks().RefuseUnnamedTemp = true;
    safeFileTestHooks().NamedTempMade = [&](const QString& Name) {
        made << Name;
        modesAtCreation << mode(Name);
    };

    enum class Writer { Bytes, Private };
    const struct {
        const char* name;
        Writer writer;
        FileAccess access;
        int oldMode;   // -1: no file yet
        int mode;
    } cases[] = {
        {"nowy-prywatny", Writer::Bytes, FileAccess::OwnerOnly, -1, 0600},
        {"nowy-zwykly", Writer::Bytes, FileAccess::Usual, -1, 0644},
        {"istniejacy", Writer::Bytes, FileAccess::OwnerOnly, 0644, 0644},
        {"settings.ini", Writer::Private, FileAccess::OwnerOnly, -1, 0600},
        {"stare-settings.ini", Writer::Private, FileAccess::OwnerOnly, 0644, 0600},
    };
    for (const auto& c : cases) {
        const QString file = dir.filePath(QString::fromLatin1(c.name));
        if (c.oldMode >= 0) {
            ASSERT_TRUE(writeOld(file, "x"));
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode_t(c.oldMode)), 0);
        }
        made.clear();
        modesAtCreation.clear();
        EXPECT_TRUE(c.writer == Writer::Bytes ? SaveBytesToFile(file, "dane", c.access) : SavePrivateFile(file, "dane"));
        ASSERT_EQ(made.size(), 1) << c.name;
        EXPECT_EQ(QFileInfo(made[0]).absolutePath(), dir.path()) << c.name;
        EXPECT_EQ(modesAtCreation[0], 0600) << c.name;
        EXPECT_FALSE(QFile::exists(made[0])) << c.name;
        EXPECT_EQ(readBytes(file), QByteArray("dane")) << c.name;
        EXPECT_EQ(mode(file), c.mode) << c.name;
    }
}

// Why a file could not be written, as the system says it.
TEST(SafeFile, FailureNamesTheSystemsReason)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(u"brak/plik.txt"_s);
    const QString longName = dir.filePath(QString(300, u'n'));
    const struct {
        QString file;
        QString text;
    } cases[] = {
        {missing, u"Nie można utworzyć pliku. Folder \"%1\" nie istnieje. Plik nie został zapisany."_s.arg(
                      dir.filePath(u"brak"_s))},
        {longName, u"Nie można utworzyć pliku. Nazwa pliku jest zbyt długa. Plik nie został zapisany."_s},
    };
    for (const auto& c : cases) {
        QString failure;
        EXPECT_FALSE(SaveBytesToFile(c.file, "dane", FileAccess::OwnerOnly, &failure));
        EXPECT_EQ(failure, c.text);
    }

    SmallTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const QString old = disk.filePath(u"stary.txt"_s);
    ASSERT_TRUE(writeOld(old, "stare"));
    ASSERT_TRUE(disk.makeReadOnly());
    const QString readOnly = u"Folder \"%1\" leży na nośniku tylko do odczytu."_s.arg(disk.path());
    const struct {
        QString file;
        QString text;
    } readOnlyCases[] = {
        {old, u"Nie można utworzyć pliku. "_s + readOnly + u" Poprzednia zawartość pliku została zachowana."_s},
        {disk.filePath(u"nowy.txt"_s), u"Nie można utworzyć pliku. "_s + readOnly + u" Plik nie został zapisany."_s},
    };
    for (const auto& c : readOnlyCases) {
        QString failure;
        EXPECT_FALSE(SaveBytesToFile(c.file, "dane", FileAccess::OwnerOnly, &failure));
        EXPECT_EQ(failure, c.text);
    }
    EXPECT_EQ(readBytes(old), QByteArray("stare"));
}

}   // namespace
