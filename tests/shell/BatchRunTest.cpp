#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>
#include <utility>
#include <vector>

#include "foundation/UApliParams.h"
#include "foundation/UF3I.h"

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

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert(u"ASAN_OPTIONS"_s, u"detect_leaks=0"_s);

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
    EXPECT_EQ(written, readAll(QStringLiteral(ZEFO_FIXTURES "/batch/expected.txt")));
}

}
