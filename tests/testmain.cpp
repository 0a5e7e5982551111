#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

#include "foundation/UQORUtils.h"

#ifdef ZEFO_PROGRAM_APPLICATION
#include "app/UZefoApplication.h"
using TTestApplication = TZefoApplication;

namespace {
// An error that reaches the application object's net has left a command without its guard
// and unwound through Qt's frames: the test during which it happened fails.
class EscapedErrorCheck : public ::testing::EmptyTestEventListener {
    int m_seen = 0;

    void OnTestStart(const ::testing::TestInfo&) override { m_seen = TZefoApplication::EscapedErrors(); }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        const int now = TZefoApplication::EscapedErrors();
        if (now != m_seen)
            ADD_FAILURE() << now - m_seen << " error(s) escaped a command and reached the application object";
        m_seen = now;
    }
};

void CheckEscapedErrors()
{
    // Listeners end a test in the reverse order of their adding: this one, added after the
    // printer, has its word before the printer reports the test.
    ::testing::UnitTest::GetInstance()->listeners().Append(new EscapedErrorCheck);
}
} // namespace
#else
using TTestApplication = QApplication;
#endif

namespace {
// Set to the private home a test program made, so that the death-test children it starts
// again, which see it in their environment, use the same one instead of leaving their own.
constexpr char kPrivateHome[] = "ZEFO_TEST_PRIVATE_HOME";

// Whatever a test or the program it starts writes under the home (settings, data, caches)
// lands in a folder of this run, gone at its end, never in the home of whoever runs it.
void UsePrivateHome(std::optional<QTemporaryDir>& Made)
{
    QByteArray home = qgetenv(kPrivateHome);
    if (home.isEmpty() || home != qgetenv("HOME")) {
        Made.emplace(QDir::tempPath() + QStringLiteral("/zefo-test-home-XXXXXX"));
        if (!Made->isValid())
            qFatal("no private home folder can be made for the tests");
        home = QFile::encodeName(Made->path());
        qputenv(kPrivateHome, home);
    }
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    qputenv("XDG_STATE_HOME", home + "/.local/state");
}
}   // namespace

// Tests run with a Qt application object so that fonts, resources and
// queued calls behave as in the program; the offscreen platform needs no display.
int main(int argc, char** argv)
{
    std::optional<QTemporaryDir> home;
    UsePrivateHome(home);
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    ::testing::InitGoogleTest(&argc, argv);
    TTestApplication app(argc, argv);
#ifdef ZEFO_PROGRAM_APPLICATION
    CheckEscapedErrors();
#endif
    const int rc = RUN_ALL_TESTS();
    FreeAutoFreeList();
    return rc;
}
