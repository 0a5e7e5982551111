#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <optional>
#include <vector>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <grp.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "../ProgramForOtherUsers.h"
#include "../FailingDisk.h"
#include "platform/PrivateFile.h"
#include "platform/SafeFile.h"

using namespace Qt::StringLiterals;

namespace {
// Every fsync of the process while a test watches: the inode synced and what the watched
// file held at that moment.
struct SyncWatch {
    bool on = false;
    QString file;
    std::vector<std::pair<ino_t, QByteArray>> synced;
};

SyncWatch& syncWatch()
{
    static SyncWatch watch;
    return watch;
}
}   // namespace

extern "C" int fsync(int Fd)
{
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    SyncWatch& watch = syncWatch();
    struct stat st = {};
    if (watch.on && ::fstat(Fd, &st) == 0) {
        QFile f(watch.file);
        watch.synced.emplace_back(st.st_ino, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    }
    return real(Fd);
}

namespace {
// A file whose access list the system will not tell while a test names it.
QByteArray& untoldAccessList()
{
    static QByteArray path;
    return path;
}
}   // namespace

extern "C" ssize_t getxattr(const char* Path, const char* Name, void* Value, size_t Size)
{
    static const auto real = reinterpret_cast<ssize_t (*)(const char*, const char*, void*, size_t)>(
        ::dlsym(RTLD_NEXT, "getxattr"));
    if (!untoldAccessList().isEmpty() && untoldAccessList() == Path) {
        errno = EIO;
        return -1;
    }
    return real(Path, Name, Value, Size);
}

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

// A file the user may not write is refused with its reason and kept byte for byte, by the
// rule the system applies to an ordinary user; the superuser, whom the mode bits do not
// bind, is refused a file no one may write.
TEST(SafeFile, FileTheUserMayNotWriteIsRefusedAndKept)
{
    const uid_t me = 1000;
    const gid_t mine = 1000;
    const struct {
        mode_t mode;
        uid_t owner;
        gid_t group;
        uid_t uid;
        QList<gid_t> groups;
        bool may;
    } cases[] = {
        {0644, me, mine, me, {}, true},
        {0444, me, mine, me, {}, false},
        {0466, me, mine, me, {}, false},     // the owner's bits decide for the owner
        {0464, 2000, mine, me, {}, true},
        {0464, 2000, 3000, me, {3000}, true},   // a supplementary group
        {0646, 2000, mine, me, {}, false},    // the group's bits decide for the group
        {0446, 2000, 3000, me, {}, true},
        {0664, 2000, 3000, me, {}, false},
        {0600, 2000, 3000, 0, {}, true},
        {0444, me, mine, 0, {}, false},
        {0400, 0, 0, 0, {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MayWriteFile(c.mode, c.owner, c.group, c.uid, mine, c.groups), c.may) << std::oct << c.mode;

    QTemporaryDir dir;
    const QString file = dir.filePath(u"zeznanie.txt"_s);
    ASSERT_TRUE(writeOld(file, "stare dane"));
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
    const QString reason = u"Plik \"%1\" jest zabezpieczony przed zapisem: program go nie zastępuje."_s.arg(file);
    const std::optional<Node> before = nodeOf(file);
    QString failure;
    EXPECT_FALSE(SaveBytesToFile(file, "nowe", FileAccess::OwnerOnly, &failure));
    EXPECT_EQ(failure, reason + u" Poprzednia zawartość pliku została zachowana."_s);
    QString privateFailure;
    EXPECT_FALSE(SavePrivateFile(file, "nowe", &privateFailure));
    EXPECT_EQ(privateFailure, failure);
    EXPECT_EQ(CannotWriteReason(file), reason);
    EXPECT_EQ(readBytes(file), QByteArray("stare dane"));
    EXPECT_EQ(nodeOf(file), before);
    EXPECT_EQ(mode(file), 0444);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"zeznanie.txt"_s});
}

// A link is followed only where the system would let an open follow it: in a sticky folder
// everyone may write to, only the user's own or the folder owner's. One that names no file
// is refused: a file made at its target would land where the user never meant to save.
TEST(SafeFile, LinkIsFollowedOnlyWhereTheSystemWouldFollowIt)
{
    const uid_t me = 1000;
    const uid_t other = 2000;
    const struct {
        uid_t linkOwner;
        mode_t folderMode;
        uid_t folderOwner;
        bool may;
    } cases[] = {
        {other, 01777, 0, false},   // planted in the temporary folder
        {me, 01777, 0, true},
        {0, 01777, 0, true},        // the folder owner's
        {other, 01777, other, true},
        {other, 0777, 0, true},     // not sticky
        {other, 01775, 0, true},    // not writable by everyone
        {other, 0755, other, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MayFollowLink(c.linkOwner, c.folderMode, c.folderOwner, me), c.may) << std::oct << c.folderMode;

    QTemporaryDir dir;
    const QString shared = dir.filePath(u"wspolny"_s);
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString target = dir.filePath(u"cel.txt"_s);
    ASSERT_TRUE(writeOld(target, "stare"));

    // Dangling: nothing is made where it points, and the link stays.
    const QString dangling = dir.filePath(u"donikad.txt"_s);
    const QString nowhere = dir.filePath(u"brak.txt"_s);
    ASSERT_TRUE(QFile::link(nowhere, dangling));
    QString failure;
    EXPECT_FALSE(SaveBytesToFile(dangling, "nowe", FileAccess::OwnerOnly, &failure));
    EXPECT_EQ(failure, u"Dowiązanie \"%1\" wskazuje na \"%2\", a takiego pliku nie ma: program nie tworzy pliku pod "
                       u"nazwą wskazaną dowiązaniem. Plik nie został zapisany."_s.arg(dangling, nowhere));
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    EXPECT_EQ(nodeOf(dangling)->kind, mode_t(S_IFLNK));

    // The user's own link there is followed.
    const QString own = shared + u"/moje.txt"_s;
    ASSERT_TRUE(QFile::link(target, own));
    EXPECT_TRUE(SaveBytesToFile(own, "moje", FileAccess::OwnerOnly));
    EXPECT_EQ(readBytes(target), QByteArray("moje"));

    const QString planted = shared + u"/podrzucone.txt"_s;
    ASSERT_TRUE(QFile::link(target, planted));
    if (::lchown(QFile::encodeName(planted).constData(), ::geteuid() + 4321, ::getegid() + 4321) != 0)
        GTEST_SKIP() << "a link of another user can be made only by the superuser";
    const std::optional<Node> before = nodeOf(planted);
    failure.clear();
    EXPECT_FALSE(SaveBytesToFile(planted, "obce", FileAccess::OwnerOnly, &failure));
    EXPECT_EQ(failure, u"Dowiązanie \"%1\" w folderze, do którego każdy może zapisywać, należy do innego "
                       u"użytkownika: program za nim nie podąża. Plik nie został zapisany."_s.arg(planted));
    EXPECT_FALSE(SavePrivateFile(planted, "obce"));
    EXPECT_EQ(readBytes(target), QByteArray("moje"));
    EXPECT_EQ(nodeOf(planted), before);
    EXPECT_EQ(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(), 2);
}

// The system counts a name's bytes: a name of 252 bytes of Polish letters is saved, its
// temporary copy beside it cut at a whole character.
TEST(SafeFile, LongNameOfPolishLettersIsSaved)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QString(126, u'ą'));
    ASSERT_EQ(QFile::encodeName(QFileInfo(file).fileName()).size(), 252);
    const SafeFileTestHooks hooksWere = safeFileTestHooks();
    const auto restoreHooks = qScopeGuard([&] { safeFileTestHooks() = hooksWere; });
    QStringList made;
    safeFileTestHooks().NamedTempMade = [&](const QString& Name) { made << Name; };
    for (const bool refuseUnnamed : {false, true}) {
        safeFileTestHooks().RefuseUnnamedTemp = refuseUnnamed;
        const QByteArray content = refuseUnnamed ? "druga" : "pierwsza";
        QString failure;
        EXPECT_TRUE(SaveBytesToFile(file, content, FileAccess::OwnerOnly, &failure)) << qPrintable(failure);
        EXPECT_EQ(readBytes(file), content);
    }
    ASSERT_FALSE(made.isEmpty());
    for (const QString& temp : std::as_const(made))
        EXPECT_TRUE(QFileInfo(temp).fileName().startsWith(QString(100, u'ą') + u".zefo~"_s)) << qPrintable(temp);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A whole copy that a save killed just before its rename left beside the file is removed by
// the next save of that file once it is long untouched; a save's fresh copy and the user's
// own files beside it stay.
TEST(SafeFile, ACopyAKilledSaveLeftIsRemovedByTheNextSave)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"zestaw.txt"_s);
    const auto make = [&](const QString& Name, time_t Age) {
        const QString path = dir.filePath(Name);
        EXPECT_TRUE(writeOld(path, "kopia"));
        const struct timespec times[2] = {{::time(nullptr) - Age, 0}, {::time(nullptr) - Age, 0}};
        EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    };
    make(u"zestaw.txt.zefo~k3x9a0"_s, 3600);
    make(u"zestaw.txt.zefo~7bz"_s, 5);
    make(u"zestaw.txt.zefo~kopia-zapasowa"_s, 3600);
    make(u"zestaw.txt.1"_s, 3600);
    make(u"inny.txt.zefo~k3x9a0"_s, 3600);
    ASSERT_TRUE(SaveBytesToFile(file, "nowe", FileAccess::OwnerOnly));
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left, (QStringList{u"inny.txt.zefo~k3x9a0"_s, u"zestaw.txt"_s, u"zestaw.txt.1"_s,
                                 u"zestaw.txt.zefo~7bz"_s, u"zestaw.txt.zefo~kopia-zapasowa"_s}));
}

// Once the save is reported done, the new name is on the disk too: the folder that holds
// the rename is synced after it.
TEST(SafeFile, FolderIsSyncedAfterTheRename)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"zestaw.ZEFO2007NG"_s);
    ASSERT_TRUE(writeOld(file, "stare"));
    struct stat folder = {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.path()).constData(), &folder), 0);
    SyncWatch& watch = syncWatch();
    watch = SyncWatch{true, file, {}};
    const auto stopWatching = qScopeGuard([&] { watch = SyncWatch{}; });
    ASSERT_TRUE(SaveBytesToFile(file, "nowe", FileAccess::OwnerOnly));
    watch.on = false;
    const auto folderSync = std::find_if(watch.synced.begin(), watch.synced.end(),
                                         [&](const auto& Sync) { return Sync.first == folder.st_ino; });
    ASSERT_NE(folderSync, watch.synced.end());
    EXPECT_EQ(folderSync->second, QByteArray("nowe"));
}

// A FIFO, a folder or a socket is never read nor waited on, and is told as the writer tells it.
TEST(SafeFile, ReadingRefusesWhatIsNoRegularFileWithoutWaiting)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"plik.txt"_s);
    const QString fifo = dir.filePath(u"fifo"_s);
    const QString folder = dir.filePath(u"folder"_s);
    const QString socket = dir.filePath(u"gniazdo"_s);
    ASSERT_TRUE(writeOld(file, "dane"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(folder));
    const int socketFd = bindSocket(socket);
    ASSERT_GE(socketFd, 0);
    const auto closeSocket = qScopeGuard([&] { ::close(socketFd); });

    QString notAFile;
    EXPECT_EQ(ReadRegularFile(file, &notAFile), QByteArray("dane"));
    EXPECT_EQ(ReadRegularFile(file, nullptr, 2), QByteArray("da"));
    EXPECT_EQ(notAFile, QString());
    for (const QString& name : {fifo, folder, socket}) {
        notAFile.clear();
        EXPECT_EQ(ReadRegularFile(name, &notAFile), std::nullopt) << qPrintable(name);
        EXPECT_EQ(notAFile, NotAFileReason(name));
        EXPECT_FALSE(notAFile.isEmpty());
    }
}

// A file's access list in the kernel's own form: the owner's, one more user's, the group's,
// the mask and the others' entries.
bool grantUser(const QString& FileName, uid_t User, unsigned Perm, const char* Attribute = "system.posix_acl_access")
{
    struct [[gnu::packed]] Entry {
        quint16 tag;
        quint16 perm;
        quint32 id;
    };
    struct [[gnu::packed]] {
        quint32 version = 2;
        Entry entries[5];
    } acl;
    acl.entries[0] = {0x01, 6, quint32(-1)};
    acl.entries[1] = {0x02, quint16(Perm), quint32(User)};
    acl.entries[2] = {0x04, 4, quint32(-1)};
    acl.entries[3] = {0x10, quint16(Perm | 4), quint32(-1)};
    acl.entries[4] = {0x20, 4, quint32(-1)};
    return ::setxattr(QFile::encodeName(FileName).constData(), Attribute, &acl, sizeof acl, 0) == 0;
}

std::optional<QByteArray> accessListOf(const QString& FileName)
{
    QByteArray list(4096, '\0');
    const ssize_t size = ::getxattr(QFile::encodeName(FileName).constData(), "system.posix_acl_access", list.data(),
                                    size_t(list.size()));
    if (size < 0)
        return std::nullopt;
    list.truncate(size);
    return list;
}

std::pair<uid_t, gid_t> ownersOf(const QString& FileName)
{
    struct stat st = {};
    ::stat(QFile::encodeName(FileName).constData(), &st);
    return {st.st_uid, st.st_gid};
}

// The writer as a process of its own. Between fork and exec the child makes system calls
// only: nothing the test process held (Qt's locks, the allocator's) is touched there.
struct WriterRun {
    bool killed = false;   // it stopped itself where it was told and was killed there
    int exitCode = -1;
    QByteArray output;
};

WriterRun runWriter(const QString& File, const QByteArray& Text, long StopAt, bool Untold, uid_t As = uid_t(-1))
{
    QByteArray file = QFile::encodeName(File);
    QByteArray text = Text;
    QByteArray stop = QByteArray::number(qlonglong(StopAt));
    QByteArray untold(Untold ? "1" : "0");
    // Reachable by the user it runs as, wherever the build lies.
    static const TProgramForOtherUsers writer(QStringLiteral(ZEFO_SAFEFILE_WRITER));
    QByteArray program = QFile::encodeName(writer.Path.isEmpty() ? QStringLiteral(ZEFO_SAFEFILE_WRITER) : writer.Path);
    char* const argv[] = {program.data(), file.data(), text.data(), stop.data(), untold.data(), nullptr};
    WriterRun run;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return run;
    const pid_t child = ::fork();
    if (child == 0) {
        if (As != uid_t(-1) && (::setgid(As) != 0 || ::setgroups(0, nullptr) != 0 || ::setuid(As) != 0))
            ::_exit(100);
        if (::dup2(out[1], STDOUT_FILENO) < 0)
            ::_exit(101);
        ::execve(argv[0], argv, environ);
        ::_exit(127);
    }
    ::close(out[1]);
    if (child > 0) {
        int status = 0;
        ::waitpid(child, &status, WUNTRACED);
        if (WIFSTOPPED(status)) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            run.killed = true;
        } else if (WIFEXITED(status)) {
            run.exitCode = WEXITSTATUS(status);
        }
        char chunk[4096];
        for (ssize_t got; (got = ::read(out[0], chunk, sizeof chunk)) > 0;)
            run.output.append(chunk, got);
    }
    ::close(out[0]);
    return run;
}

// A file whose access list the system will not tell is written over in place, so that it
// keeps the list it has; nothing is left beside it.
TEST(SafeFile, AFileWhoseAccessListTheSystemWillNotTellIsWrittenInPlace)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"zestaw.ZEFO2007NG"_s);
    ASSERT_TRUE(writeOld(file, "stare dane"));
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    grantUser(file, ::geteuid() + 4321, 4);
    const auto listWas = accessListOf(file);
    const auto inodeWas = nodeOf(file);
    const int modeWas = mode(file);
    untoldAccessList() = QFile::encodeName(file);
    const auto tell = qScopeGuard([] { untoldAccessList().clear(); });
    QString failure;
    ASSERT_TRUE(SaveBytesToFile(file, "nowe", FileAccess::OwnerOnly, &failure)) << failure.toStdString();
    untoldAccessList().clear();
    EXPECT_EQ(readBytes(file), QByteArray("nowe"));
    EXPECT_EQ(nodeOf(file), inodeWas);
    EXPECT_EQ(accessListOf(file), listWas);
    EXPECT_EQ(mode(file), modeWas);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"zestaw.ZEFO2007NG"_s});
}

// Killed (SIGKILL) at any moment of a write in place, the writer leaves the file whole, old or
// new, or a whole copy of its old content beside it, which a later run names; only a write
// that ends takes the copy away. A copy an earlier write left is never taken over.
TEST(SafeFile, AWriteInPlaceKilledAtAnyMomentLeavesTheOldContentWholeBesideIt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"zestaw.ZEFO2007NG"_s);
    const QString copy = dir.filePath(u"zestaw.ZEFO2007NG.~ZEFO2007NG"_s);
    QByteArray old;
    for (int i = 0; old.size() < 20000; ++i)
        old += "stara linia " + QByteArray::number(i) + '\n';
    const QByteArray fresh(30000, 'n');
    const QString note = u"Zapis pliku \"%1\" został przerwany przed końcem: plik mógł zostać zapisany tylko w części. "
                         u"Cała jego poprzednia zawartość jest w pliku \"%2\"."_s.arg(file, copy);
    int torn = 0;
    bool ended = false;
    for (long moment = 1; moment < 1000 && !ended; ++moment) {
        SCOPED_TRACE(moment);
        ASSERT_TRUE(writeOld(file, old));
        const WriterRun run = runWriter(file, fresh, moment, true);
        ASSERT_TRUE(run.killed || run.exitCode == 0) << run.output.toStdString();
        ended = !run.killed;
        const QByteArray now = readBytes(file);
        const bool kept = QFile::exists(copy);
        if (now != old && now != fresh) {
            ++torn;
            EXPECT_TRUE(kept);
        }
        if (kept) {
            EXPECT_EQ(readBytes(copy), old);
        }
        EXPECT_EQ(InterruptedWriteNote(file), kept ? note : QString());
        QDir folder(dir.path());
        QStringList left = folder.entryList(QDir::Files | QDir::Hidden);
        left.removeOne(u"zestaw.ZEFO2007NG"_s);
        left.removeOne(u"zestaw.ZEFO2007NG.~ZEFO2007NG"_s);
        if (ended) {
            EXPECT_FALSE(kept);
        }
        for (const QString& name : left + QStringList{u"zestaw.ZEFO2007NG.~ZEFO2007NG"_s})
            folder.remove(name);
    }
    EXPECT_TRUE(ended);
    EXPECT_GT(torn, 0);   // the kills reached the write over the file itself
    EXPECT_EQ(readBytes(file), fresh);

    ASSERT_TRUE(writeOld(file, old));
    ASSERT_TRUE(writeOld(copy, "starsza"));
    EXPECT_EQ(runWriter(file, fresh, 0, true).exitCode, 0);
    EXPECT_EQ(readBytes(file), fresh);
    EXPECT_EQ(readBytes(copy), QByteArray("starsza"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// With every name for a copy of the old content taken by copies earlier writes left, the file
// is not written over, and the refusal says why in words.
TEST(SafeFile, AWriteInPlaceWithEveryOldCopyNameTakenSaysWhy)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"zestaw.ZEFO2007NG"_s);
    ASSERT_TRUE(writeOld(file, "stare dane"));
    const QString first = file + u".~ZEFO2007NG"_s;
    ASSERT_TRUE(writeOld(first, "kopia"));
    for (int i = 2; i <= 99; ++i)
        ASSERT_TRUE(writeOld(first + u'.' + QString::number(i), "kopia"));
    untoldAccessList() = QFile::encodeName(file);
    const auto tell = qScopeGuard([] { untoldAccessList().clear(); });
    QString failure;
    EXPECT_FALSE(SaveBytesToFile(file, "nowe", FileAccess::OwnerOnly, &failure));
    EXPECT_EQ(failure, u"Zapis na dysk nie powiódł się. Obok pliku leży już 99 kopii jego poprzedniej zawartości z "
                       u"przerwanych zapisów (\"%1\" i kolejne): program żadnej z nich nie zastępuje, bo każda może być "
                       u"jedyną całą. Należy je przejrzeć i usunąć zbędne. Poprzednia zawartość pliku została "
                       u"zachowana."_s.arg(first));
    EXPECT_EQ(readBytes(file), QByteArray("stare dane"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 100);
}

// With no room on the disk for the copy of the old content, the file is not written over.
TEST(SafeFile, AWriteInPlaceWithNoRoomForTheOldCopyKeepsTheOldContent)
{
    SmallTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const QString file = disk.filePath(u"zestaw.ZEFO2007NG"_s);
    const QByteArray old(400 << 10, 'o');
    ASSERT_TRUE(writeOld(file, old));
    untoldAccessList() = QFile::encodeName(file);
    const auto tell = qScopeGuard([] { untoldAccessList().clear(); });
    QString failure;
    EXPECT_FALSE(SaveBytesToFile(file, QByteArray(400 << 10, 'n'), FileAccess::OwnerOnly, &failure));
    EXPECT_EQ(failure, u"Na dysku zabrakło miejsca. Poprzednia zawartość pliku została zachowana."_s);
    EXPECT_EQ(readBytes(file), old);
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"zestaw.ZEFO2007NG"_s});
}

// An ordinary user is judged by the kernel: a file its access list lets the user write is
// saved, one the mode bits alone deny is refused with the reason, and neither is judged by
// the owner's bits alone.
TEST(SafeFile, AFileTheAccessListLetsTheUserWriteIsSaved)
{
    constexpr uid_t kNobody = 65534;
    if (::geteuid() != 0)
        GTEST_SKIP() << "the test becomes another user";
    QTemporaryDir dir;
    ASSERT_EQ(::chown(QFile::encodeName(dir.path()).constData(), kNobody, kNobody), 0);
    const QString granted = dir.filePath(u"wspólny.txt"_s);
    const QString denied = dir.filePath(u"cudzy.txt"_s);
    ASSERT_TRUE(writeOld(granted, "stare"));
    ASSERT_TRUE(writeOld(denied, "stare"));
    ASSERT_EQ(::chmod(QFile::encodeName(denied).constData(), 0644), 0);
    if (!grantUser(granted, kNobody, 6))
        GTEST_SKIP() << "the file system keeps no access lists";
    ASSERT_EQ(mode(granted) & 0002, 0);
    const auto ownersWere = ownersOf(granted);
    const int modeWas = mode(granted);
    const auto listWas = accessListOf(granted);

    const WriterRun grantedRun = runWriter(granted, "nowe", 0, false, kNobody);
    EXPECT_EQ(grantedRun.exitCode, 0) << grantedRun.output.toStdString();
    const WriterRun deniedRun = runWriter(denied, "nowe", 0, false, kNobody);
    EXPECT_EQ(deniedRun.exitCode, 1);
    EXPECT_TRUE(QString::fromUtf8(deniedRun.output).startsWith(u"Plik \"%1\" jest zabezpieczony przed zapisem"_s.arg(denied)))
        << deniedRun.output.toStdString();
    EXPECT_EQ(readBytes(granted), QByteArray("nowe"));
    EXPECT_EQ(readBytes(denied), QByteArray("stare"));
    // Written over, the file is still root's, of its group and mode, with its access list;
    // nothing is left beside it.
    EXPECT_EQ(ownersOf(granted), ownersWere);
    EXPECT_EQ(mode(granted), modeWas);
    EXPECT_EQ(accessListOf(granted), listWas);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// Written over by its owner or the superuser, a file keeps its owner, group, mode and
// access list through the copy that takes its place; a file without a list gets none of
// the list its folder hands new files. Nobody gains a right by the save.
TEST(SafeFile, AFileWrittenOverKeepsWhoMayUseIt)
{
    QTemporaryDir dir;
    const QString listed = dir.filePath(u"z_lista.txt"_s);
    const QString plain = dir.filePath(u"bez_listy.txt"_s);
    ASSERT_TRUE(writeOld(listed, "stare"));
    ASSERT_TRUE(writeOld(plain, "stare"));
    ASSERT_EQ(::chmod(QFile::encodeName(listed).constData(), 0640), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(plain).constData(), 0640), 0);
    if (!grantUser(listed, ::geteuid() + 4321, 4))
        GTEST_SKIP() << "the file system keeps no access lists";
    // The folder hands its new files a list that lets one more user write.
    if (!grantUser(dir.path(), ::geteuid() + 1234, 6, "system.posix_acl_default"))
        GTEST_SKIP() << "the file system keeps no default access lists";
    // The superuser gives the files to another user and group first.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(listed).constData(), 4321, 5432), 0);
        ASSERT_EQ(::chown(QFile::encodeName(plain).constData(), 4322, 5433), 0);
    }
    for (const QString& file : {listed, plain}) {
        SCOPED_TRACE(file.toStdString());
        const auto ownersWere = ownersOf(file);
        const int modeWas = mode(file);
        const auto listWas = accessListOf(file);
        const auto inodeWas = nodeOf(file);
        QString failure;
        ASSERT_TRUE(SaveBytesToFile(file, "nowe", FileAccess::OwnerOnly, &failure)) << failure.toStdString();
        EXPECT_EQ(readBytes(file), QByteArray("nowe"));
        EXPECT_EQ(ownersOf(file), ownersWere);
        EXPECT_EQ(mode(file), modeWas);
        EXPECT_EQ(accessListOf(file), listWas);
        // A copy took the name: the file was not written in place.
        EXPECT_NE(nodeOf(file), inodeWas);
    }
    EXPECT_EQ(accessListOf(plain), std::nullopt);
}

// A folder only the program uses, left open to others by an older run, is the owner's alone
// again; a link put in its place is not followed, and a folder of the user's own choice stays.
TEST(SafeFile, AProgramsOwnFolderLeftOpenIsTightened)
{
    QTemporaryDir dir;
    const QString own = dir.filePath(u"fri"_s);
    ASSERT_TRUE(QDir().mkdir(own));
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0755), 0);
    EXPECT_TRUE(MakePrivateFolder(own));
    EXPECT_EQ(mode(own), 0755);
    EXPECT_TRUE(MakePrivateFolder(own, ExistingFolder::Tighten));
    EXPECT_EQ(mode(own), 0700);

    const QString target = dir.filePath(u"cel"_s);
    ASSERT_TRUE(QDir().mkdir(target));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0755), 0);
    const QString link = dir.filePath(u"link"_s);
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    EXPECT_FALSE(MakePrivateFolder(link, ExistingFolder::Tighten));
    EXPECT_EQ(mode(target), 0755);
}

// Folders the program makes for itself are the owner's alone, each one on the way; one
// that exists stays as it is.
TEST(SafeFile, PrivateFolderIsTheOwnersAloneAndAnOldOneStays)
{
    QTemporaryDir dir;
    const mode_t umaskWas = ::umask(022);
    const auto restoreUmask = qScopeGuard([&] { ::umask(umaskWas); });
    const QString old = dir.filePath(u"stary"_s);
    ASSERT_TRUE(QDir().mkdir(old));
    ASSERT_EQ(::chmod(QFile::encodeName(old).constData(), 0755), 0);
    ASSERT_TRUE(MakePrivateFolder(old + u"/Zefo 2007/Dokumenty"_s));
    EXPECT_EQ(mode(old), 0755);
    EXPECT_EQ(mode(old + u"/Zefo 2007"_s), 0700);
    EXPECT_EQ(mode(old + u"/Zefo 2007/Dokumenty"_s), 0700);
    EXPECT_TRUE(MakePrivateFolder(old));
    ASSERT_TRUE(writeOld(dir.filePath(u"plik"_s), "x"));
    EXPECT_FALSE(MakePrivateFolder(dir.filePath(u"plik/x"_s)));
}

}   // namespace
