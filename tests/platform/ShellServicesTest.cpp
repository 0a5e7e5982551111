/*
 * Checks how ShellServices decides which links, files and mails leave the program, and what it
 * hands over when they do. The allowed folders, opener, starter and mail program are set through
 * static calls and outlive a single test, so whatever a test replaces has to be put back. In the
 * fixture tests a target passes through the checks to a recording opener, and a mail becomes a
 * program name and argument list given to a recording starter, so no desktop program runs. The
 * last test has no fixture and goes through the real start with a script.
 */
#include <gtest/gtest.h>

#include "platform/ShellServices.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Records what would have been opened or started, with one allowed folder.
class ShellServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, so no test runs with a folder that could not
        // be made.
        ASSERT_TRUE(allowed.isValid() && outside.isValid());
        ShellServices::setAllowedFolders({allowed.path()});
        ShellServices::setOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
        // The lambda reads startResult through this at the time of the call, so a test can change
        // the outcome after SetUp has run.
        ShellServices::setStarter([this](const QString& program, const QStringList& arguments) {
            started << (QStringList{program} + arguments);
            return startResult;
        });
    }
    void TearDown() override
    {
        // The opener and starter capture this, and the fixture object is destroyed after its test;
        // left in place they would point to a dead object. An empty starter also brings back the
        // real start, which the MailProgram test depends on.
        ShellServices::setAllowedFolders({});
        ShellServices::setOpener({});
        ShellServices::setStarter({});
    }
    static QString touch(const QString& path)
    {
        QFile f(path);
        // EXPECT rather than ASSERT, since ASSERT returns without a value and will not compile in
        // a function that returns one. The parent folder must exist already, as opening a file
        // does not create it.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }

    QTemporaryDir allowed;
    QTemporaryDir outside;
    QList<QUrl> opened;
    QList<QStringList> started;
    ShellServices::StartResult startResult = ShellServices::StartResult::Started;
};
}

TEST_F(ShellServicesTest, OpensOnlyWebAndMailAddresses)
{
    struct Case {
        QString target;
        bool opens;
    } cases[] = {
        {u"http://www.example.pl/a?b=1#c"_s, true},
        {u"HTTPS://example.pl"_s, true},
        {u"mailto:biuro@example.pl"_s, true},
        {u"mailto:biuro@example.pl?subject=Za%C5%82%C4%85cznik%20PIT&body=w%20za%C5%82%C4%85czeniu"_s, true},
        // The mail program would attach a file of the link's choice.
        {u"mailto:biuro@example.pl?attach=/home/jan/.ssh/id_rsa"_s, false},
        {u"mailto:biuro@example.pl?subject=x&Attachment=file:///etc/passwd"_s, false},
        {u"mailto:biuro@example.pl?subject=x;attach=/etc/passwd"_s, false},
        {u"mailto:biuro@example.pl?%61ttach=/etc/passwd"_s, false},
        {u"mailto:biuro@example.pl%3Fattach%3D%252Fetc%252Fpasswd"_s, false},
        {u"http:nohost"_s, false},
        {u"ftp://example.pl/x"_s, false},
        {u"javascript:alert(1)"_s, false},
        {u"smb://server/share/x.exe"_s, false},
        {u"C:\\Windows\\notepad.exe"_s, false},
        {u"/bin/sh"_s, false},
        {u""_s, false},
    };
    for (const Case& c : cases) {
        opened.clear();
        EXPECT_EQ(ShellServices::open(c.target), c.opens) << c.target.toStdString();
        // The return value alone would not show that a refused target stayed away from the opener,
        // so the calls are counted too: one for an accepted row, none for a refused one.
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.target.toStdString();
    }
}

TEST_F(ShellServicesTest, OpensFilesOnlyInsideAllowedFolders)
{
    QDir(allowed.path()).mkpath(u"help"_s);
    const QString inside = touch(allowed.filePath(u"help/page.htm"_s));
    const QString foreign = touch(outside.filePath(u"page.htm"_s));

    EXPECT_TRUE(ShellServices::open(inside));
    EXPECT_TRUE(ShellServices::open(QUrl::fromLocalFile(inside).toString()));
    ASSERT_EQ(opened.size(), 2);
    // A plain path reaches the opener as a file URL, the same one that the URL spelling of the
    // path gives.
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(inside));

    // Outside, climbing out with "..", through a link, a missing file, and a folder
    // whose name only begins like the allowed one.
    const QString sibling = allowed.path() + u"-x"_s;
    // This folder lies beside the temporary one, not in it, so QTemporaryDir will not remove it
    // and the end of the test must.
    QDir().mkpath(sibling);
    touch(sibling + u"/f"_s);
    // ASSERT, because without the link the target would be refused merely for being missing and
    // the case would prove nothing.
    ASSERT_TRUE(QFile::link(foreign, allowed.filePath(u"link.htm"_s)));
    // Both temporary folders share a parent, so two steps up from help reach it: with /tmp/A
    // allowed and /tmp/B outside, /tmp/A/help/../../B/page.htm is /tmp/B/page.htm, a file that
    // does exist.
    for (const QString& target : {foreign, allowed.filePath(u"help/../../"_s) + QDir(outside.path()).dirName()
                                              + u"/page.htm"_s,
                                  allowed.filePath(u"link.htm"_s), allowed.filePath(u"missing.htm"_s),
                                  sibling + u"/f"_s, QUrl::fromLocalFile(foreign).toString()}) {
        EXPECT_FALSE(ShellServices::open(target)) << target.toStdString();
    }
    EXPECT_EQ(opened.size(), 2);
    QDir(sibling).removeRecursively();
}

TEST_F(ShellServicesTest, DefaultFoldersAreTheProgramsOwn)
{
    // An empty list selects the default folders; it does not mean that nothing is allowed.
    ShellServices::setAllowedFolders({});
    const QStringList folders = ShellServices::allowedFolders();
    EXPECT_TRUE(folders.contains(QCoreApplication::applicationDirPath()));
    EXPECT_TRUE(folders.contains(SettingsStore::folder(SettingsStore::Scope::User)));
    EXPECT_TRUE(folders.contains(SettingsStore::folder(SettingsStore::Scope::Local)));
    EXPECT_FALSE(ShellServices::open(outside.path()));
}

TEST_F(ShellServicesTest, OpenerFailureIsReported)
{
    ShellServices::setOpener([](const QUrl&) { return false; });
    EXPECT_FALSE(ShellServices::open(u"https://example.pl"_s));
}

TEST_F(ShellServicesTest, MailGoesAsArgumentList)
{
    const QString attachment = touch(allowed.filePath(u"zeznanie.ZEFO2007NG"_s));
    EXPECT_EQ(ShellServices::sendMail({u"a@example.pl"_s}, u"Temat; rm -rf ~"_s, u"Treść\n\"x\" $(id)"_s,
                                      {attachment}),
              ShellServices::MailHandedOver);
    ASSERT_EQ(started.size(), 1);
    // Options come first and the recipient last. Subject and body each stay one element, with the
    // semicolon, quotes, line break and $(id) unchanged.
    EXPECT_EQ(started[0], (QStringList{u"xdg-email"_s, u"--utf8"_s, u"--subject"_s, u"Temat; rm -rf ~"_s,
                                       u"--body"_s, u"Treść\n\"x\" $(id)"_s, u"--attach"_s, attachment,
                                       u"a@example.pl"_s}));

    // Empty subject and body are left out: the hand-off refuses empty option values.
    started.clear();
    EXPECT_EQ(ShellServices::sendMail({}, {}, {}, {}), ShellServices::MailHandedOver);
    // value(0) gives an empty list when nothing was started, so the comparison fails instead of
    // reading past the end. A mail with no recipient is still handed over.
    EXPECT_EQ(started.value(0), (QStringList{u"xdg-email"_s, u"--utf8"_s}));
}

TEST_F(ShellServicesTest, MailRefusals)
{
    EXPECT_EQ(ShellServices::sendMail({}, u"s"_s, {}, {outside.filePath(u"none.pdf"_s)}),
              ShellServices::MailAttachmentMissing);
    // The path exists but is a folder, which counts as a missing attachment.
    EXPECT_EQ(ShellServices::sendMail({}, u"s"_s, {}, {outside.path()}), ShellServices::MailAttachmentMissing);
    // The first would look like an option on the command line, the second carries a further
    // recipient in its query, and the third has no @.
    for (const QString& address : {u"-x@y"_s, u"mailto:a@b?cc=c@d"_s, u"nobody"_s})
        EXPECT_EQ(ShellServices::sendMail({address}, u"s"_s, {}, {}), ShellServices::MailUnknownRecipient)
            << address.toStdString();
    // The starter would have answered Started and recorded the call, so an empty list shows that
    // the refusals come before any start.
    EXPECT_TRUE(started.isEmpty());

    startResult = ShellServices::StartResult::Missing;
    EXPECT_EQ(ShellServices::sendMail({}, u"s"_s, {}, {}), ShellServices::MailProgramMissing);
    startResult = ShellServices::StartResult::Failed;
    EXPECT_EQ(ShellServices::sendMail({}, u"s"_s, {}, {}), ShellServices::MailFailure);
}

// Only documents the desktop shows: never a desktop entry, a script or a program, not even
// under a document's name or behind a link with one.
TEST_F(ShellServicesTest, OpensOnlyDocuments)
{
    QDir(allowed.path()).mkpath(u"pomoc"_s);
    for (const QString& name : {u"strona.htm"_s, u"STRONA.HTML"_s, u"zeznanie.pdf"_s, u"obraz.png"_s, u"zdjecie.jpg"_s,
                                u"zdjecie.jpeg"_s, u"ikona.gif"_s, u"rysunek.bmp"_s}) {
        opened.clear();
        EXPECT_TRUE(ShellServices::open(touch(allowed.filePath(name)))) << name.toStdString();
        EXPECT_EQ(opened.size(), 1) << name.toStdString();
    }
    const QString entry = touch(allowed.filePath(u"start.desktop"_s));
    const QString runnable = touch(allowed.filePath(u"program.pdf"_s));
    // The executable bit is added to the existing permissions; the .pdf name alone would pass, as
    // zeznanie.pdf does above.
    ASSERT_TRUE(QFile::setPermissions(runnable, QFile::permissions(runnable) | QFileDevice::ExeOwner));
    // Link and target are both inside the allowed folder, so the folder rule cannot be what
    // refuses it: the kind of the target is.
    ASSERT_TRUE(QFile::link(entry, allowed.filePath(u"wyglada.pdf"_s)));
    opened.clear();
    for (const QString& target : {entry, touch(allowed.filePath(u"skrypt.sh"_s)), touch(allowed.filePath(u"program"_s)),
                                  touch(allowed.filePath(u"notatka.txt"_s)), runnable, allowed.filePath(u"wyglada.pdf"_s),
                                  allowed.filePath(u"pomoc"_s), QUrl::fromLocalFile(entry).toString()}) {
        EXPECT_FALSE(ShellServices::open(target)) << target.toStdString();
        // openUrl is a second way in and has to refuse local files as open does.
        EXPECT_FALSE(ShellServices::openUrl(QUrl::fromLocalFile(target))) << target.toStdString();
    }
    EXPECT_TRUE(opened.isEmpty());
}

// The real start, with a stand-in program in place of xdg-email: it gets the message as
// separate arguments, untouched by any shell.
TEST(MailProgram, StandInGetsTheArgumentListAndAMissingOneIsReported)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString record = dir.filePath(u"args.txt"_s);
    const QString script = dir.filePath(u"mail-stand-in"_s);
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The arguments are written one per line to a temporary name and then moved to the
        // record's name in the same folder. The record therefore appears complete, and its
        // existence is enough to wait for.
        f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\nmv \"$0.tmp\" \""
                + QFile::encodeName(record) + "\"\n");
        // Linux refuses to execute a file that is still open for writing, so the script is closed
        // before it is started.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The space in the name would split the argument in two if a shell put the command line
    // together.
    QFile attachment(dir.filePath(u"a b.ZEFO2007NG"_s));
    ASSERT_TRUE(attachment.open(QIODevice::WriteOnly));
    attachment.close();

    ShellServices::setMailProgram(script);
    EXPECT_EQ(ShellServices::sendMail({}, u"Temat $(id)"_s, u"x"_s, {attachment.fileName()}),
              ShellServices::MailHandedOver);
    // A successful hand-over does not mean that the script has finished, so the test waits up to
    // 10 seconds for its record.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 10000));
    QFile got(record);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    // "$@" leaves out the program name, so the list begins with --utf8, unlike the recorded lists
    // above. SkipEmptyParts drops the empty piece after the last newline.
    EXPECT_EQ(QString::fromUtf8(got.readAll()).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{u"--utf8"_s, u"--subject"_s, u"Temat $(id)"_s, u"--body"_s, u"x"_s, u"--attach"_s,
                           QFileInfo(attachment).absoluteFilePath()}));

    ShellServices::setMailProgram(dir.filePath(u"none"_s));
    EXPECT_EQ(ShellServices::sendMail({}, u"s"_s, {}, {}), ShellServices::MailProgramMissing);
    // An empty name restores the default program, so that later tests in the same process do not
    // inherit the path set here.
    ShellServices::setMailProgram({});
    EXPECT_EQ(ShellServices::mailProgram(), u"xdg-email"_s);
}
