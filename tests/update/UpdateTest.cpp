/*
 * Runs the online update from its first request to the started installer against an HTTP server in
 * the test process, and checks version comparison, information parsing, mirror choice and
 * signature checking directly. The update tests share a fixture that sets process-wide state, such
 * as the settings root, public key and time-outs, and puts it back afterwards. A test routes files
 * with their ".sig" companions, arms timers that click the expected windows, then starts the
 * check, which returns while still running. The test then spins the event loop until the progress
 * window is gone, and looks at files, questions, requests and the termination count.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <openssl/evp.h>

#include "foundation/UApliParams.h"
#include "platform/Clock.h"
#include "platform/Questions.h"
#include "platform/SecretStore.h"
#include "platform/SettingsStore.h"
#include "formengine/UFormUtils.h"
#include "pitwindow/PITWindow_Form.h"
#include "update/UAppActual.h"
#include "update/UInetFileReader.h"
#include "update/UQORActualManager.h"
#include "update/USignature.h"

#include "LocalHttpServer.h"

using namespace Qt::StringLiterals;

namespace {

// A signing key made for the test run; the program only ever holds public keys.
struct TestKey {
    EVP_PKEY* Key = nullptr;
    TestKey()
    {
        // Key has to be null when EVP_PKEY_keygen runs: that makes OpenSSL allocate the key
        // itself, and the struct then owns it until the destructor frees it.
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(ctx);
        EVP_PKEY_keygen(ctx, &Key);
        EVP_PKEY_CTX_free(ctx);
    }
    ~TestKey() { EVP_PKEY_free(Key); }
    QByteArray Public() const
    {
        QByteArray out(32, '\0');
        // On input n is the room in the buffer, on return the length written. An Ed25519 public
        // key is 32 raw bytes, so the array is filled exactly.
        size_t n = 32;
        EVP_PKEY_get_raw_public_key(Key, reinterpret_cast<unsigned char*>(out.data()), &n);
        return out;
    }
    // Gives the detached 64-byte Ed25519 signature of Data. Ed25519 does its own hashing, which is
    // why no digest is named at initialisation, and OpenSSL takes the message in one
    // EVP_DigestSign call rather than in pieces.
    QByteArray Sign(const QByteArray& Data) const
    {
        QByteArray sig(64, '\0');
        size_t n = 64;
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, Key);
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &n,
                       reinterpret_cast<const unsigned char*>(Data.constData()), size_t(Data.size()));
        EVP_MD_CTX_free(ctx);
        return sig;
    }
};

// Builds an information file with a single mirror of weight 1. Size is fixed at 300000 and has to
// equal the length of the fixture's installer, and Address has to end in the FileName given here;
// a change to one needs the same change in the other.
QByteArray InfoFile(const QString& Build, const QString& Address)
{
    return (u"[param]\r\nOpis=Zefo 2007\r\nFileName=zefo-setup.tar.gz\r\nSize=300000\r\nBuild="_s + Build
            + u"\r\n[URLs]\r\n"_s + Address + u"=1\r\n[NEWS]\r\n<p>Nowości</p>\r\n[NEWS_TEST]\r\n"_s)
        .toLatin1();
}

// Clicks a button of the first visible top-level window named Window once it shows; the
// watch goes once it has clicked.
QPointer<QTimer> ClickWhenShown(const QString& Window, const QString& Button, std::function<void(QWidget*)> Before = {})
{
    // The timer has no parent: it deletes itself after its click, or the caller deletes it through
    // the returned QPointer. That pointer turns null once the timer is gone, so deleting its
    // data() is right whether or not the window ever showed.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, Window, Button, Before] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // A window of the right name that is still hidden, or has no such button yet, is
            // passed over and looked for again 20 ms later.
            if (w->objectName() != Window || !w->isVisible())
                continue;
            if (auto* b = w->findChild<QPushButton*>(Button)) {
                // Stopped before Before and the click, since either may run the event loop again
                // and a live timer would then click a second time. deleteLater rather than delete
                // keeps this lambda and what it captured alive until the call is over.
                timer->stop();
                timer->deleteLater();
                if (Before)
                    Before(w);
                b->click();
                // One click per watch; w is not touched after it, because the click may have
                // closed the window.
                return;
            }
        }
    });
    timer->start();
    return timer;
}

// Holds what one update test needs and keeps the global update state at test values while it runs.
// The members' order matters: scope is made from answers, so it comes after it and is destroyed
// before it.
struct UpdateTest : ::testing::Test {
    QTemporaryDir root;
    TestKey key;
    LocalHttpServer server;
    std::shared_ptr<Questions::ScriptedAnswerer> answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope{answers};
    QWidget window;
    // The genuine package. ServeNewerRelease signs these bytes whatever body it serves, so a test
    // that wants another genuine package replaces this member, and one that wants a forged package
    // passes a different body.
    QByteArray installer;
    int terminated = 0;

    void SetUp() override
    {
        // Set before FreeApliParams here, and reset after it in TearDown, so both times
        // FreeApliParams runs with the settings root inside the temporary folder.
        SettingsStore::setRootFolder(root.filePath(u"reg"_s));
        FreeApliParams();
        SetDocumentsDir(root.filePath(u"dokumenty"_s));
        SetUpdateTerminate([this] { ++terminated; });
        SecretStore::SetDesktopStoreEnabled(false);
        SetUpdatePublicKey(key.Public());
        SetUpdateOwnVersion(u"1.1.0.0"_s, QDateTime(QDate(2008, 1, 10), QTime(12, 0)));
        TInetFileReader::SetTimeouts(5, 30);
        // A question no test has scripted an answer for gets Cancel, so a finished download starts
        // no installer unless the test enqueues Ok.
        answers->setFallback(Questions::Button::Cancel);
        installer.resize(300000);
        // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, while
        // byte 256 is (1792 + 1) & 0xFF = 1. A block written at the wrong offset thus shows up
        // when the file is compared.
        for (int i = 0; i < installer.size(); ++i)
            installer[i] = char((i * 7 + i / 251) & 0xFF);
        window.show();
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test while its check is still running. The check is stopped and
        // its progress window waited for before the globals go back, so that it does not go on
        // under the next test's settings.
        StopProgramUpdate();
        static_cast<void>(QTest::qWaitFor([] { return ProgressWindow() == nullptr; }, 10000));
        SetUpdatePublicKey({});
        // The callback set in SetUp holds this fixture's address, so it has to go before the
        // fixture does.
        SetUpdateTerminate({});
        SetUpdateCloseQuery({});
        SetDocumentsDir({});
        SetUpdateOwnVersion({}, {});
        TInetFileReader::SetTimeouts(30, 60);
        Clock::setFixed({});
        FreeApliParams();
        SettingsStore::setRootFolder({});
    }
    // Routes Body at Path and the signature of Signed at Path with ".sig" added. The two are
    // separate so that a test can serve bytes that differ from the signed ones; for a genuine file
    // they match, except that a package is signed with its version prefix in front. StallAfter
    // touches the body only.
    void Serve(const QString& Path, const QByteArray& Body, const QByteArray& Signed, qint64 StallAfter = -1)
    {
        server.Route(Path, LocalRoute{200, Body, StallAfter});
        server.Route(Path + u".sig"_s, LocalRoute{200, key.Sign(Signed)});
    }
    void ServeNewerRelease(const QByteArray& Body, qint64 StallAfter = -1)
    {
        const QByteArray info = InfoFile(u"9.0.0.0"_s, server.Url(u"/pliki/zefo-setup.tar.gz"_s));
        Serve(u"/pliki/zefo2007ng.infoact"_s, info, info);
        Serve(u"/pliki/zefo-setup.tar.gz"_s, Body, InstallerSignedPrefix(u"9.0.0.0"_s) + installer, StallAfter);
    }
    // Runs a manual check that the user answers with "Pobierz"; the text of the error window
    // when one shows.
    QString DownloadAndCloseTheError(bool* After = nullptr, bool* PlainHttpNoted = nullptr)
    {
        // Both watches are armed before the check starts. The second writes into the local
        // variable shown, so neither may outlive this call; a leftover one could also click a
        // window of the next case.
        const QPointer<QTimer> offer = ClickWhenShown(u"Form_NewVersion"_s, u"b_OK"_s);
        QString shown;
        const QPointer<QTimer> error = ClickWhenShown(u"form_AppActualError"_s, u"CancelBtn"_s, [&](QWidget* W) {
            shown = W->findChild<QLabel*>(u"l_info"_s)->text();
        });
        // The pointers are copied into the callback, which runs later from the event loop. The
        // progress window still exists at that moment, which is why the plain http note is read
        // here and not after the wait.
        const bool started = UpdateProgramNow(&window, server.Url(u"/pliki/zefo2007ng.infoact"_s), [=] {
            if (After)
                *After = true;
            if (PlainHttpNoted)
                *PlainHttpNoted = !ProgressWindow()->PlainHttpNote()->isHidden();
        });
        EXPECT_TRUE(started);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Ended(); }, 20000));
        // Null when the watch has already clicked and gone, and deleting null does nothing.
        delete offer.data();
        delete error.data();
        return shown;
    }
    QString UpdateFolder() const { return root.filePath(u"dokumenty/Aktualizacje"_s); }
    // Goes by whether the progress window exists, not by whether it can be seen: the check at
    // start keeps one that is hidden.
    bool Ended() const { return ProgressWindow() == nullptr; }
};

// The expected numbers are the sign of the comparison, with -2 for a text that cannot be read,
// such as one without "V_" or with a part that is no number. Missing parts count as 0, a fifth
// part is ignored, and parts compare as numbers, so 1.10 is above 1.9.9.9.
TEST(VersionTexts, ReadAndCompared)
{
    struct Case {
        QString A, B;
        int Expected;
    } cases[] = {
        {u"V_2"_s, u"V_2.0.0.0"_s, 0},     {u"V_1.2.3.4"_s, u"V_1.2.3.5"_s, -1}, {u"V_1.2.3.4"_s, u"V_1.2.3.4"_s, 0},
        {u"V_1.10"_s, u"V_1.9.9.9"_s, 1},  {u"V_1.2.x"_s, u"V_1"_s, -2},         {u"1.2.3.4"_s, u"V_1"_s, -2},
        {u"V_1.2.3.4.9"_s, u"V_1.2.3.4"_s, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareVersionTexts(c.A, c.B), c.Expected) << c.A.toStdString() << " " << c.B.toStdString();
    TQORActualManager m;
    m.OwnVersion = u"1.2.3.4"_s;
    m.OwnFileDate = QDateTime(QDate(2008, 1, 1), QTime(0, 0));
    // With equal versions the file date decides: February 2008 is later than the program's January
    // 2008 and gives 1. An earlier date gives 0, the same as nothing newer, and not -1.
    EXPECT_EQ(m.CompareWithOwnVersion(u"1.2.3.4"_s, QDateTime(QDate(2008, 2, 1), QTime(0, 0))), 1);
    EXPECT_EQ(m.CompareWithOwnVersion(u"1.2.3.4"_s, QDateTime(QDate(2007, 2, 1), QTime(0, 0))), 0);
}

// Section and key names are matched without regard to case. Build under [param_test] goes to
// BuildTest and leaves Build alone, address lines keep their weight unsplit, and News keeps its
// inner blank line but takes nothing from [NEWS_TEST].
TEST(UpdateInformation, ValuesNewsAndAddresses)
{
    TQORActualManager m;
    m.ParseUpdateInfo("[PARAM]\r\nopis=Zefo\r\nFILENAME=setup.tar.gz\r\nSize=2048\r\nBuild=1.2.3.4\r\n"
                      "BuildDate=15-02-2008 10:30\r\n[param_test]\r\nBuild=1.2.4.0\r\n[URLs]\r\n"
                      "http://a/setup.tar.gz=3\r\nhttp://b/setup.tar.gz\r\n[news]\r\n<b>Nowe</b>\r\n\r\nlinia\r\n"
                      "[NEWS_TEST]\r\ntylko testy\r\n");
    EXPECT_EQ(m.Opis, u"Zefo"_s);
    EXPECT_EQ(m.FileName, u"setup.tar.gz"_s);
    EXPECT_EQ(m.Size, 2048);
    EXPECT_EQ(m.Build, u"1.2.3.4"_s);
    EXPECT_EQ(m.BuildDate, QDateTime(QDate(2008, 2, 15), QTime(10, 30)));
    EXPECT_EQ(m.BuildTest, u"1.2.4.0"_s);
    EXPECT_EQ(m.URLs, (QStringList{u"http://a/setup.tar.gz=3"_s, u"http://b/setup.tar.gz"_s}));
    EXPECT_EQ(m.News, (QStringList{u"<b>Nowe</b>"_s, QString(), u"linia"_s}));
    m.ParseUpdateInfo("[param]\r\nOpis=x\r\n");
    EXPECT_EQ(m.Build, u"0.0.0.0"_s);
    EXPECT_TRUE(m.News.isEmpty());
}

// A lone address is taken even with weight 0, as there is nothing to choose between; two addresses
// of weight 0 give an empty result.
TEST(DownloadAddresses, WeightsDecide)
{
    TListaAdresow one;
    one.Add(u"http://a/x"_s, u"0"_s);
    EXPECT_EQ(one.ChooseAddress(), u"http://a/x"_s);
    TListaAdresow two;
    two.Add(u"http://a/x"_s, u"0"_s);
    two.Add(u"http://b/x"_s, u"0"_s);
    EXPECT_TRUE(two.ChooseAddress().isEmpty());
    TListaAdresow weighted;
    weighted.Add(u"http://a/x"_s, u"3"_s);
    weighted.Add(u"http://b/x"_s, u"1"_s);
    int first = 0;
    for (int i = 0; i < 4000; ++i)
        first += weighted.ChooseAddress() == u"http://a/x"_s;
    // Weights 3 and 1 make 3000 of 4000 draws likely for the first address. The standard deviation
    // is about 27, so limits 200 away are some seven deviations off and chance alone will hardly
    // fail the test.
    EXPECT_GT(first, 2800);
    EXPECT_LT(first, 3200);
}

// An address may hold "=" in its query, so not every "=" starts a weight: "f=x.tar.gz" stays
// whole, while "k=v=2" gives up just the last part as weight 2. A weight that is no number is
// still split off and handed on as text.
TEST(DownloadAddresses, LinesSplitAndHttpsPreferred)
{
    const struct {
        QString Line, Address, Weight;
    } splits[] = {
        {u"http://a/x.tar.gz=3"_s, u"http://a/x.tar.gz"_s, u"3"_s},
        {u"http://a/x.tar.gz"_s, u"http://a/x.tar.gz"_s, QString()},
        {u"http://a/x.tar.gz=abc"_s, u"http://a/x.tar.gz"_s, u"abc"_s},
        {u"https://m/get?f=x.tar.gz"_s, u"https://m/get?f=x.tar.gz"_s, QString()},
        {u"https://m/get?f=x.tar.gz&k=v=2"_s, u"https://m/get?f=x.tar.gz&k=v"_s, u"2"_s},
    };
    for (const auto& c : splits) {
        QString address, weight;
        SplitAddressLine(c.Line, address, weight);
        EXPECT_EQ(address, c.Address) << c.Line.toStdString();
        EXPECT_EQ(weight, c.Weight) << c.Line.toStdString();
    }
    // Each set has one address that can be drawn, or none.
    const struct {
        QStringList Lines;
        QString Chosen;
    } sets[] = {
        {{u"http://a/x.tar.gz=0"_s, u"http://b/x.tar.gz"_s}, u"http://b/x.tar.gz"_s},
        {{u"http://a/x.tar.gz=5"_s, u"https://m/get?f=x.tar.gz"_s}, u"https://m/get?f=x.tar.gz"_s},
        {{u"https://m/get?f=x.tar.gz&k=v=2"_s, u"http://a/inny.tar.gz=9"_s}, u"https://m/get?f=x.tar.gz&k=v"_s},
        {{u"http://a/x.tar.gz=0"_s, u"http://b/x.tar.gz=0"_s}, QString()},
        {{u"http://a/x.tar.gz=abc"_s, u"http://b/x.tar.gz=1"_s}, u"http://b/x.tar.gz"_s},
    };
    // The draw is random, so each set is tried 20 times. An address without a weight can be drawn,
    // one with 0 or "abc" is not when another can be, and https wins over http even against a
    // weight of 5. The name is passed in capitals to show that its case does not matter.
    for (const auto& c : sets)
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(DownloadAddresses(c.Lines, u"X.TAR.GZ"_s).ChooseAddress(), c.Chosen)
                << c.Lines.join(u' ').toStdString();
}

// The signature is accepted as raw bytes or as base64 text. One changed letter in the data fails
// it, and so does the key in force outside the fixture, since the signing key was made just now.
TEST(Signature, OnlyTheSignedBytesPass)
{
    TestKey key;
    const QByteArray data("zefo");
    const QByteArray sig = key.Sign(data);
    EXPECT_TRUE(VerifyDetachedSignature(data, sig, key.Public()));
    EXPECT_TRUE(VerifyDetachedSignature(data, sig.toBase64(), key.Public()));
    EXPECT_FALSE(VerifyDetachedSignature("zefO", sig, key.Public()));
    EXPECT_FALSE(VerifyDetachedSignature(data, sig, UpdatePublicKey()));
}

TEST_F(UpdateTest, NewerVersionIsOfferedAndDownloadedWithProgress)
{
    ServeNewerRelease(installer);
    int barMax = 0, barValue = 0;
    QString target;
    // The bar is hooked up while the offer is open: the progress window exists by then and the
    // download has not begun, so no step is missed. bar is captured by value because it is local
    // to this outer lambda, which has returned when the signal comes.
    ClickWhenShown(u"Form_NewVersion"_s, u"b_OK"_s, [&](QWidget* Offer) {
        EXPECT_TRUE(Offer->findChild<QLabel*>(u"l_Info"_s)->text().contains(u"(9.0.0.0)"_s));
        QProgressBar* bar = ProgressWindow()->ProgressBar();
        QObject::connect(bar, &QProgressBar::valueChanged, bar, [&, bar](int v) {
            barValue = v;
            barMax = bar->maximum();
        });
    });
    bool after = false;
    ASSERT_TRUE(UpdateProgramNow(&window, server.Url(u"/pliki/zefo2007ng.infoact"_s), [&] {
        after = true;
        // Read inside the callback, because the manager is reached through the progress window and
        // that is gone once the check has ended.
        target = ProgressWindow()->Manager()->Installer().TargetFile();
    }));
    // The call has returned but the check goes on; a check the user asked for keeps the window
    // disabled until it ends.
    EXPECT_FALSE(window.isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ended(); }, 20000));
    EXPECT_TRUE(after);
    EXPECT_TRUE(window.isEnabled());
    EXPECT_EQ(barMax, installer.size());
    EXPECT_EQ(barValue, installer.size());
    // Kept under our own name in the user's documents, whatever the server called it.
    EXPECT_EQ(target, UpdateFolder() + u"/zefo2007-aktualizacja.tar.gz"_s);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), installer);
    // Neither the group nor others may read the package; the mask leaves the owner's rights out of
    // the comparison.
    EXPECT_EQ(f.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    // Told the program closes for the installer; Cancel keeps the file and the program.
    ASSERT_FALSE(answers->asked().empty());
    EXPECT_EQ(answers->asked().back().question.text,
              u"Aktualizacja została pobrana. Aplikacja zostanie zamknięta i uruchomiony instalator."_s);
    EXPECT_EQ(terminated, 0);
    EXPECT_TRUE(server.Requested.contains(u"/pliki/zefo-setup.tar.gz.sig"_s));
}

TEST_F(UpdateTest, TamperedDownloadIsRefusedWithAMessageAndDeleted)
{
    QByteArray tampered = installer;
    // One bit is flipped and the length stays 300000, so the size check passes and the signature
    // alone can refuse the file.
    tampered[1000] = char(tampered[1000] ^ 1);
    ServeNewerRelease(tampered);
    ClickWhenShown(u"Form_NewVersion"_s, u"b_OK"_s);
    QString shown;
    ClickWhenShown(u"form_AppActualError"_s, u"CancelBtn"_s,
                   [&](QWidget* W) { shown = W->findChild<QLabel*>(u"l_info"_s)->text(); });
    bool after = false;
    ASSERT_TRUE(UpdateProgramNow(&window, server.Url(u"/pliki/zefo2007ng.infoact"_s), [&] { after = true; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ended(); }, 20000));
    EXPECT_FALSE(after);
    EXPECT_TRUE(shown.contains(u"nie ma prawidłowego podpisu cyfrowego"_s)) << shown.toStdString();
    EXPECT_TRUE(QDir(UpdateFolder()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(window.isEnabled());
}

// A package made as a program: a shell script that leaves a marker where it runs, padded
// to the size the information file gives.
QByteArray FakeInstaller(const QString& Marker)
{
    // The script ends with "exit 0" and an open "#", so the padding is one long comment the shell
    // never runs. The marker's path stands in single quotes to keep spaces in it together.
    QByteArray script = "#!/bin/sh\nprintf uruchomiony > '" + QFile::encodeName(Marker) + "'\nexit 0\n#";
    // One byte is left for the closing newline: a script of 100 bytes gets 299899 of padding and
    // then the newline, 300000 in all.
    script.append(300000 - script.size() - 1, 'x');
    script.append('\n');
    return script;
}

// OK on the closing question starts the verified package from its folder and ends the
// program; a tampered package is refused and nothing runs.
TEST_F(UpdateTest, VerifiedPackageIsKeptAndItsInstallerStarted)
{
    const QString marker = root.filePath(u"uruchomiono"_s);
    installer = FakeInstaller(marker);
    QByteArray tampered = installer;
    // The changed byte lies in the padding comment, so this package would run just as well as the
    // genuine one. A missing marker therefore shows that it was refused, not that it was broken.
    tampered[299990] = 'y';
    const struct {
        QByteArray Body;
        bool Started;
    } cases[] = {{tampered, false}, {installer, true}};
    // The tampered package has to come first: the marker, the kept file and the count in
    // terminated all remain after a successful start, and the refused case expects none of them.
    for (const auto& c : cases) {
        ServeNewerRelease(c.Body);
        if (c.Started)
            answers->enqueue(Questions::Button::Ok);
        bool after = false;
        const QString shown = DownloadAndCloseTheError(&after);
        EXPECT_EQ(after, c.Started);
        EXPECT_EQ(shown.contains(u"nie ma prawidłowego podpisu cyfrowego"_s), !c.Started) << shown.toStdString();
        const QString kept = UpdateFolder() + u"/zefo2007-aktualizacja.tar.gz"_s;
        EXPECT_EQ(QFileInfo(kept).isFile(), c.Started);
        if (c.Started) {
            // The installer runs as a process of its own, so its marker is waited for. The shell
            // creates the file empty before printf fills it, hence the test for size and not for
            // existence.
            EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(marker).size() > 0; }, 10000));
            QFile f(kept);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), installer);
        }
        EXPECT_EQ(QFileInfo::exists(marker), c.Started);
        EXPECT_EQ(terminated, c.Started ? 1 : 0);
    }
}

// The program must be free to close before a check starts: a refusal starts nothing.
TEST_F(UpdateTest, NoCheckWhileAWindowRefusesToClose)
{
    ServeNewerRelease(installer);
    SetUpdateCloseQuery([] { return false; });
    EXPECT_FALSE(UpdateProgramNow(&window, server.Url(u"/pliki/zefo2007ng.infoact"_s), {}));
    EXPECT_TRUE(Ended());
    EXPECT_TRUE(window.isEnabled());
    EXPECT_TRUE(server.Requested.isEmpty());
}

// Only the key built into the program decides what runs: a key in the settings, as the
// program once read one, is ignored, and what it signed is refused and never started.
TEST_F(UpdateTest, AKeyInTheSettingsDecidesNothing)
{
    // Takes the test key out of force, so that the settings are the one place left that holds it.
    SetUpdatePublicKey({});
    ApliParams()->SetParam(u"UpdatePublicKey"_s, QString::fromLatin1(key.Public().toBase64()));
    ApliParams()->Save(false);
    ServeNewerRelease(installer);
    // With Ok waiting, a package that got through would be started and counted in terminated, so
    // the zero below means something.
    answers->enqueue(Questions::Button::Ok);
    bool after = false;
    const QString shown = DownloadAndCloseTheError(&after);
    EXPECT_FALSE(after);
    EXPECT_TRUE(shown.contains(u"nie ma prawidłowego podpisu cyfrowego"_s)) << shown.toStdString();
    // The refusal already comes at the information file, whose signature is by the same key, so
    // the package is not even requested.
    EXPECT_FALSE(server.Requested.contains(u"/pliki/zefo-setup.tar.gz"_s));
    EXPECT_TRUE(QDir(UpdateFolder()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(terminated, 0);
}

// A mirror serving a genuine installer of another release under the new name, or a file
// of another size than the signed information gives, is refused and leaves nothing.
TEST_F(UpdateTest, OnlyTheReleaseTheInformationNamesIsAccepted)
{
    QByteArray older = installer;
    older[5] = char(older[5] ^ 0x55);
    const struct {
        QByteArray Body, Signed;
        QString Shown;
    } cases[] = {
        {older, older, u"nie ma prawidłowego podpisu cyfrowego"_s},   // signed once as itself
        {older, InstallerSignedPrefix(u"1.0.0.0"_s) + older, u"nie ma prawidłowego podpisu cyfrowego"_s},
        {installer + "x", InstallerSignedPrefix(u"9.0.0.0"_s) + installer + "x",
         u"nie ma wielkości podanej w informacji o aktualizacji (300000 bajtów)"_s},
        {installer.left(299999), InstallerSignedPrefix(u"9.0.0.0"_s) + installer.left(299999),
         u"nie ma wielkości podanej w informacji o aktualizacji (300000 bajtów)"_s},
    };
    for (const auto& c : cases) {
        ServeNewerRelease(installer);
        Serve(u"/pliki/zefo-setup.tar.gz"_s, c.Body, c.Signed);
        bool after = false;
        const QString shown = DownloadAndCloseTheError(&after);
        EXPECT_FALSE(after);
        EXPECT_TRUE(shown.contains(c.Shown)) << shown.toStdString();
        EXPECT_TRUE(QDir(UpdateFolder()).entryList(QDir::Files).isEmpty());
    }
}

// A signed information file that gives no size, or none that is a size, names no release
// that can be checked: it is refused like a wrong size, and nothing is fetched or kept.
TEST_F(UpdateTest, InformationWithoutASizeIsRefused)
{
    for (const QString& size : {QString(), u"Size=\r\n"_s, u"Size=0\r\n"_s, u"Size=duzo\r\n"_s, u"Size=-300000\r\n"_s}) {
        const QByteArray info = (u"[param]\r\nOpis=Zefo 2007\r\nFileName=zefo-setup.tar.gz\r\n"_s + size
                                 + u"Build=9.0.0.0\r\n[URLs]\r\n"_s + server.Url(u"/pliki/zefo-setup.tar.gz"_s)
                                 + u"=1\r\n"_s)
                                    .toLatin1();
        Serve(u"/pliki/zefo2007ng.infoact"_s, info, info);
        // The package and its signature are right, which leaves the size line as the one reason
        // for a refusal.
        Serve(u"/pliki/zefo-setup.tar.gz"_s, installer, InstallerSignedPrefix(u"9.0.0.0"_s) + installer);
        // The list of requests builds up over the cases, so it is emptied to make the check below
        // speak for this case alone.
        server.Requested.clear();
        bool after = false;
        const QString shown = DownloadAndCloseTheError(&after);
        EXPECT_FALSE(after) << size.toStdString();
        EXPECT_TRUE(shown.contains(u"nie podaje wielkości pliku \"zefo-setup.tar.gz\""_s)) << shown.toStdString();
        EXPECT_FALSE(server.Requested.contains(u"/pliki/zefo-setup.tar.gz"_s)) << size.toStdString();
        EXPECT_TRUE(QDir(UpdateFolder()).entryList(QDir::Files).isEmpty()) << size.toStdString();
    }
}

// Several mirrors: one without a weight, one whose address has a query; plain http is said.
TEST_F(UpdateTest, MirrorWithoutAWeightOrWithAQueryIsChosen)
{
    const QString query = u"/pobierz?plik=zefo-setup.tar.gz"_s;
    const struct {
        QString Lines;
        QString Path;
    } cases[] = {
        {server.Url(u"/pliki/zefo-setup.tar.gz"_s) + u"\r\n"_s + server.Url(u"/lustro/zefo-setup.tar.gz=0"_s),
         u"/pliki/zefo-setup.tar.gz"_s},
        {server.Url(query) + u"\r\n"_s + server.Url(u"/lustro/zefo-setup.tar.gz=0"_s), query},
        {server.Url(query) + u"&wersja=9=3\r\n"_s + server.Url(u"/lustro/zefo-setup.tar.gz=0"_s),
         query + u"&wersja=9"_s},
    };
    for (const auto& c : cases) {
        const QByteArray info = (u"[param]\r\nOpis=Zefo 2007\r\nFileName=zefo-setup.tar.gz\r\nSize=300000\r\n"
                                 u"Build=9.0.0.0\r\n[URLs]\r\n"_s
                                 + c.Lines + u"\r\n"_s)
                                    .toLatin1();
        Serve(u"/pliki/zefo2007ng.infoact"_s, info, info);
        // The signature is asked for at the whole address with ".sig" added, query included:
        // "/pobierz?plik=zefo-setup.tar.gz.sig". In the third case "=3" is the weight, and
        // "&wersja=9" stays in the path.
        Serve(c.Path, installer, InstallerSignedPrefix(u"9.0.0.0"_s) + installer);
        server.Requested.clear();
        bool after = false, plain = false;
        EXPECT_TRUE(DownloadAndCloseTheError(&after, &plain).isEmpty());
        EXPECT_TRUE(after) << c.Lines.toStdString();
        EXPECT_TRUE(plain);
        EXPECT_TRUE(server.Requested.contains(c.Path)) << server.Requested.join(u' ').toStdString();
        EXPECT_TRUE(answers->asked().back().question.text.startsWith(u"Aktualizacja została pobrana."_s));
        const QStringList kept = QDir(UpdateFolder()).entryList(QDir::Files);
        EXPECT_EQ(kept.size(), 1);
        // Each case downloads to the same name, so the file is removed to let the next count of 1
        // prove a new download.
        for (const QString& name : kept)
            QFile::remove(UpdateFolder() + u'/' + name);
    }
}

TEST_F(UpdateTest, ATargetThatCannotBeMadeIsReportedAndTheCheckEnds)
{
    ServeNewerRelease(installer);
    // A folder standing under the target's name keeps the file from being created. It is removed
    // again before the checks that follow the wait.
    ASSERT_TRUE(QDir().mkpath(UpdateFolder() + u"/zefo2007-aktualizacja.tar.gz"_s));
    ClickWhenShown(u"Form_NewVersion"_s, u"b_OK"_s);
    bool after = false;
    ASSERT_TRUE(UpdateProgramNow(&window, server.Url(u"/pliki/zefo2007ng.infoact"_s), [&] { after = true; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ended(); }, 20000));
    QDir(UpdateFolder() + u"/zefo2007-aktualizacja.tar.gz"_s).removeRecursively();
    // The callback runs here although nothing was downloaded, unlike after a refused signature.
    // The failure is told through a question, not in the error window.
    EXPECT_TRUE(after);
    EXPECT_TRUE(window.isEnabled());
    ASSERT_FALSE(answers->asked().empty());
    EXPECT_TRUE(answers->asked().back().question.text.startsWith(u"Nie mogę utworzyć pliku "_s));
    EXPECT_FALSE(server.Requested.contains(u"/pliki/zefo-setup.tar.gz"_s));
}

TEST_F(UpdateTest, UnsignedInformationFileOffersNothing)
{
    const QByteArray info = InfoFile(u"9.0.0.0"_s, server.Url(u"/pliki/zefo-setup.tar.gz"_s));
    server.Route(u"/pliki/zefo2007ng.infoact"_s, LocalRoute{200, info});
    // The signature is well formed and by the right key but covers other bytes, so it must fail on
    // the content.
    server.Route(u"/pliki/zefo2007ng.infoact.sig"_s, LocalRoute{200, key.Sign("something else")});
    QString shown;
    ClickWhenShown(u"form_AppActualError"_s, u"CancelBtn"_s,
                   [&](QWidget* W) { shown = W->findChild<QLabel*>(u"l_info"_s)->text(); });
    ASSERT_TRUE(UpdateProgramNow(&window, server.Url(u"/pliki/zefo2007ng.infoact"_s), {}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ended(); }, 20000));
    EXPECT_TRUE(shown.contains(u"podpisu cyfrowego"_s));
    EXPECT_FALSE(server.Requested.contains(u"/pliki/zefo-setup.tar.gz"_s));
}

// A server that never answers ends at the stall time-out, one that drips its answer at the
// total time-out; a check the user asked for says so.
TEST_F(UpdateTest, TimeOutIsReportedAndTheWindowIsUsableAgain)
{
    const struct {
        LocalRoute Route;
        long Stall, Total;
    } cases[] = {
        {LocalRoute{.Status = 200, .Body = {}, .StallAfter = -1, .Announce = -1, .Silent = true}, 1, 60},
        {LocalRoute{.Status = 200, .Body = QByteArray(100, 'x'), .Drip = 1, .DripMs = 100}, 30, 1},
    };
    // Each case leaves one limit within reach. The silent server meets the stall limit of 1 s long
    // before the total of 60 s; the other sends a byte every 100 ms, 10 s for its 100 bytes, so it
    // never stalls for 30 s but passes the total of 1 s.
    for (const auto& c : cases) {
        TInetFileReader::SetTimeouts(2, c.Stall, c.Total);
        server.Route(u"/pliki/zefo2007ng.infoact"_s, c.Route);
        QString shown;
        const QPointer<QTimer> error = ClickWhenShown(u"form_AppActualError"_s, u"CancelBtn"_s,
                                                      [&](QWidget* W) { shown = W->findChild<QLabel*>(u"l_info"_s)->text(); });
        ASSERT_TRUE(UpdateProgramNow(&window, server.Url(u"/pliki/zefo2007ng.infoact"_s), {}));
        EXPECT_FALSE(window.isEnabled());
        ASSERT_TRUE(QTest::qWaitFor([&] { return Ended(); }, 20000));
        delete error.data();
        // Both time-outs give the same text, and the two spaces after "pobieraniu" are part of it.
        EXPECT_EQ(shown, u"W pobieraniu  aktualizacji wystąpił błąd: \"Serwer 127.0.0.1 nie odpowiada - przekroczono "
                         u"czas oczekiwania.\" !"_s)
            << shown.toStdString();
        EXPECT_TRUE(window.isEnabled());
    }
}

// The check at start runs beside the window: while a server holds it, the window takes
// input; it ends at its time-out without a word.
TEST_F(UpdateTest, TheCheckAtStartLeavesTheWindowInUse)
{
    TInetFileReader::SetTimeouts(2, 30, 1);
    server.Route(u"/pliki/zefo2007ng.infoact"_s,
                 LocalRoute{.Status = 200, .Body = QByteArray(100, 'x'), .Drip = 1, .DripMs = 100});
    // The stored answers are 0 for none yet, 1 for no and 2 for yes; with 2 the check starts
    // without asking.
    ApliParams()->SetParam(u"AutoUpdate"_s, 2);
    auto* edit = new QLineEdit(&window);
    edit->show();
    bool after = false;
    ASSERT_TRUE(AutoCheckForUpdate(&window, server.Url(u"/pliki/zefo2007ng.infoact"_s), [&] { after = true; }));
    // Once the request has arrived the check is surely under way, and the slow answer holds it for
    // the rest of its one second while the keys are typed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.Requested.isEmpty(); }, 20000));
    ASSERT_NE(ProgressWindow(), nullptr);
    QTest::keyClicks(edit, u"abc"_s);
    EXPECT_EQ(edit->text(), u"abc"_s);
    EXPECT_FALSE(ProgressWindow()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ended(); }, 20000));
    EXPECT_FALSE(after);
    EXPECT_TRUE(answers->asked().empty());
    EXPECT_TRUE(window.isEnabled());
}

// The information file is a few hundred bytes: a larger answer is refused, announced or
// not, even when it is signed.
TEST_F(UpdateTest, AnOversizedInformationFileIsRefused)
{
    QByteArray info = InfoFile(u"9.0.0.0"_s, server.Url(u"/pliki/zefo-setup.tar.gz"_s));
    // The filler alone is longer than the limit, and it is added before signing, so the signature
    // fits and the size is the one thing wrong.
    info += "; " + QByteArray(InfoFileMaxBytes, 'x') + "\r\n";
    // Without an announced length the reader can find out only by counting the bytes as they come,
    // so both ways are tried.
    for (const bool announced : {true, false}) {
        server.Route(u"/pliki/zefo2007ng.infoact"_s, LocalRoute{.Status = 200, .Body = info, .NoLength = !announced});
        server.Route(u"/pliki/zefo2007ng.infoact.sig"_s, LocalRoute{200, key.Sign(info)});
        bool after = false;
        const QString shown = DownloadAndCloseTheError(&after);
        EXPECT_FALSE(after);
        EXPECT_EQ(shown, u"W pobieraniu  aktualizacji wystąpił błąd: \"Plik jest większy niż dopuszczalne 64 kB, więc "
                         u"pobieranie przerwano.\" !"_s)
            << shown.toStdString();
        EXPECT_FALSE(server.Requested.contains(u"/pliki/zefo-setup.tar.gz"_s));
    }
}

// A genuine but older information file, replayed after a newer one, is refused as stale
// rather than taken for "nothing newer"; the newer release stays remembered.
TEST_F(UpdateTest, AnOlderInformationFileAfterANewerOneIsStale)
{
    const QByteArray newer = InfoFile(u"9.0.0.0"_s, server.Url(u"/pliki/zefo-setup.tar.gz"_s));
    Serve(u"/pliki/zefo2007ng.infoact"_s, newer, newer);
    ClickWhenShown(u"Form_NewVersion"_s, u"b_Cancel"_s);
    ASSERT_TRUE(UpdateProgramNow(&window, server.Url(u"/pliki/zefo2007ng.infoact"_s), {}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ended(); }, 20000));
    EXPECT_EQ(HighestAnnouncedBuild(), u"9.0.0.0"_s);
    for (const QString& build : {u"1.0.0.0"_s, u"2.0.0.0"_s}) {
        const QByteArray older = InfoFile(build, server.Url(u"/pliki/zefo-setup.tar.gz"_s));
        Serve(u"/pliki/zefo2007ng.infoact"_s, older, older);
        const size_t asked = answers->asked().size();
        bool after = false;
        const QString shown = DownloadAndCloseTheError(&after);
        EXPECT_FALSE(after);
        EXPECT_EQ(shown, u"W pobieraniu  aktualizacji wystąpił błąd: \"Informacja o aktualizacji podaje wersję %1, "
                         u"starszą niż podana wcześniej wersja 9.0.0.0, więc jest nieaktualna i została odrzucona. "
                         u"Spróbuj ponowić aktualizację za jakiś czas.\" !"_s.arg(build))
            << shown.toStdString();
        EXPECT_EQ(answers->asked().size(), asked);
        EXPECT_EQ(HighestAnnouncedBuild(), u"9.0.0.0"_s);
    }
    EXPECT_FALSE(server.Requested.contains(u"/pliki/zefo-setup.tar.gz"_s));
}

TEST_F(UpdateTest, CancelMidDownloadStopsAndLeavesNoFile)
{
    // The server stops after 100000 of the 300000 bytes, so the download cannot finish before the
    // button is pressed.
    ServeNewerRelease(installer, 100000);
    ClickWhenShown(u"Form_NewVersion"_s, u"b_OK"_s, [](QWidget*) {
        // "Przerwij" once part of the installer has arrived.
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, timer, [timer] {
            TForm_AppActualProgress* w = ProgressWindow();
            // Waits for the bar to move, so that the cancel falls into a download that has already
            // received something.
            if (!w || w->ProgressBar()->value() <= 0)
                return;
            timer->stop();
            timer->deleteLater();
            w->findChild<QPushButton*>(u"Button1"_s)->click();
        });
        timer->start();
    });
    ASSERT_TRUE(UpdateProgramNow(&window, server.Url(u"/pliki/zefo2007ng.infoact"_s), {}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ended(); }, 20000));
    ASSERT_FALSE(answers->asked().empty());
    EXPECT_EQ(answers->asked().back().question.text,
              u"Pobieranie aktualizacji zostało przerwane na życzenie użytkownika."_s);
    EXPECT_TRUE(QDir(UpdateFolder()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(window.isEnabled());
}

TEST_F(UpdateTest, RetryAfterAFailureStartsANewCheckAtOnce)
{
    QString shown;
    // Nothing is routed yet, so the first attempt finds no information file. The watch adds it
    // before clicking the retry button, and the second attempt meets it.
    ClickWhenShown(u"form_AppActualError"_s, u"OKBtn"_s, [&](QWidget* W) {
        shown = W->findChild<QLabel*>(u"l_info"_s)->text();
        // The information is there by the second attempt, with nothing newer.
        const QByteArray info = InfoFile(u"0.0.0.1"_s, server.Url(u"/pliki/zefo-setup.tar.gz"_s));
        Serve(u"/pliki/zefo2007ng.infoact"_s, info, info);
    });
    bool after = false;
    ASSERT_TRUE(UpdateProgramNow(&window, server.Url(u"/pliki/zefo2007ng.infoact"_s), [&] { after = true; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ended(); }, 20000));
    EXPECT_EQ(shown, u"Nie znalazłem w internecie informacji o aktualizacji. Spróbuj ponowić aktualizację za jakiś czas."_s);
    EXPECT_EQ(server.Requested.count(u"/pliki/zefo2007ng.infoact"_s), 2);
    EXPECT_TRUE(after);
    ASSERT_FALSE(answers->asked().empty());
    EXPECT_EQ(answers->asked().back().question.text, u"Nie ma nowszej wersji programu."_s);
    EXPECT_TRUE(window.isEnabled());
}

TEST_F(UpdateTest, AutomaticCheckAtMostOncePer48Hours)
{
    const QByteArray info = InfoFile(u"0.0.0.1"_s, server.Url(u"/pliki/zefo-setup.tar.gz"_s));
    Serve(u"/pliki/zefo2007ng.infoact"_s, info, info);
    const QDateTime last(QDate(2008, 3, 1), QTime(10, 0));
    ApliParams()->SetParam(u"AutoUpdate"_s, 2);
    // The limit is inclusive: 47 hours is too soon, 48 is enough. With -48 the stored date lies in
    // the future, as after the clock was set back, and the check runs instead of waiting for that
    // date.
    for (const auto& [hours, checks] : {std::pair{47, false}, std::pair{48, true}, std::pair{-48, true}}) {
        // Put back for each case, because a check that runs stores its own time; one that is held
        // off leaves the date alone.
        ApliParams()->SetParam(u"AutoUpdateDate"_s, AutoUpdateDateText(last));
        Clock::setFixed(last.addSecs(qint64(hours) * 3600));
        bool after = false;
        EXPECT_EQ(AutoCheckForUpdate(&window, server.Url(u"/pliki/zefo2007ng.infoact"_s), [&] { after = true; }), checks)
            << hours;
        ASSERT_TRUE(QTest::qWaitFor([&] { return Ended(); }, 20000));
        EXPECT_EQ(after, checks) << hours;
        EXPECT_EQ(ApliParams()->GetParam(u"AutoUpdateDate"_s).toString(),
                  AutoUpdateDateText(checks ? Clock::now() : last))
            << hours;
    }
    // Nothing newer on a silent check: no word to the user.
    EXPECT_TRUE(answers->asked().empty());
}

TEST_F(UpdateTest, TheWindowsUpdateCommandPutsOffTheAutomaticCheck)
{
    const QByteArray info = InfoFile(u"0.0.0.1"_s, server.Url(u"/pliki/zefo2007ng.infoact"_s));
    Serve(u"/pliki/zefo2007ng.infoact"_s, info, info);
    ApliParams()->SetParam(u"AutoUpdate"_s, 2);
    // Restores the process-wide services even when an ASSERT leaves the test early. It has to be
    // created before RegisterOnlineUpdate, or it would save the changed ones.
    struct Restore {
        TPITWindowServices saved = PITWindowServices();
        ~Restore() { PITWindowServices() = saved; }
    } restore;
    RegisterOnlineUpdate();
    ASSERT_TRUE(PITWindowServices().UpdateProgramNow);
    const QDateTime started(QDate(2008, 3, 1), QTime(10, 0));
    Clock::setFixed(started);
    // "Nie ma nowszej wersji programu." is answered by the fallback.
    PITWindowServices().UpdateProgramNow(&window, server.Url(u"/pliki/zefo2007ng.infoact"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ended(); }, 20000));
    EXPECT_EQ(ApliParams()->GetParam(u"AutoUpdateDate"_s).toString(), AutoUpdateDateText(started));
    EXPECT_EQ(ApliParams()->GetParam(u"InfoactCount"_s).toInt(), 1);
    // The date stored by the user's own command counts for the 48 hours too, so 47 hours later the
    // automatic check does not start and the request count stays at 1.
    Clock::setFixed(started.addSecs(47 * 3600));
    EXPECT_FALSE(AutoCheckForUpdate(&window, server.Url(u"/pliki/zefo2007ng.infoact"_s), {}));
    EXPECT_EQ(server.Requested.count(u"/pliki/zefo2007ng.infoact"_s), 1);
}

// Cancel leaves the setting at 0, so the next call asks again; No stores 1, and the third call
// asks nothing, which makes two questions in all.
TEST_F(UpdateTest, AutomaticCheckOnlyWhenTheUserAgreed)
{
    answers->enqueue(Questions::Button::Cancel);
    EXPECT_FALSE(AutoCheckForUpdate(&window, server.Url(u"/x"_s), {}));
    EXPECT_EQ(ApliParams()->GetParam(u"AutoUpdate"_s).toInt(), 0);
    answers->enqueue(Questions::Button::No);
    EXPECT_FALSE(AutoCheckForUpdate(&window, server.Url(u"/x"_s), {}));
    EXPECT_EQ(ApliParams()->GetParam(u"AutoUpdate"_s).toInt(), 1);
    EXPECT_FALSE(AutoCheckForUpdate(&window, server.Url(u"/x"_s), {}));
    EXPECT_EQ(answers->asked().size(), 2u);
    EXPECT_TRUE(server.Requested.isEmpty());
}

// The answer is in the settings at once: a run that ends without its orderly close
// (the session or the system ending it) does not ask again at the next start.
TEST_F(UpdateTest, TheAnswerToTheStartQuestionIsStoredAtOnce)
{
    const QString params = ApliParams()->GetKeyPath() + u"\\Params"_s;
    for (const auto& [answer, stored] : {std::pair{Questions::Button::No, u"1"_s}, std::pair{Questions::Button::Yes, u"2"_s}}) {
        ApliParams()->SetParam(u"AutoUpdate"_s, 0);
        Clock::setFixed(QDateTime(QDate(2008, 3, 1), QTime(10, 0)));
        // The last check is set to the present moment, so even after Yes the 48-hour limit holds
        // the check back and the call returns false without a request.
        ApliParams()->SetParam(u"AutoUpdateDate"_s, AutoUpdateDateText(Clock::now()));
        answers->enqueue(answer);
        EXPECT_FALSE(AutoCheckForUpdate(&window, server.Url(u"/x"_s), {}));
        // Read through a new SettingsStore and not through ApliParams(), so the value has to have
        // been written out, not just held in memory.
        EXPECT_EQ(SettingsStore(SettingsStore::Scope::User).readValue(params, u"AutoUpdate"_s), stored);
    }
    EXPECT_TRUE(server.Requested.isEmpty());
}

}
