#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/Currency.h"

using namespace Qt::StringLiterals;

namespace {

using TValues = QHash<QString, QHash<QString, QString>>;   // document ID -> field -> value

QStringList readLines(const QString& FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).remove(u'\r').split(u'\n');
}

// The field values of every document of a transfer text, by its ID.
TValues transferValues(const QStringList& Lines)
{
    TValues values;
    QString id, section;
    for (const QString& line : Lines) {
        if (line.startsWith(u'[')) {
            section = line;
            if (line == u"[BEGINDATA]"_s)
                id.clear();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = line.left(eq);
        QString value = line.mid(eq + 1);
        if (section == u"[PARAM]"_s && key == u"ID"_s) {
            id = value;
        } else if (section == u"[FormulData]"_s) {
            if (value.startsWith(u'"'))
                value = value.mid(1, value.indexOf(u'"', 1) - 1);
            else if (const qsizetype comma = value.indexOf(u','); comma >= 0)
                value = value.left(comma);
            values[id][key] = value;
        }
    }
    return values;
}

// The hand-worked results: "[ID]" sections of "field=amount" lines, "#" comments.
TValues expectedValues(const QStringList& Lines)
{
    TValues values;
    QString id;
    for (const QString& line : Lines) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            id = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        values[id][line.left(eq)] = line.mid(eq + 1);
    }
    return values;
}

Currency amountOf(const QString& Text)
{
    return Text.isEmpty() ? Currency() : Currency::parse(Text).value_or(Currency::min());
}

// Three returns through the built program with no display: read, computed, written out.
TEST(Pit37Batch, ThreeReturnsComputedByTheProgram)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    // Settings of its own, so nothing of this machine's setup takes part.
    env.insert(u"HOME"_s, dir.path());
    env.insert(u"XDG_CONFIG_HOME"_s, dir.filePath(u"config"_s));
    env.insert(u"XDG_DATA_HOME"_s, dir.filePath(u"data"_s));
    env.insert(u"ASAN_OPTIONS"_s, u"detect_leaks=0"_s);

    const QString out = dir.filePath(u"out.txt"_s);
    QProcess app;
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(ZEFO_APP_BINARY), {u"-DTX="_s + QStringLiteral(ZEFO_FIXTURES "/pit37/batch_returns.txt"),
                                                u"-CALC="_s, u"-DTXOUT="_s + out, u"-HIDE="_s});
    ASSERT_TRUE(app.waitForFinished(120000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(app.exitCode(), 0) << app.readAllStandardError().toStdString();

    const TValues written = transferValues(readLines(out));
    const TValues expected = expectedValues(readLines(QStringLiteral(ZEFO_FIXTURES "/pit37/batch_expected.txt")));
    ASSERT_EQ(expected.size(), 3);
    for (auto doc = expected.cbegin(); doc != expected.cend(); ++doc) {
        ASSERT_TRUE(written.contains(doc.key())) << qPrintable(doc.key());
        const QHash<QString, QString>& fields = written[doc.key()];
        for (auto f = doc->cbegin(); f != doc->cend(); ++f)
            EXPECT_EQ(amountOf(fields.value(f.key())), amountOf(f.value()))
                << qPrintable(doc.key()) << " field " << qPrintable(f.key()) << ": written "
                << qPrintable(fields.value(f.key()));
    }
}

}   // namespace
