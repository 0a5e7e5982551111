/*
 * Tests downloads made by TInetFileReader and the proxy settings they use, with LocalHttpServer
 * playing both update server and proxy. Sandbox separates a test from the user's settings and
 * answers the questions; Fetch runs one reader and counts how it ended. A proxy test stores a
 * TProxyData with SaveProxySettings first, since a download reads the stored settings when it
 * starts. The server lives on the test's own thread, so a test has to wait with the event loop
 * running, through QTest::qWaitFor, and not block. The later tests check refusals, password
 * storage, defaults, and the proxy page alone and inside the options dialog.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTest>

#include <future>

#include "foundation/UApliParams.h"
#include "platform/HttpFetch.h"
#include "platform/QORError.h"
#include "platform/Questions.h"
#include "platform/SecretStore.h"
#include "platform/SettingsStore.h"
#include "update/UInetFileReader.h"
#include "update/UProxySettings.h"
#include "options/ApliParams_Form.h"
#include "options/InternetParams_Frame.h"
#include "update/UProxyParams.h"

#include "LocalHttpServer.h"
#include "../QueuedEvents.h"

using namespace Qt::StringLiterals;

namespace {

// ProxyData() and the reader's timeouts are shared by the whole process, so they are set on the
// way in and put back on the way out; otherwise one test's proxy would carry over into the next.
struct Sandbox : ::testing::Test {
    QTemporaryDir root;
    // Declared before scope, which is built from it. Tests read asked() here to see which
    // questions were put.
    std::shared_ptr<Questions::ScriptedAnswerer> answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope{answers};
    // Taken while the fixture is constructed, before SetUp removes the variable.
    QByteArray savedProxy = qgetenv("http_proxy");

    void SetUp() override
    {
        SettingsStore::setRootFolder(root.filePath(u"reg"_s));
        // With the desktop store off, passwords go to the fallback file, and the result does not
        // depend on the desktop the tests run on.
        SecretStore::SetDesktopStoreEnabled(false);
        qunsetenv("http_proxy");
        qunsetenv("HTTP_PROXY");
        ProxyData() = TProxyData{};
        // Shorter than the 30 and 60 that TearDown sets again.
        TInetFileReader::SetTimeouts(5, 30);
    }
    void TearDown() override
    {
        ProxyData() = TProxyData{};
        // When nothing was saved, the variable stays as the test left it, so a test that sets
        // http_proxy has to unset it itself, as DefaultsAndTheSystemsProxy does.
        if (!savedProxy.isEmpty())
            qputenv("http_proxy", savedProxy);
        TInetFileReader::SetTimeouts(30, 60);
        // Done while root still exists: the temporary folder is removed only when the fixture's
        // members are destroyed, after TearDown.
        SettingsStore::setRootFolder({});
    }
};

// The handlers set in the constructor capture this, so a Fetch has to stay at the address where it
// was made.
struct Fetch {
    TInetFileReader reader;
    int errors = 0, completions = 0;
    Fetch(const QString& Url)
    {
        reader.URL = Url;
        // The test bodies, such as "abc", come without a signature and could not complete
        // otherwise.
        reader.SignatureRequired = false;
        reader.OnError = [this](TInetFileReader*) { ++errors; };
        reader.OnAfterRead = [this](TInetFileReader*) { ++completions; };
    }
    bool Run()
    {
        reader.Start();
        // qWaitFor runs the event loop, which lets the local server answer and the reader's
        // reports arrive. False means that the reader was still running after 20 seconds.
        return QTest::qWaitFor([this] { return !reader.Running(); }, 20000);
    }
};

using ReaderTest = Sandbox;

// Every row gets a reader of its own, so the counters start from zero and a row does not see the
// outcome of the one before.
TEST_F(ReaderTest, OutcomesOfARun)
{
    LocalHttpServer server;
    server.Route(u"/ok"_s, LocalRoute{200, "abc"});
    // Promises 10 bytes, sends 3 and closes, which is a transfer cut short.
    server.Route(u"/short"_s, LocalRoute{.Status = 200, .Body = "abc", .Announce = 10});
    server.Redirect(u"/redirect"_s, "file:///etc/passwd");
    // Points to itself, so only the reader's own limit on redirects can end the run.
    server.Redirect(u"/loop"_s, "/loop");
    // Expected both for a file: address given directly and for one reached through a redirect: the
    // scheme has to be checked again at each hop.
    const QString notWeb = u"Adres pliku (także po przekierowaniu) nie jest adresem http ani https, więc pliku nie "
                           u"pobrano."_s;
    // Size is the expected size, not the received one: the last row names 4 although 3 bytes came.
    auto wrongSize = [](int Size) {
        return u"Pobrany plik nie ma wielkości podanej w informacji o aktualizacji (%1 bajtów), więc został "
               u"odrzucony."_s.arg(Size);
    };
    const struct {
        QString Url;
        int Status;
        QString Text;
        // -1 leaves the size unchecked, as in the first row. Against the three bytes of "abc", 3
        // passes, while 2 and 4 both end with code 5.
        qint64 Expected = -1;
    } cases[] = {
        {server.Url(u"/ok"_s), 200, QString()},
        {server.Url(u"/ok"_s), 200, QString(), 3},
        {server.Url(u"/none"_s), 404, u"Serwer odpowiedział kodem 404."_s},
        {server.Url(u"/short"_s), 2, u"Plik nie został pobrany w całości."_s},
        {u"http://zefo-test.invalid/plik"_s, 11001,
         u"Nie znaleziono serwera zefo-test.invalid.\nSprawdź czy połączenie internetowe jest aktywne."_s},
        {u"file:///etc/passwd"_s, 1, notWeb},
        {server.Url(u"/redirect"_s), 1, notWeb},
        {server.Url(u"/loop"_s), 1,
         u"Serwer 127.0.0.1 przekierowywał pobieranie zbyt wiele razy, więc pliku nie pobrano."_s},
        {server.Url(u"/ok"_s), 5, wrongSize(2), 2},   // more than the signed information gives
        {server.Url(u"/ok"_s), 5, wrongSize(4), 4},
    };
    for (const auto& c : cases) {
        Fetch f(c.Url);
        f.reader.ExpectedSize = c.Expected;
        ASSERT_TRUE(f.Run()) << c.Url.toStdString();
        EXPECT_EQ(f.reader.StatusCode, c.Status) << c.Url.toStdString();
        // A run ends with one report: OnAfterRead for status 200, OnError for the other codes, and
        // not both.
        EXPECT_EQ(f.completions, c.Status == 200 ? 1 : 0);
        EXPECT_EQ(f.errors, c.Status == 200 ? 0 : 1);
        if (c.Status == 200)
            EXPECT_EQ(f.reader.Stream, "abc");
        else
            EXPECT_EQ(f.reader.ErrorText, c.Text) << f.reader.ErrorText.toStdString();
    }
}

// Through a proxy, what failed is named in Polish: the proxy that cannot be reached, the
// user name or password the proxy wants.
TEST_F(ReaderTest, ProxyFailuresNameTheProxy)
{
    LocalHttpServer proxy;
    // A client sends an HTTP proxy the whole address in the request line, and for https a CONNECT
    // with host:port. LocalHttpServer takes the second word of that line as the path, so these
    // strings work as routes.
    proxy.Route(u"http://aktualizacje.invalid/pliki/x"_s, LocalRoute{407, {}});
    proxy.Route(u"aktualizacje.invalid:443"_s, LocalRoute{407, {}});
    const quint16 port = quint16(proxy.Url(QString()).section(u':', -1).toUInt());
    quint16 closedPort = 0;
    {
        // Listening on port 0 gets a free port from the system. The listener is closed at the end
        // of the block, which leaves a port number where a connection is refused.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        closedPort = closed.serverPort();
    }
    // Both texts answer the same 407; which one is due depends on whether a user name and password
    // had been given.
    const QString wantsUser = u"Serwer proxy 127.0.0.1:%1 wymaga nazwy użytkownika i hasła.\nPodaj je w ustawieniach "
                              u"serwera proxy."_s.arg(port);
    const QString refusedUser = u"Serwer proxy 127.0.0.1:%1 nie przyjął nazwy użytkownika \"jan\" lub hasła.\n"
                                u"Sprawdź je w ustawieniach serwera proxy."_s.arg(port);
    const struct {
        QString Url;
        quint16 Port;
        int AuthMethod;
        QString Text;
    } cases[] = {
        {u"http://aktualizacje.invalid/pliki/x"_s, port, 0, wantsUser},
        {u"http://aktualizacje.invalid/pliki/x"_s, port, 1, refusedUser},
        {u"https://aktualizacje.invalid/pliki/x"_s, port, 1, refusedUser},
        {u"http://aktualizacje.invalid/pliki/x"_s, closedPort, 0,
         u"Nie udało się połączyć z serwerem proxy 127.0.0.1:%1.\nSprawdź adres i port serwera proxy w "
         u"ustawieniach."_s.arg(closedPort)},
    };
    for (const auto& c : cases) {
        TProxyData d;
        d.HTTPType = 1;
        d.HTTPHost = u"127.0.0.1"_s;
        d.HTTPPort = c.Port;
        d.HTTPAuthMethod = c.AuthMethod;
        // With method 0 the credentials stay empty, so the first row has nothing to offer the
        // proxy.
        d.HTTPUsername = c.AuthMethod ? u"jan"_s : QString();
        d.HTTPPassword = c.AuthMethod ? u"tajne"_s : QString();
        // Has to come before Run, as the reader takes the proxy from the stored settings when it
        // starts.
        SaveProxySettings(d);
        Fetch f(c.Url);
        ASSERT_TRUE(f.Run());
        EXPECT_EQ(f.errors, 1);
        EXPECT_EQ(f.reader.ErrorText, c.Text) << f.reader.ErrorText.toStdString();
    }
}

// A proxy that takes the connection and never lets the request through is named with its
// place; only once the way is open is a silence the update server's.
TEST_F(ReaderTest, AProxySilentBeforeTheWayIsOpenIsTheProxys)
{
    // Cut down so that a silence runs out before Fetch::Run stops waiting; TearDown sets the
    // longer times again.
    TInetFileReader::SetTimeouts(1, 1, 5);
    LocalHttpServer httpProxy;
    LocalRoute silent;
    // A silent route still reads the request and keeps the connection open, so the client meets a
    // timeout and not a closed connection.
    silent.Silent = true;
    httpProxy.Route(u"aktualizacje.invalid:443"_s, silent);
    httpProxy.Route(u"http://aktualizacje.invalid/pliki/x"_s, silent);
    const quint16 httpPort = quint16(httpProxy.Url(QString()).section(u':', -1).toUInt());
    // Takes every connection and never says a word (nor reads one).
    QTcpServer socksProxy;
    // No handler is attached, yet the system completes connections to a listening socket, so the
    // client gets through and then waits for a greeting in vain.
    ASSERT_TRUE(socksProxy.listen(QHostAddress::LocalHost, 0));
    const QString proxySilent = u"Serwer proxy 127.0.0.1:%1 nie odpowiada - przekroczono czas oczekiwania."_s;
    const struct {
        QString Url;
        bool Socks;
        QString Text;
    } cases[] = {
        // CONNECT never answered.
        {u"https://aktualizacje.invalid/pliki/x"_s, false, proxySilent.arg(httpPort)},
        // The SOCKS greeting never answered, whatever goes through it.
        {u"https://aktualizacje.invalid/pliki/x"_s, true, proxySilent.arg(socksProxy.serverPort())},
        {u"http://aktualizacje.invalid/pliki/x"_s, true, proxySilent.arg(socksProxy.serverPort())},
        // The request went on to the server, which keeps silent.
        {u"http://aktualizacje.invalid/pliki/x"_s, false,
         u"Serwer aktualizacje.invalid nie odpowiada - przekroczono czas oczekiwania."_s},
    };
    for (const auto& c : cases) {
        TProxyData d;
        // A row sets one kind of proxy and leaves the other at the defaults of a fresh TProxyData,
        // so it is clear which proxy the silence belongs to.
        if (c.Socks) {
            d.SocksType = 3;
            d.SocksHost = u"127.0.0.1"_s;
            d.SocksPort = socksProxy.serverPort();
        } else {
            d.HTTPType = 1;
            d.HTTPHost = u"127.0.0.1"_s;
            d.HTTPPort = httpPort;
        }
        SaveProxySettings(d);
        Fetch f(c.Url);
        ASSERT_TRUE(f.Run());
        EXPECT_EQ(f.errors, 1);
        // The code is the same whether the proxy or the server kept silent; only the text tells
        // them apart.
        EXPECT_EQ(f.reader.StatusCode, 10060);
        EXPECT_EQ(f.reader.ErrorText, c.Text) << c.Url.toStdString() << (c.Socks ? " SOCKS" : " HTTP");
    }
}

// A handler of the reader's report that fails is a command that fails: told in the box, and
// the event loop that carried the report goes on.
TEST_F(ReaderTest, AFailingReportHandlerIsToldWhereItRuns)
{
    LocalHttpServer server;
    server.Route(u"/ok"_s, LocalRoute{200, "abc"});
    Fetch f(server.Url(u"/ok"_s));
    // Takes the place of the counting handler that Fetch had set, so completions stays at zero
    // here.
    f.reader.OnAfterRead = [](TInetFileReader*) { throw EQORError(u"Nie można zapisać pobranego pliku."_s); };
    // The run has to end in spite of the throw: Running() must not stay true because a handler
    // failed.
    ASSERT_TRUE(f.Run());
    // The scripted answerer receives the message in place of a box on the screen, and it must be
    // told once only.
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked().front().question.caption, u"UWAGA !"_s);
    EXPECT_EQ(answers->asked().front().question.text, u"Nie można zapisać pobranego pliku."_s);
}

// A body refused as too large is given back at once, not held until the request ends.
TEST_F(ReaderTest, ARefusedBodyIsGivenBack)
{
    LocalHttpServer server;
    // Ten pieces of 300 bytes, 20 ms apart. The limit of 1000 set below is passed by the fourth
    // piece, at 1200, with 1800 bytes still to come. Without a Content-Length the excess shows
    // only as the body arrives, not from the header.
    server.Route(u"/duzy"_s, LocalRoute{.Status = 200, .Body = QByteArray(3000, 'x'), .NoLength = true, .Drip = 300,
                                        .DripMs = 20});
    HttpFetch::Request req;
    req.Url = server.Url(u"/duzy"_s);
    req.MaxBytes = 1000;
    // Get runs on a thread of its own because the server needs this thread's event loop; waiting
    // for the result here without running the loop would leave the request unanswered.
    auto result = std::async(std::launch::async, [req] { return HttpFetch::Get(req); });
    // A wait of zero seconds only asks whether the result is there, so the event loop keeps
    // turning between the checks.
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                                20000));
    const HttpFetch::Result r = result.get();
    EXPECT_EQ(r.Fail, HttpFetch::Failure::TooLarge);
    // Capacity and not size is checked, because an emptied QByteArray can still hold on to its
    // memory.
    EXPECT_EQ(r.Body.capacity(), 0);
}

// Start and Stop may be called out of turn: Stop before a run and a second Start during one are
// both without effect.
TEST_F(ReaderTest, SecondStartAndIdleStopChangeNothing)
{
    LocalHttpServer server;
    server.Route(u"/ok"_s, LocalRoute{200, "abc"});
    Fetch f(server.Url(u"/ok"_s));
    // Nothing is running yet. This call must not leave a stop request behind that would end the
    // run started next.
    f.reader.Stop();
    f.reader.Start();
    f.reader.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.reader.Running(); }, 20000));
    // Lets a surplus report that is still queued arrive before the counts are read; otherwise a
    // second completion could be missed.
    EXPECT_TRUE(RunQueuedEvents());
    EXPECT_EQ(server.Requested.size(), 1);
    EXPECT_EQ(f.completions, 1);
}

// First a running transfer is stopped and must end with code 3 and its own text. Then a second
// reader is destroyed during its transfer, and its handlers must not be called afterwards.
TEST_F(ReaderTest, StopEndsWithCodeThreeAndAReaderMayGoWhileItsWorkerRuns)
{
    LocalHttpServer server;
    // Announces 5000 bytes, sends 1000 and holds the connection, so the transfer stays open until
    // the client ends it.
    server.Route(u"/stall"_s, LocalRoute{.Status = 200, .Body = QByteArray(5000, 'x'), .StallAfter = 1000});
    Fetch f(server.Url(u"/stall"_s));
    qint64 received = 0;
    f.reader.OnProgress = [&](TInetFileReader*, qint64 Bytes, qint64) { received = Bytes; };
    f.reader.Start();
    // Waits for the first 1000 bytes, so that Stop meets a transfer under way and not a connection
    // still being made.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received >= 1000; }, 20000));
    f.reader.Stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.reader.Running(); }, 20000));
    EXPECT_EQ(f.reader.StatusCode, 3);
    EXPECT_EQ(f.reader.ErrorText, u"Połączenie zostało przerwane przez użytkownika."_s);

    // Freed mid-transfer: its worker's reports go nowhere.
    auto gone = std::make_unique<TInetFileReader>();
    gone->URL = server.Url(u"/stall"_s);
    // The handlers store the value of freed: a report before the reader is gone stores false, a
    // later one true. The two flags are locals, so they outlive the reader.
    bool freed = false, called = false;
    gone->OnError = [&](TInetFileReader*) { called = freed; };
    gone->OnProgress = [&](TInetFileReader*, qint64, qint64) { called = freed; };
    gone->Start();
    // The stopped run above made the first request; the second one shows that this reader's worker
    // has reached the server.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.Requested.size() == 2; }, 20000));
    gone.reset();
    // Set only after reset, so a report made while the destructor is still running does not count
    // as a late one.
    freed = true;
    // The worker ends by closing its connection; what it reported by then has been queued.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.AllClosed(); }, 20000));
    EXPECT_TRUE(RunQueuedEvents());
    EXPECT_FALSE(called);
}

// Names under .invalid do not resolve, so the body can only have come from the local proxy.
TEST_F(ReaderTest, DownloadGoesThroughTheStoredHttpProxyWithItsCredentials)
{
    LocalHttpServer proxy;
    proxy.Route(u"http://aktualizacje.invalid/pliki/x"_s, LocalRoute{200, "przez proxy"});
    TProxyData d;
    d.HTTPType = 1;
    d.HTTPHost = u"127.0.0.1"_s;
    d.HTTPPort = quint16(proxy.Url(QString()).section(u':', -1).toUInt());
    d.HTTPAuthMethod = 1;
    d.HTTPUsername = u"jan"_s;
    d.HTTPPassword = u"tajne"_s;
    SaveProxySettings(d);
    ProxyData() = TProxyData{};   // read again at the start of the download
    Fetch f(u"http://aktualizacje.invalid/pliki/x"_s);
    ASSERT_TRUE(f.Run());
    EXPECT_EQ(f.reader.StatusCode, 200);
    EXPECT_EQ(f.reader.Stream, "przez proxy");
    // One request in all: the credentials went with the first one, without the proxy having to ask
    // for them with a 407.
    ASSERT_EQ(proxy.Heads.size(), 1);
    // Basic authorisation is the base64 form of user:password, here jan:tajne, so the password was
    // read back from the store as well.
    EXPECT_TRUE(proxy.Heads[0].contains(u"Proxy-Authorization: Basic "_s + QString::fromLatin1(QByteArray("jan:tajne").toBase64())));
}

// The name is fixed and only a known ending is taken from the address. The query is cut off and
// the ending put in small letters, so Zefo.DEB?x=1 gives .deb, and .tar.gz is kept whole. Path
// tricks, an unknown ending and an address without a file name all give .bin.
TEST(InstallerName, OursWhateverTheServerCallsIt)
{
    const struct {
        QString Url, Name;
    } cases[] = {
        {u"http://a/pliki/setup.tar.gz"_s, u"zefo2007-aktualizacja.tar.gz"_s},
        {u"http://a/pliki/Zefo.DEB?x=1"_s, u"zefo2007-aktualizacja.deb"_s},
        {u"http://a/pliki/..%2F..%2Fbashrc"_s, u"zefo2007-aktualizacja.bin"_s},
        {u"http://a/pliki/../../.bashrc"_s, u"zefo2007-aktualizacja.bin"_s},
        {u"http://a/pliki/"_s, u"zefo2007-aktualizacja.bin"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstallerFileName(c.Url), c.Name) << c.Url.toStdString();
}

using ProxyTest = Sandbox;

// A row starts from settings that would be accepted and spoils one field, so the message can have
// only one cause.
TEST_F(ProxyTest, RefusalsNameTheFirstFault)
{
    auto http = [] {
        TProxyData d;
        d.HTTPType = 1;
        d.HTTPHost = u"proxy"_s;
        d.HTTPPort = 3128;
        return d;
    };
    auto socks = [] {
        TProxyData d;
        d.SocksType = 3;
        d.SocksHost = u"socks"_s;
        d.SocksPort = 1080;
        return d;
    };
    // Base is a copy made for the row, and Change spoils a further copy in the loop, so rows do
    // not affect one another.
    struct Case {
        std::function<void(TProxyData&)> Change;
        TProxyData Base;
        QString Message;
    };
    // Port 65531 would still fit into 16 bits, so its refusal comes from a limit and not from
    // overflow. The rows with HTTPAuthMethod and SocksAuthorization ask for authorisation while
    // the user name is empty.
    const Case cases[] = {
        {[](TProxyData& d) { d.HTTPHost.clear(); }, http(), u"Nie został podany adres serwera proxy HTTP !"_s},
        {[](TProxyData& d) { d.HTTPPort = 65531; }, http(), u"Nieprawidłowy numer portu serwera proxy HTTP !"_s},
        {[](TProxyData& d) { d.HTTPAuthMethod = 2; }, http(),
         u"Nie została podana nazwa użytkownika dla serwera proxy HTTP !"_s},
        {[](TProxyData& d) { d.SocksHost.clear(); }, socks(), u"Nie został podany adres serwera SOCKS !"_s},
        {[](TProxyData& d) { d.SocksPort = 0; }, socks(), u"Nieprawidłowy numer portu serwera SOCKS !"_s},
        {[](TProxyData& d) { d.SocksAuthorization = true; }, socks(),
         u"Nie została podana nazwa użytkownika dla serwera SOCKS !"_s},
    };
    for (const Case& c : cases) {
        TProxyData d = c.Base;
        c.Change(d);
        try {
            // Must throw; going on to the next line is the failure, reported with the message that
            // was expected.
            SaveProxySettings(d);
            ADD_FAILURE() << c.Message.toStdString();
        } catch (const EQORError& e) {
            EXPECT_EQ(e.text(), c.Message);
        }
    }
    // After all the refusals not even the key exists: the settings are checked before the first
    // value is written.
    EXPECT_FALSE(SettingsStore(SettingsStore::Scope::User).keyExists(ProxySettingsKey()));
}

TEST_F(ProxyTest, PasswordsGoToTheSecretStoreNeverIntoTheSettings)
{
    TProxyData d;
    d.HTTPType = 1;
    d.HTTPHost = u"proxy"_s;
    d.HTTPPort = 3128;
    d.HTTPAuthMethod = 1;
    d.HTTPUsername = u"jan"_s;
    // 256 letters of two bytes each, 512 bytes in UTF-8, to show that a long password outside
    // ASCII comes back whole.
    d.HTTPPassword = QString(256, u'ż');
    d.SocksType = 2;
    d.SocksHost = u"socks"_s;
    d.SocksPort = 1080;
    d.SocksAuthorization = true;
    d.SocksUsername = u"ola"_s;
    // Quotes and an equals sign have a meaning of their own in a key=value file, so this password
    // would show a mistake in quoting.
    d.SocksPassword = u"hasło=\"1\""_s;
    SaveProxySettings(d);
    // Empties the copy in memory, so that the values compared below can only come from what was
    // stored.
    ProxyData() = TProxyData{};
    LoadProxySettings();
    const TProxyData& r = ProxyData();
    EXPECT_EQ(r.HTTPPassword, d.HTTPPassword);
    EXPECT_EQ(r.SocksPassword, d.SocksPassword);
    EXPECT_EQ(r.HTTPAuthMethod, 1);
    EXPECT_EQ(r.SocksType, 2);
    EXPECT_EQ(r.SocksPort, 1080);
    EXPECT_TRUE(r.SocksAuthorization);

    // The file is read directly below, so the values have to be on disk first.
    SettingsStore(SettingsStore::Scope::User).flush();
    QFile settings(SettingsStore(SettingsStore::Scope::User).filePath());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray stored = settings.readAll();
    // Shows that the right file was read and holds these settings; on an empty file the check for
    // missing passwords would pass without proving a thing.
    EXPECT_TRUE(stored.contains("HTTPUsername=jan"));
    EXPECT_FALSE(stored.contains("hasło") || stored.contains(QString(256, u'ż').toUtf8()));
    // Without a desktop store the file is the user's alone.
    EXPECT_TRUE(SecretStore::StoredInClear());
    // Takes away the read and write bits of the owner and the current user; nothing may be left,
    // neither group or other access nor a right to execute.
    EXPECT_EQ(QFile(SecretStore::FallbackFile()).permissions() & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::Permissions());
}

TEST_F(ProxyTest, DefaultsAndTheSystemsProxy)
{
    // A full address gives both parts: host cache.example and port 3128.
    qputenv("http_proxy", "http://cache.example:3128/");
    LoadProxySettings();
    EXPECT_EQ(ProxyData().HTTPType, 1);
    EXPECT_EQ(ProxyData().HTTPHost, u"cache.example"_s);
    EXPECT_EQ(ProxyData().HTTPPort, 3128);
    // Without a scheme the value is not used. The load also replaces the earlier result: the host
    // is empty again and the port is back at 8080.
    qputenv("http_proxy", "cache.example");
    LoadProxySettings();
    EXPECT_TRUE(ProxyData().HTTPHost.isEmpty());
    EXPECT_EQ(ProxyData().HTTPPort, 8080);
    qunsetenv("http_proxy");

    // Our own key wins; a missing method takes the older flag.
    SettingsStore store(SettingsStore::Scope::User);
    // The type is stored as a word, and "standard" is read as 1. No HTTPAuthMethod is written, so
    // HTTPAuth = 1 gives method 1, and the ports not written come out as 8080 and 1080.
    store.writeValue(ProxySettingsKey(), u"HTTPType"_s, u"standard"_s);
    store.writeValue(ProxySettingsKey(), u"HTTPAuth"_s, u"1"_s);
    LoadProxySettings();
    EXPECT_EQ(ProxyData().HTTPType, 1);
    EXPECT_EQ(ProxyData().HTTPAuthMethod, 1);
    EXPECT_EQ(ProxyData().HTTPPort, 8080);
    EXPECT_EQ(ProxyData().SocksPort, 1080);
}

TEST_F(ProxyTest, PageTakesAndStoresTheSettings)
{
    TProxySettingsPage page;
    page.Load();
    // No desktop store here: the page says passwords are kept unencrypted.
    EXPECT_FALSE(page.ClearTextNote()->isHidden());
    // The fields are found by object name; findChild gives null for a name that is gone, and the
    // test would then fail on using it.
    auto* type = page.findChild<QComboBox*>(u"CbxHTTPProxyType"_s);
    auto* port = page.findChild<QLineEdit*>(u"EdtHTTPProxyPort"_s);
    auto* server = page.findChild<QLineEdit*>(u"EdtHTTPProxyServer"_s);
    // isHidden and not isVisible, because the page itself is not shown and isVisible would be
    // false for every field on it.
    EXPECT_TRUE(server->isHidden());
    // Without a proxy a large port is kept cut to 16 bits; with one it is refused.
    port->setText(u"65537"_s);
    EXPECT_TRUE(page.Apply());
    LoadProxySettings();
    // 65537 - 65536 = 1: the low 16 bits are what is left.
    EXPECT_EQ(ProxyData().HTTPPort, 1);
    // Index 1 becomes HTTPType 1, as checked at the end, and choosing it brings the server field
    // into view.
    type->setCurrentIndex(1);
    EXPECT_FALSE(server->isHidden());
    server->setText(u"proxy"_s);
    // Neither above the limit nor wrapped round into a small port.
    for (const QString& refused : {u"65531"_s, u"65537"_s}) {
        port->setText(refused);
        EXPECT_FALSE(page.Apply()) << refused.toStdString();
        ASSERT_FALSE(answers->asked().empty());
        // asked() keeps the earlier questions too, so the newest one is at the back.
        EXPECT_EQ(answers->asked().back().question.text, u"Nieprawidłowy numer portu serwera proxy HTTP !"_s);
    }
    port->setText(u"3128"_s);
    EXPECT_TRUE(page.Apply());
    // Reads the store again, so the checks below are on what was saved and not on what the page
    // shows.
    LoadProxySettings();
    EXPECT_EQ(ProxyData().HTTPType, 1);
    EXPECT_EQ(ProxyData().HTTPHost, u"proxy"_s);
    EXPECT_EQ(ProxyData().HTTPPort, 3128);
}

// The proxy is a section of the options dialog's "Internet" page; a refused entry keeps
// the dialog open, an accepted one is stored.
TEST_F(ProxyTest, OptionsDialogCarriesTheSectionAndKeepsARefusedEntryOpen)
{
    // The registered pages are shared by the process: cleared here so that the dialog has only
    // these two parts, and at the end so that later tests do not get them.
    ClearParamsPages();
    RegisterInternetParamsPage();
    RegisterProxyParamsSection();
    // Still used after OK has closed it, so the test keeps the pointer and deletes the dialog
    // itself.
    auto* d = new TForm_ApliParams;
    d->show();
    auto* section = d->findChild<TFrame_ProxyParams*>();
    auto* internet = d->findChild<TFrame_InternetParams*>();
    ASSERT_NE(section, nullptr);
    ASSERT_NE(internet, nullptr);
    // The section has to sit inside the "Internet" page, not beside it as a page of its own.
    EXPECT_TRUE(internet->isAncestorOf(section));
    section->findChild<QComboBox*>(u"CbxHTTPProxyType"_s)->setCurrentIndex(1);
    section->findChild<QLineEdit*>(u"EdtHTTPProxyServer"_s)->setText(u"proxy"_s);
    auto* port = section->findChild<QLineEdit*>(u"EdtHTTPProxyPort"_s);
    // Does not fit into 16 bits: cut down it would be 70000 - 65536 = 4464, a port that looks
    // right, so the check has to see the number as typed.
    port->setText(u"70000"_s);
    QTest::mouseClick(d->b_OK, Qt::LeftButton);
    EXPECT_TRUE(d->isVisible());
    ASSERT_FALSE(answers->asked().empty());
    EXPECT_EQ(answers->asked().back().question.text, u"Nieprawidłowy numer portu serwera proxy HTTP !"_s);
    port->setText(u"3128"_s);
    QTest::mouseClick(d->b_OK, Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());
    // The dialog closing is not enough; loading again shows that OK also stored the entry.
    LoadProxySettings();
    EXPECT_EQ(ProxyData().HTTPHost, u"proxy"_s);
    EXPECT_EQ(ProxyData().HTTPPort, 3128);
    delete d;
    ClearParamsPages();
}

}
