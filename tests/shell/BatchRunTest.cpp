#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <csignal>
#include <grp.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "../ProgramForOtherUsers.h"
#include "foundation/UApliParams.h"
#include "foundation/UF3I.h"
#include "platform/Codec1250.h"
#include "../BatchEnvironment.h"
#include "../FailingDisk.h"

using namespace Qt::StringLiterals;

namespace {

QByteArray readAll(const QString& FileName)
{
    QFile f(FileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The definition container the data names, made from the fixture's definition text.
void writeDefinition(const QString& FileName)
{
    TF3IFile f3i(FileName, true);
    f3i.WriteRecord(QByteArray(".INF_V_1.0.0##\n"), false, QString(), true, u"INFO"_s);
    const QByteArray text = readAll(QStringLiteral(ZEFO_FIXTURES "/batch/batch_1.txt"));
    ASSERT_FALSE(text.isEmpty());
    f3i.WriteRecord(".DIG_V_1.0.0#U=0#D=2007-12-01##\n" + text, true, QString(), true, u"BATCH_1"_s);
    ASSERT_TRUE(f3i.SaveToDisk());
}

// Puts the environment variables back for the tests that run after this one in the process.
class ScopedEnv {
public:
    void set(const char* Name, const QString& Value)
    {
        m_saved.emplace_back(Name, qEnvironmentVariableIsSet(Name) ? std::optional(qgetenv(Name)) : std::nullopt);
        qputenv(Name, QFile::encodeName(Value));
    }
    ~ScopedEnv()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            it->second ? qputenv(it->first, *it->second) : qunsetenv(it->first);
    }

private:
    std::vector<std::pair<const char*, std::optional<QByteArray>>> m_saved;
};

// The built program converts a transfer text with no display at all and ends by itself.
TEST(BatchRun, ConvertsTransferTextWithoutADisplay)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeDefinition(dir.filePath(u"BATCH_1.AFDef"_s));

    // The program gets settings folders of its own, whose definitions folder holds the definition.
    ScopedEnv scopedEnv;
    scopedEnv.set("HOME", dir.path());
    scopedEnv.set("XDG_CONFIG_HOME", dir.filePath(u"config"_s));
    scopedEnv.set("XDG_DATA_HOME", dir.filePath(u"data"_s));
    ApliParams()->SetSectionStore(u"Folders"_s, 1);
    ApliParams()->WriteSectionValue(u"Folders"_s, u"DefinitionsDir_def"_s, dir.path());
    ASSERT_TRUE(ApliParams()->Save(false));
    FreeApliParams();

    const QProcessEnvironment env = BatchEnvironment();

    const QString out = dir.filePath(u"out.txt"_s);
    QProcess app;
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(ZEFO_APP_BINARY), {u"-DTX="_s + QStringLiteral(ZEFO_FIXTURES "/batch/in.txt"), u"-CALC="_s,
                                                u"-DTXOUT="_s + out, u"-HIDE="_s});
    ASSERT_TRUE(app.waitForFinished(120000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().toStdString();
    // Documents name their definition by bare file name only; no folder of this machine leaks out.
    const QByteArray written = readAll(out);
    EXPECT_FALSE(written.contains(QFile::encodeName(dir.path())));
    ASSERT_FALSE(written.isEmpty());
    EXPECT_EQ(written.toStdString(), readAll(QStringLiteral(ZEFO_FIXTURES "/batch/expected.txt")).toStdString());
}


// A batch run that cannot do its work says so and ends with a failure status.
class BatchFailure : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        writeDefinition(dir.filePath(u"BATCH_1.AFDef"_s));
        scopedEnv.set("HOME", dir.path());
        scopedEnv.set("XDG_CONFIG_HOME", dir.filePath(u"config"_s));
        scopedEnv.set("XDG_DATA_HOME", dir.filePath(u"data"_s));
        ApliParams()->SetSectionStore(u"Folders"_s, 1);
        ApliParams()->WriteSectionValue(u"Folders"_s, u"DefinitionsDir_def"_s, dir.path());
        ASSERT_TRUE(ApliParams()->Save(false));
        FreeApliParams();
    }
    QString write(const QString& Name, const QByteArray& Bytes)
    {
        QFile f(dir.filePath(Name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes);
        return f.fileName();
    }
    struct Result {
        int exitCode = -1;
        QString errors;
    };
    // Before: arguments in front of the batch's own.
    Result run(const QString& In, const QString& Out, const QStringList& Before = {})
    {
        const QProcessEnvironment env = BatchEnvironment();
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(ZEFO_APP_BINARY),
                  Before + QStringList{u"-DTX="_s + In, u"-CALC="_s, u"-DTXOUT="_s + Out, u"-HIDE="_s});
        EXPECT_TRUE(app.waitForFinished(120000));
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        return {app.exitCode(), QString::fromLocal8Bit(app.readAllStandardError())};
    }

    QTemporaryDir dir;
    ScopedEnv scopedEnv;
};

QByteArray encoded(const QString& Text, QStringConverter::Encoding Encoding)
{
    return QStringEncoder(Encoding, QStringConverter::Flag::Stateless)(Text);
}

QByteArray block(const QByteArray& Symbol, const QByteArray& Id, const QByteArray& Params, const QByteArray& Fields)
{
    return "[BEGINDATA]\r\n[Files]\r\nProjectSymbol=" + Symbol + "\r\nProjectFileName=" + Symbol
        + ".AFDef\r\n[PARAM]\r\nID=" + Id + "\r\n" + Params + "[FormulData]\r\n" + Fields + "[ENDDATA]\r\n";
}

TEST_F(BatchFailure, InputThatCannotBeReadEndsWithAMessageAndNoOutput)
{
    const struct {
        const char* what;
        QString in;
        QString message;
    } cases[] = {
        {"missing input", dir.filePath(u"brak.txt"_s), u"Nie znalazłem pliku: "_s + dir.filePath(u"brak.txt"_s)},
        {"a folder as input", dir.path(),
         u"Pod nazwą \"%1\" jest folder, a nie zwykły plik: program go nie czyta."_s.arg(dir.path())},
    };
    for (const auto& c : cases) {
        const QString out = dir.filePath(u"out.txt"_s);
        QFile::remove(out);
        const Result r = run(c.in, out);
        EXPECT_EQ(r.exitCode, 1) << c.what << ": " << r.errors.toStdString();
        EXPECT_FALSE(QFile::exists(out)) << c.what;
        EXPECT_FALSE(r.errors.trimmed().isEmpty()) << c.what;
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(r.errors.contains(c.message)) << c.what << ": " << r.errors.toStdString();
        }
    }
}

// Every file the command line names is read or named: one not there, a folder, a FIFO (never
// waited on) or a device ends the run with status 1, a message naming it and no output,
// however it is named.
TEST_F(BatchFailure, EveryFileNamedThatCannotBeReadIsNamed)
{
    const QString in = write(u"in.txt"_s, block("BATCH_1", "dobry", "", "10=Jan\r\n"));
    const QString folder = dir.filePath(u"folder"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifo = dir.filePath(u"fifo"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString notAFile = u"Pod nazwą \"%1\" jest %2, a nie zwykły plik: program go nie czyta."_s;
    const struct {
        QString file;
        QString message;
    } files[] = {
        {dir.filePath(u"brak.txt"_s), u"Nie znalazłem pliku: %1 !"_s.arg(dir.filePath(u"brak.txt"_s))},
        {folder, notAFile.arg(folder, u"folder"_s)},
        {fifo, notAFile.arg(fifo, u"potok (FIFO)"_s)},
        {u"/dev/null"_s, notAFile.arg(u"/dev/null"_s, u"urządzenie"_s)},
    };
    const QString out = dir.filePath(u"out.txt"_s);
    for (const auto& f : files) {
        // Beside a good input, or as the input itself.
        const std::pair<QStringList, QString> namings[] = {
            {{u"-D="_s + f.file}, in}, {{u"-F="_s + f.file}, in}, {{u"-FN="_s + f.file}, in},
            {{f.file}, in},            {{}, f.file},
        };
        for (const auto& [before, input] : namings) {
            QFile::remove(out);
            const Result r = run(input, out, before);
            const std::string what = (before.join(u' ') + u" -DTX="_s + input).toStdString() + ": " + r.errors.toStdString();
            EXPECT_EQ(r.exitCode, 1) << what;
            EXPECT_TRUE(r.errors.contains(f.message)) << what;
            EXPECT_FALSE(QFile::exists(out)) << what;
        }
    }
}

// A file the user may not read (another user's, mode 600) is named as such however the
// command line names it, and the run ends with status 1 before anything is written.
TEST_F(BatchFailure, AFileTheUserMayNotReadIsNamed)
{
    constexpr uid_t kNobody = 65534;
    if (::geteuid() != 0)
        GTEST_SKIP() << "the program is run as another user";
    const QString in = write(u"in.txt"_s, block("BATCH_1", "dobry", "", "10=Jan\r\n"));
    const QString secret = write(u"cudzy.AFDef"_s, "tajne");
    // Everything here is the other user's but the one file.
    QDirIterator it(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        ASSERT_EQ(::lchown(QFile::encodeName(it.next()).constData(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(QFile::encodeName(dir.path()).constData(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(QFile::encodeName(secret).constData(), 0, 0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
    const TProgramForOtherUsers program(QStringLiteral(ZEFO_APP_BINARY));
    ASSERT_FALSE(program.Path.isEmpty());
    const QString denied = u"Brak uprawnień do odczytu pliku \"%1\"."_s.arg(secret);
    const QString out = dir.filePath(u"out.txt"_s);
    const std::pair<QStringList, QString> namings[] = {
        {{u"-F="_s + secret}, in}, {{u"-FN="_s + secret}, in}, {{u"-D="_s + secret}, in},
        {{secret}, in},            {{}, secret},
    };
    for (const auto& [before, input] : namings) {
        QProcess app;
        app.setProcessEnvironment(BatchEnvironment());
        app.setChildProcessModifier([] {
            if (::setgid(kNobody) != 0 || ::setgroups(0, nullptr) != 0 || ::setuid(kNobody) != 0)
                ::_exit(100);
        });
        app.start(program.Path,
                  before + QStringList{u"-DTX="_s + input, u"-CALC="_s, u"-DTXOUT="_s + out, u"-HIDE="_s});
        ASSERT_TRUE(app.waitForFinished(120000));
        const QString errors = QString::fromLocal8Bit(app.readAllStandardError());
        const std::string what = (before.join(u' ') + u" -DTX="_s + input).toStdString() + ": " + errors.toStdString();
        EXPECT_EQ(app.exitCode(), 1) << what;
        EXPECT_TRUE(errors.contains(denied)) << what;
        EXPECT_FALSE(QFile::exists(out)) << what;
    }
}

// A definition file named by -F= or -FN= that cannot be read as one (empty, or written in
// UTF-16 or UTF-32) is named, not only told as damaged.
TEST_F(BatchFailure, ADefinitionFileThatDoesNotLoadIsNamed)
{
    const QString in = write(u"in.txt"_s, block("BATCH_1", "dobry", "", "10=Jan\r\n"));
    const QString out = dir.filePath(u"out.txt"_s);
    const QByteArray texts[] = {QByteArray(), encoded(u"\uFEFF.INF_V_1.0.0##"_s, QStringConverter::Utf16LE),
                                encoded(u"\uFEFF.INF_V_1.0.0##"_s, QStringConverter::Utf32LE)};
    for (const QByteArray& text : texts) {
        const QString definition = write(u"wzor.AFDef"_s, text);
        for (const QString& option : {u"-F="_s, u"-FN="_s}) {
            QFile::remove(out);
            const Result r = run(in, out, {option + definition});
            const std::string what = option.toStdString() + " " + text.toHex().toStdString() + ": " + r.errors.toStdString();
            EXPECT_EQ(r.exitCode, 1) << what;
            EXPECT_TRUE(r.errors.contains(u"Nie udało się wczytać definicji dokumentu z pliku \"%1\"."_s.arg(definition)))
                << what;
            EXPECT_FALSE(QFile::exists(out)) << what;
        }
    }
}

// Settings kept in files of their own, the user's being a FIFO: the run neither waits for a
// writer nor reads it, names it, and does its work with the rest of the settings.
TEST_F(BatchFailure, AUserSettingsFileThatIsAFifoIsNamedAndNotWaitedFor)
{
    const QString iniDir = dir.filePath(u"ustawienia"_s);
    TApliParams* p = ApliParams();
    p->SetToIniFile(true);
    p->SetIniFileInUserAppDataFolder(false);
    p->SetUserIniFileDir(iniDir);
    p->SetSectionStore(u"Folders"_s, 1);
    p->WriteSectionValue(u"Folders"_s, u"DefinitionsDir_def"_s, dir.path());
    ASSERT_TRUE(p->Save(false));
    FreeApliParams();
    const QString ini = iniDir + u"/ZEFO2007NG.user.ini"_s;
    ASSERT_TRUE(QFile::remove(ini));
    ASSERT_EQ(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);

    const QString in = write(u"in.txt"_s, block("BATCH_1", "dobry", "", "10=Jan\r\n"));
    const QString out = dir.filePath(u"out.txt"_s);
    const Result r = run(in, out);
    EXPECT_TRUE(r.errors.contains(
        u"Pod nazwą \"%1\" jest potok (FIFO), a nie zwykły plik: program go nie czyta."_s.arg(ini)))
        << r.errors.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_TRUE(readAll(out).contains("10=Jan"));
}

// The example of the README, typed in a folder of the person's own: ./in.txt and ./out.txt
// are that folder's; a name without a folder is the program's folder's, and is named so.
TEST_F(BatchFailure, TheReadmeExampleWorksInTheFolderItIsTypedIn)
{
    write(u"in.txt"_s, block("BATCH_1", "dobry", "", "10=Jan\r\n"));
    const auto runHere = [&](const QString& In) {
        QProcess app;
        app.setProcessEnvironment(BatchEnvironment());
        app.setWorkingDirectory(dir.path());
        app.start(QStringLiteral(ZEFO_APP_BINARY), {u"-DTX="_s + In, u"-CALC="_s, u"-DTXOUT=./out.txt"_s, u"-HIDE="_s});
        EXPECT_TRUE(app.waitForFinished(120000));
        return Result{app.exitCode(), QString::fromLocal8Bit(app.readAllStandardError())};
    };
    const Result typed = runHere(u"./in.txt"_s);
    EXPECT_EQ(typed.exitCode, 0) << typed.errors.toStdString();
    EXPECT_TRUE(readAll(dir.filePath(u"out.txt"_s)).contains("10=Jan")) << typed.errors.toStdString();

    QFile::remove(dir.filePath(u"out.txt"_s));
    const QString programFolder = QFileInfo(QStringLiteral(ZEFO_APP_BINARY)).absolutePath();
    ASSERT_FALSE(QFile::exists(programFolder + u"/in.txt"_s));
    const Result bare = runHere(u"in.txt"_s);
    EXPECT_EQ(bare.exitCode, 1);
    EXPECT_TRUE(bare.errors.contains(u"Nie znalazłem pliku: "_s + programFolder + u"/in.txt !"_s))
        << bare.errors.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(u"out.txt"_s)));
}

// The batch writes its output set by set, or whole when a window already holds a definition
// (-F=): both say why the output was not written, on the line after the message.
QList<QStringList> OutputWriters(const QString& Folder)
{
    return {{}, {u"-F="_s + Folder + u"/BATCH_1.AFDef"_s}};
}

// A folder, a FIFO or a device as the output is refused and stays what it is; a read-only
// medium is named.
TEST_F(BatchFailure, OutputThatCannotBeWrittenEndsWithAFailureStatus)
{
    const QString in = write(u"in.txt"_s, block("BATCH_1", "dobry", "", "10=Jan\r\n"));
    const QString folder = dir.filePath(u"folder"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifo = dir.filePath(u"fifo"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    SmallTmpfs disk;
    const bool readOnly = disk.mounted() && disk.makeReadOnly();
    const QString notAFile = u"Pod nazwą \"%1\" jest %2, a nie zwykły plik: program go nie zastępuje. Plik nie "
                             u"został zapisany."_s;
    const struct {
        QString out;
        QString reason;
        mode_t kind;   // the output stays this
    } cases[] = {
        {folder, notAFile.arg(folder, u"folder"_s), S_IFDIR},
        {fifo, notAFile.arg(fifo, u"potok (FIFO)"_s), S_IFIFO},
        {disk.filePath(u"out.txt"_s),
         u"Nie można utworzyć pliku. Folder \"%1\" leży na nośniku tylko do odczytu. Plik nie został zapisany."_s.arg(
             disk.path()),
         0},
    };
    for (const auto& c : cases) {
        if (c.kind == 0 && !readOnly)
            continue;
        for (const QStringList& before : OutputWriters(dir.path())) {
            const Result r = run(in, c.out, before);
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_TRUE(r.errors.contains(u"Wystąpił błąd w zapisie pliku: "_s + c.out + u" .\n"_s + c.reason))
                << before.join(u' ').toStdString() << ": " << r.errors.toStdString();
            struct stat st = {};
            EXPECT_EQ(::stat(QFile::encodeName(c.out).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0, c.kind);
        }
    }
    if (!readOnly)
        GTEST_SKIP() << "no read-only tmpfs can be mounted here; the folder and the FIFO were checked";
}

// Input as other programs write it: UTF-8 with or without its mark reads as what it says,
// an amount cut by a blank or a comma outside quotes is refused and named, and a
// batch whose input is missing fails.
TEST_F(BatchFailure, InputIsReadAsItsWriterMeantIt)
{
    const QString name = u"Zażółć gęślą jaźń"_s;
    const QByteArray utf8 = block("BATCH_1", "pierwszy", "", "10=\"" + name.toUtf8() + "\"\r\n20=52340.00\r\n");
    const struct {
        const char* what;
        QByteArray in;
        int exitCode;
        QString message;       // on the error output
        QByteArray written;    // in the output
    } cases[] = {
        // Its bytes are Windows-1250 text too ("ZaĹĽĂłĹ‚Ä‡"): which was meant is named, not guessed.
        {"UTF-8", utf8, 1, u"Tekst można odczytać i w Windows-1250, i w UTF-8"_s, {}},
        // "Ł" holds a byte Windows-1250 has no character for: no text of the program's.
        {"UTF-8 holding a byte Windows-1250 lacks", block("BATCH_1", "pierwszy", "", "10=\"" + (name + u" Ł"_s).toUtf8() + "\"\r\n"),
         0, QString(), "\r\n10=\"" + Codec1250::fromUnicode(name + u" Ł"_s) + "\"\r\n"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + utf8, 0, QString(),
         "\r\n10=\"" + Codec1250::fromUnicode(name) + "\"\r\n"},
        {"Windows-1250", block("BATCH_1", "pierwszy", "", "10=\"" + Codec1250::fromUnicode(name) + "\"\r\n"), 0,
         QString(), "\r\n10=\"" + Codec1250::fromUnicode(name) + "\"\r\n"},
        {"amount with a blank", block("BATCH_1", "pierwszy", "", "20=52 340.00\r\n"), 1,
         u"W poz. 20 dokumentu BATCH_1 (blok 1, ID pierwszy) wartość \"52 340.00\" nie została odczytana"_s, {}},
        {"amount with a comma", block("BATCH_1", "pierwszy", "", "21=52,34\r\n"), 1,
         u"W poz. 21 dokumentu BATCH_1 (blok 1, ID pierwszy) wartość \"52,34\" nie została odczytana"_s, {}},
        {"amount in quotes", block("BATCH_1", "pierwszy", "", "20=\"52 340,00\"\r\n21=7.25\r\n"), 0, QString(),
         "\r\n20=52340.00\r\n21=7.25\r\n"},
        {"amount after an empty item", block("BATCH_1", "pierwszy", "", "20=,52340\r\n"), 1,
         u"W poz. 20 dokumentu BATCH_1 (blok 1, ID pierwszy) wartość \",52340\" nie została odczytana"_s, {}},
        {"amount after an empty quoted item", block("BATCH_1", "pierwszy", "", "20=\"\",52340\r\n"), 1,
         u"W poz. 20 dokumentu BATCH_1 (blok 1, ID pierwszy) wartość \"\"\",52340\" nie została odczytana"_s, {}},
        {"amount after an empty quoted item and a blank", block("BATCH_1", "pierwszy", "", "20=\"\" 52340\r\n"), 1,
         u"W poz. 20 dokumentu BATCH_1 (blok 1, ID pierwszy) wartość \"\"\" 52340\" nie została odczytana"_s, {}},
        // Empty values are no fault: the run goes on (the calculation then fills the amounts).
        {"empty amounts", block("BATCH_1", "pierwszy", "", "20=\r\n21=\"\"\r\n"), 0, QString(), {}},
    };
    for (const auto& c : cases) {
        const QString in = write(u"wejscie.txt"_s, c.in);
        const QString out = dir.filePath(u"out.txt"_s);
        QFile::remove(out);
        const Result r = run(in, out);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what << ": " << r.errors.toStdString();
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(r.errors.contains(c.message)) << c.what << ": " << r.errors.toStdString();
        }
        if (!c.written.isEmpty()) {
            EXPECT_TRUE(readAll(out).contains(c.written)) << c.what << ": " << readAll(out).toStdString();
        }
    }

    // A data file named with -D= that is not there.
    const QString missing = dir.filePath(u"brak.ZEFO2007NG"_s);
    const QString out = dir.filePath(u"out.txt"_s);
    QFile::remove(out);
    QProcess app;
    app.setProcessEnvironment(BatchEnvironment());
    app.start(QStringLiteral(ZEFO_APP_BINARY), {u"-D="_s + missing, u"-DTXOUT="_s + out, u"-HIDE="_s});
    ASSERT_TRUE(app.waitForFinished(120000));
    EXPECT_EQ(app.exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(app.readAllStandardError()).contains(u"Nie znalazłem pliku: "_s + missing));
    EXPECT_FALSE(QFile::exists(out));
}

// An input the batch cannot read whole, each of its documents and values as written, is
// refused: its fault named, nothing written, a failure status.
TEST_F(BatchFailure, InputNotReadWholeIsRefusedAndNamed)
{
    const QByteArray first = block("BATCH_1", "pierwszy", "", "10=Jan\r\n");
    const QByteArray second = block("BATCH_1", "drugi", "", "10=Anna\r\n");
    const QByteArray third = block("BATCH_1", "trzeci", "", "10=Ewa\r\n");
    const QString utf16 = QString::fromLatin1(first + second);
    const struct {
        const char* what;
        QByteArray in;
        QString message;   // after the file's name
    } cases[] = {
        {"a NUL in a name", first + block("BATCH_1", "drugi", "", QByteArrayLiteral("10=J\0AN\r\n")) + third,
         u"W wierszu 17 pliku \"%1\" jest znak o kodzie 0 (wierszy z takim znakiem: 1). Nie wczytano danych z pliku."_s},
        {"empty after the UTF-8 mark", "\xEF\xBB\xBF",
         u"W pliku \"%1\" nie ma żadnego dokumentu. Nie wczytano danych z pliku."_s},
        {"blocks without documents", "[BEGINDATA]\r\n[ENDDATA]\r\n\r\n",
         u"W pliku \"%1\" nie ma żadnego dokumentu. Nie wczytano danych z pliku."_s},
        {"UTF-16", "\xFF\xFE" + QByteArray(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2),
         u"Plik \"%1\" jest zapisany w UTF-16, a dane są czytane tylko w Windows-1250 lub UTF-8. Nie wczytano danych "
         u"z pliku."_s},
        {"UTF-16, big-endian", "\xFE\xFF" + encoded(utf16, QStringConverter::Utf16BE),
         u"Plik \"%1\" jest zapisany w UTF-16, a dane są czytane tylko w Windows-1250 lub UTF-8. Nie wczytano danych "
         u"z pliku."_s},
        {"UTF-32", QByteArray("\xFF\xFE\0\0", 4) + encoded(utf16, QStringConverter::Utf32LE),
         u"Plik \"%1\" jest zapisany w UTF-32, a dane są czytane tylko w Windows-1250 lub UTF-8. Nie wczytano danych "
         u"z pliku."_s},
        {"UTF-32, big-endian", QByteArray("\0\0\xFE\xFF", 4) + encoded(utf16, QStringConverter::Utf32BE),
         u"Plik \"%1\" jest zapisany w UTF-32, a dane są czytane tylko w Windows-1250 lub UTF-8. Nie wczytano danych "
         u"z pliku."_s},
        {"the last block cut off", first + second + third.left(third.indexOf("[ENDDATA]")),
         u"Dokument zaczynający się w wierszu 19 pliku \"%1\" nie kończy się wierszem [ENDDATA]: plik jest "
         u"niekompletny. Nie wczytano danych z pliku."_s},
        {"a block cut off before the next", first + second.left(second.indexOf("[ENDDATA]")) + third,
         u"Dokument zaczynający się w wierszu 10 pliku \"%1\" nie kończy się wierszem [ENDDATA]: plik jest "
         u"niekompletny. Nie wczytano danych z pliku."_s},
    };
    const QString out = dir.filePath(u"out.txt"_s);
    for (const auto& c : cases) {
        const QString in = write(u"wejscie.txt"_s, c.in);
        for (const QStringList& before : OutputWriters(dir.path())) {
            QFile::remove(out);
            const Result r = run(in, out, before);
            const std::string what = c.what + (u" "_s + before.join(u' ')).toStdString() + ": " + r.errors.toStdString();
            EXPECT_EQ(r.exitCode, 1) << what;
            EXPECT_TRUE(r.errors.contains(c.message.arg(in))) << what;
            EXPECT_FALSE(QFile::exists(out)) << what;
        }
    }
}

// A full disk: the earlier output stays as it was and the run ends with a failure status.
TEST_F(BatchFailure, OutputOnAFullDiskKeepsTheEarlierFile)
{
    SmallTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const QString in = write(u"in.txt"_s, block("BATCH_1", "dobry", "", "10=Jan\r\n"));
    const QString out = disk.filePath(u"out.txt"_s);
    const Result first = run(in, out);
    ASSERT_EQ(first.exitCode, 0) << first.errors.toStdString();
    const QByteArray earlier = readAll(out);
    ASSERT_FALSE(earlier.isEmpty());
    ASSERT_TRUE(disk.fill());

    for (const QStringList& before : OutputWriters(dir.path())) {
        const Result r = run(in, out, before);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.errors.contains(u"Wystąpił błąd w zapisie pliku: "_s + out + u" .\nNa dysku zabrakło miejsca."_s))
            << before.join(u' ').toStdString() << ": " << r.errors.toStdString();
        EXPECT_EQ(readAll(out), earlier);
    }
}

// Characters the output's code page lacks go out as "?"; the run names each position so
// changed and ends with status 1, the output written, whether it writes set by set or whole.
// (Such characters come in UTF-8 with its mark: without it, the text reads in Windows-1250
// too, and is named instead.)
TEST_F(BatchFailure, CharactersTheOutputCannotHoldAreNamed)
{
    const QString in = write(u"obce.txt"_s, "\xEF\xBB\xBF" + block("BATCH_1", "pierwszy", "NOTE=Uwaga ЖУК\r\n",
                                                   "10=\"" + u"MUÑOZ-ЖУК"_s.toUtf8() + "\"\r\n21=7\r\n")
                                                 + block("BATCH_1", "drugi", "", "10=\"" + u"Żółć"_s.toUtf8() + "\"\r\n"));
    const QString out = dir.filePath(u"out.txt"_s);
    for (const QStringList& before : OutputWriters(dir.path())) {
        QFile::remove(out);
        const Result r = run(in, out, before);
        const std::string what = before.join(u' ').toStdString() + ": " + r.errors.toStdString();
        EXPECT_EQ(r.exitCode, 1) << what;
        EXPECT_TRUE(r.errors.contains(u"W poz. 10 dokumentu BATCH_1 (blok 1, ID pierwszy) znaki spoza strony kodowej "
                                      u"Windows-1250 (Ñ, Ж, У, К) zapisano jako \"?\"."_s))
            << what;
        EXPECT_TRUE(r.errors.contains(u"W wierszu \"NOTE\" dokumentu BATCH_1 (blok 1, ID pierwszy) znaki spoza strony kodowej "
                                      u"Windows-1250 (Ж, У, К) zapisano jako \"?\"."_s))
            << what;
        EXPECT_FALSE(r.errors.contains(u"drugi"_s)) << what;
        const QByteArray written = readAll(out);
        EXPECT_TRUE(written.contains("\r\n10=MU?OZ-???\r\n")) << written.toStdString();
        EXPECT_TRUE(written.contains("\r\n10=" + Codec1250::fromUnicode(u"Żółć"_s) + "\r\n")) << written.toStdString();
    }
}

// A value that is no number is named on the error output and written back as it came,
// never as 0,00, marked to be read back as typed.
TEST_F(BatchFailure, AmountThatIsNoNumberIsReportedAndKept)
{
    const QString in = write(u"kwoty.txt"_s, block("BATCH_1", "pierwszy", "SysValues=1\r\n", "20=12a\r\n21=7.00\r\n")
                                                 + block("BATCH_1", "drugi", "", "20=\"1 234,50\"\r\n21=7x\r\n"));
    const QString out = dir.filePath(u"out.txt"_s);
    const Result r = run(in, out);
    EXPECT_EQ(r.exitCode, 1) << r.errors.toStdString();
    EXPECT_TRUE(r.errors.contains(u"W poz. 20 dokumentu BATCH_1 (blok 1, ID pierwszy) wartość \"12a\" nie została odczytana"_s))
        << r.errors.toStdString();
    EXPECT_TRUE(r.errors.contains(u"W poz. 21 dokumentu BATCH_1 (blok 2, ID drugi) wartość \"7x\" nie została odczytana"_s))
        << r.errors.toStdString();
    const QByteArray written = readAll(out);
    EXPECT_TRUE(written.contains("\r\n20=12a,sv=0\r\n")) << written.toStdString();
    EXPECT_TRUE(written.contains("\r\n20=1234.50\r\n")) << written.toStdString();
    EXPECT_TRUE(written.contains("\r\n21=7x,sv=0\r\n")) << written.toStdString();
    EXPECT_TRUE(written.contains("\r\n21=7.00\r\n")) << written.toStdString();
}

// Every message of a run names a document as its input has it: the number of its block
// (an empty one counts too) and the ID its block gave, never an ID made when it was read.
// A block of a form the program lacks is named, kept as it came, and fails the run.
TEST_F(BatchFailure, EveryMessageNamesTheBlockAsItWasWritten)
{
    const auto withoutId = [](const QByteArray& Symbol, const QByteArray& Fields) {
        return "[BEGINDATA]\r\n[Files]\r\nProjectSymbol=" + Symbol + "\r\n[PARAM]\r\n[FormulData]\r\n" + Fields
            + "[ENDDATA]\r\n";
    };
    const QByteArray foreign = "[Files]\r\nProjectSymbol=PIT99_1\r\n[PARAM]\r\nID=obcy\r\n[FormulData]\r\n1=x\r\n";
    const QString in = write(u"nazwy.txt"_s, "\xEF\xBB\xBF" + block("BATCH_1", "pierwszy", "", "20=12a\r\n")
                                                 + withoutId("BATCH_1", "21=7x\r\n") + "[BEGINDATA]\r\n[ENDDATA]\r\n"
                                                 + withoutId("PIT99_1", "1=y\r\n") + "[BEGINDATA]\r\n" + foreign
                                                 + "[ENDDATA]\r\n"
                                                 + withoutId("BATCH_1", "10=\"" + u"ŻУК"_s.toUtf8() + "\"\r\n"));
    const QString notOpened = u"nie został otwarty ani obliczony, a jego dane pozostają bez zmian. Nie znaleziono "
                              u"definicji dokumentu o symbolu PIT99_1 ."_s;
    const QStringList told{
        u"W poz. 20 dokumentu BATCH_1 (blok 1, ID pierwszy) wartość \"12a\" nie została odczytana jako liczba."_s,
        u"W poz. 21 dokumentu BATCH_1 (blok 2, bez ID) wartość \"7x\" nie została odczytana jako liczba."_s,
        u"Dokument PIT99_1 (blok 4, bez ID) "_s + notOpened,
        u"Dokument PIT99_1 (blok 5, ID obcy) "_s + notOpened,
        u"W poz. 10 dokumentu BATCH_1 (blok 6, bez ID) znaki spoza strony kodowej Windows-1250 (У, К) zapisano "
        u"jako \"?\"."_s,
    };
    const QString out = dir.filePath(u"out.txt"_s);
    for (const QStringList& before : OutputWriters(dir.path())) {
        QFile::remove(out);
        const Result r = run(in, out, before);
        const std::string what = before.join(u' ').toStdString() + ": " + r.errors.toStdString();
        EXPECT_EQ(r.exitCode, 1) << what;
        for (const QString& message : told)
            EXPECT_TRUE(r.errors.contains(message)) << qPrintable(message) << "\n" << what;
        const QByteArray written = readAll(out);
        EXPECT_TRUE(written.contains("[BEGINDATA]\r\n" + foreign + "[ENDDATA]\r\n")) << written.toStdString();
        // The IDs the blocks without one were given are in the output only.
        int made = 0;
        for (const QByteArray& line : written.split('\n'))
            if (line.startsWith("ID=") && line != "ID=pierwszy\r" && line != "ID=obcy\r") {
                ++made;
                EXPECT_FALSE(r.errors.contains(QString::fromLatin1(line.mid(3).trimmed()))) << what;
            }
        EXPECT_EQ(made, 2) << written.toStdString();
    }
}

// Sets enough for a run to take a while.
QByteArray manySets(int Count)
{
    QByteArray text;
    for (int i = 0; i < Count; ++i)
        text += block("BATCH_1", "id" + QByteArray::number(i), "", "10=Jan\r\n20=1234.50\r\n");
    return text;
}

// Under a file-size limit the write fails and says why; the run is not killed by the signal.
TEST_F(BatchFailure, FileSizeLimitIsNamed)
{
    const QString in = write(u"duzo.txt"_s, manySets(40));
    const QString out = dir.filePath(u"out.txt"_s);
    for (const QStringList& before : OutputWriters(dir.path())) {
        QFile::remove(out);
        QProcess app;
        app.setProcessEnvironment(BatchEnvironment());
        app.setChildProcessModifier([] {
            ::signal(SIGXFSZ, SIG_DFL);
            rlimit limit = {};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 1000;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        app.start(QStringLiteral(ZEFO_APP_BINARY),
                  before + QStringList{u"-DTX="_s + in, u"-CALC="_s, u"-DTXOUT="_s + out, u"-HIDE="_s});
        ASSERT_TRUE(app.waitForFinished(120000));
        const QString errors = QString::fromLocal8Bit(app.readAllStandardError());
        const std::string what = before.join(u' ').toStdString() + ": " + errors.toStdString();
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << what;
        EXPECT_EQ(app.exitCode(), 1) << what;
        EXPECT_TRUE(errors.contains(u"Plik przekroczył największy rozmiar dozwolony przez system."_s)) << what;
        EXPECT_FALSE(QFile::exists(out)) << what;
    }
}

// A batch stopped by a signal leaves nothing of the text it converted in the temporary folder.
TEST_F(BatchFailure, StoppedRunLeavesNoTemporaryText)
{
    const QString in = write(u"duzo.txt"_s, manySets(20000));
    const QString temp = dir.filePath(u"tmp"_s);
    ASSERT_TRUE(QDir().mkpath(temp));
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        QProcessEnvironment env = BatchEnvironment();
        env.insert(u"TMPDIR"_s, temp);
        QProcess app;
        app.setProcessEnvironment(env);
        // As from a terminal, whatever this test was started with.
        app.setChildProcessModifier([signal] { ::signal(signal, SIG_DFL); });
        app.start(QStringLiteral(ZEFO_APP_BINARY),
                  {u"-DTX="_s + in, u"-CALC="_s, u"-DTXOUT="_s + dir.filePath(u"out.txt"_s), u"-HIDE="_s});
        ASSERT_TRUE(app.waitForStarted());
        // Stopped once it holds converted text in its temporary folder: a file without a name
        // there, open in the process.
        const auto convertedText = [&] {
            const QString fds = u"/proc/%1/fd"_s.arg(app.processId());
            for (const QFileInfo& fd : QDir(fds).entryInfoList(QDir::Files | QDir::System))
                if (const QString target = fd.symLinkTarget();
                    target.startsWith(QDir(temp).canonicalPath() + u"/zefo-"_s) && target.endsWith(u" (deleted)"_s))
                    return true;
            return false;
        };
        while (!convertedText() && !app.waitForFinished(20)) {
        }
        ASSERT_EQ(app.state(), QProcess::Running) << signal << ": " << app.readAllStandardError().toStdString();
        ASSERT_EQ(::kill(pid_t(app.processId()), signal), 0);
        ASSERT_TRUE(app.waitForFinished(120000));
        EXPECT_EQ(app.exitStatus(), QProcess::CrashExit) << signal;
        EXPECT_EQ(QDir(temp).entryList({u"zefo-*"_s}, QDir::AllEntries | QDir::Hidden), QStringList()) << signal;
        QDir(temp).removeRecursively();
        QDir().mkpath(temp);
    }
}

}
