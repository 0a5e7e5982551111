/*
 * Checks each target before it reaches the desktop, and builds the mail program's argument list
 * before anything is started. Text enters through open, which chooses by scheme: local files go on
 * to openLocal, web and mail addresses to openUrl, and both finish at the replaceable opener or
 * desktopOpen. Mail goes from sendMail to the replaceable starter or realStart, whose outcome
 * becomes a result code. The setters write one shared state without a lock, and it is read anew on
 * each call, so a replacement counts from the next call on.
 */
#include "platform/ShellServices.h"

#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <spawn.h>
#include <sys/wait.h>

#include <vector>

extern char** environ;

namespace {
// An empty member stands for the default: desktopOpen, realStart, the computed folders, xdg-email.
struct State {
    ShellServices::Opener opener;
    ShellServices::Starter starter;
    QStringList folders;
    QString mailProgram;
};

State& state()
{
    static State s;
    return s;
}

bool desktopOpen(const QUrl& url)
{
    // The desktop services need the GUI application; without one there is no desktop.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    return QDesktopServices::openUrl(url);
}

// Children that were still running when their hand-off was taken as done: reaped later.
std::vector<pid_t>& lingering()
{
    static std::vector<pid_t> pids;
    return pids;
}

void reapLingering()
{
    // waitpid gives 0 while the child still runs, so its entry stays. The pid (just reaped) or -1
    // (nothing to wait for) drops it. Without this call a finished child would remain a zombie.
    std::erase_if(lingering(), [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

// The hand-off program says by its exit status whether the message reached a mail program
// (xdg-email exits 0, or 3 and other codes when no mail program is set up). Some mail
// programs keep it running while their composer is open: after a while it counts as
// handed over and is left running. Meanwhile the windows repaint, the user's input waits.
ShellServices::StartResult realStart(const QString& program, const QStringList& arguments)
{
    // An absolute path has to be an executable file itself; any other name is looked up on the
    // search path.
    const QFileInfo given(program);
    const QString path = !given.isAbsolute() ? QStandardPaths::findExecutable(program)
                         : given.isFile() && given.isExecutable() ? program
                                                                  : QString();
    if (path.isEmpty())
        return ShellServices::StartResult::Missing;
    reapLingering();
    std::vector<QByteArray> bytes{QFile::encodeName(path)};
    for (const QString& a : arguments)
        bytes.push_back(a.toUtf8());
    // argv only points into the buffers of bytes, so bytes must outlive the spawn.
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    // The null pointer is how the spawned program's argument list ends.
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return ShellServices::StartResult::Failed;
    constexpr int kWaitMs = 10000;
    QElapsedTimer waited;
    waited.start();
    int status = 0;
    // Polls instead of blocking. Events handled below may start another hand-off, but its
    // reapLingering cannot take this child's status: the pid joins that list only once this loop
    // gives up on it.
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0)
            return ShellServices::StartResult::Failed;
        if (waited.elapsed() >= kWaitMs) {
            lingering().push_back(pid);
            return ShellServices::StartResult::Started;
        }
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        // processEvents returns at once when nothing is pending; the sleep keeps the loop from
        // spinning.
        QThread::msleep(10);
    }
    // A child ended by a signal has no exit status and counts as Failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ShellServices::StartResult::Started
                                                         : ShellServices::StartResult::Failed;
}

bool isWebOrMail(const QString& scheme)
{
    return scheme == u"http" || scheme == u"https" || scheme == u"mailto";
}

bool insideAllowedFolder(const QString& path)
{
    // The canonical path has links and ".." resolved, and is empty for a file that does not exist,
    // which is therefore refused.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    for (const QString& folder : ShellServices::allowedFolders()) {
        const QString root = QFileInfo(folder).canonicalFilePath();
        if (root.isEmpty())
            continue;
        // The added slash makes the match end at a folder name: root "/opt/app" admits
        // "/opt/app/help.html" but not "/opt/app2/help.html". A root of "/" already has its slash.
        if (canonical == root || canonical.startsWith(root.endsWith(u'/') ? root : root + u'/'))
            return true;
    }
    return false;
}

// Pages, PDF files and pictures: what the desktop shows and never runs. A desktop entry,
// a script or a program, even under a document's name, is not opened.
bool isDocument(const QString& canonicalPath)
{
    static const QStringList kinds{QStringLiteral("htm"), QStringLiteral("html"), QStringLiteral("pdf"),
                                   QStringLiteral("png"), QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                   QStringLiteral("gif"), QStringLiteral("bmp")};
    const QFileInfo info(canonicalPath);
    // Only the last suffix counts: "page.pdf.desktop" gives "desktop" and is refused.
    return info.isFile() && !info.isExecutable() && kinds.contains(info.suffix().toLower());
}

bool openLocal(const QString& path)
{
    if (!insideAllowedFolder(path))
        return false;
    // The resolved path is both judged and opened, so a link named "a.pdf" that leads to a script
    // is refused by its target.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!isDocument(canonical))
        return false;
    const QUrl url = QUrl::fromLocalFile(canonical);
    return state().opener ? state().opener(url) : desktopOpen(url);
}

// Mail programs add the file that "attach=" or "attachment=" names to the message. The
// address is decoded as often as a mail program might before it is looked at.
bool asksForAttachment(const QUrl& url)
{
    // A separator must come first: "?attach=x" matches, "?subject=attach" does not.
    static const QRegularExpression attach(QStringLiteral("[?&;]\\s*attach"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString text = url.toString(QUrl::FullyEncoded);
    // Decodes until nothing changes, at most eight times: "%2561ttach" becomes "%61ttach", then
    // "attach", and the third round stops.
    for (int round = 0; round < 8; ++round) {
        const QString decoded = QUrl::fromPercentEncoding(text.toUtf8());
        if (decoded == text)
            break;
        text = decoded;
    }
    return text.contains(attach);
}

// sendMail adds addresses with no option name before them, so one starting with "-" would be read
// as an option.
bool isPlainAddress(const QString& address)
{
    return address.contains(u'@') && !address.startsWith(u'-')
        && !address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
}
}

namespace ShellServices {
void setOpener(Opener opener) { state().opener = std::move(opener); }

QStringList allowedFolders()
{
    if (!state().folders.isEmpty())
        return state().folders;
    QStringList folders;
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath();
    folders << SettingsStore::folder(SettingsStore::Scope::User) << SettingsStore::folder(SettingsStore::Scope::Local);
    folders.removeAll(QString());
    return folders;
}

void setAllowedFolders(const QStringList& folders) { state().folders = folders; }

bool open(const QString& target)
{
    if (target.isEmpty())
        return false;
    // Whatever looks like a scheme is taken as one: "notes:1.pdf" is refused for its scheme
    // "notes", while "./notes:1.pdf" is treated as a path.
    static const QRegularExpression schemePrefix(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch m = schemePrefix.match(target);
    if (!m.hasMatch())
        return openLocal(target);
    const QString scheme = m.captured(1).toLower();
    if (scheme == u"file") {
        const QUrl url(target, QUrl::StrictMode);
        return url.isValid() && url.isLocalFile() && openLocal(url.toLocalFile());
    }
    if (!isWebOrMail(scheme))
        return false;
    return openUrl(QUrl(target, QUrl::TolerantMode));
}

bool openUrl(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"file")
        return url.isLocalFile() && openLocal(url.toLocalFile());
    // A web address needs a host; a mailto address has none, so it is exempt.
    if (!isWebOrMail(scheme) || (scheme != u"mailto" && url.host().isEmpty()))
        return false;
    if (scheme == u"mailto" && asksForAttachment(url))
        return false;
    return state().opener ? state().opener(url) : desktopOpen(url);
}

void setStarter(Starter starter) { state().starter = std::move(starter); }

bool startProgramFile(const QString& file, const QStringList& arguments)
{
    const QFileInfo info(file);
    // A relative path is refused, so the current folder never decides which program runs.
    if (!info.isAbsolute() || !info.isFile() || !info.isExecutable())
        return false;
    return QProcess::startDetached(info.absoluteFilePath(), arguments, info.absolutePath());
}

void setMailProgram(const QString& program) { state().mailProgram = program; }

QString mailProgram()
{
    return state().mailProgram.isEmpty() ? QStringLiteral("xdg-email") : state().mailProgram;
}

// Attachments are checked before addresses, so when both are wrong the result is
// MailAttachmentMissing. An empty address list passes, and the program starts without a recipient.
int sendMail(const QStringList& addresses, const QString& subject, const QString& body,
             const QStringList& attachments)
{
    QStringList arguments{QStringLiteral("--utf8")};
    if (!subject.isEmpty())
        arguments << QStringLiteral("--subject") << subject;
    if (!body.isEmpty())
        arguments << QStringLiteral("--body") << body;
    for (const QString& file : attachments) {
        const QFileInfo info(file);
        if (file.isEmpty() || !info.isFile())
            return MailAttachmentMissing;
        arguments << QStringLiteral("--attach") << info.absoluteFilePath();
    }
    for (const QString& address : addresses) {
        if (!isPlainAddress(address))
            return MailUnknownRecipient;
        arguments << address;
    }
    const StartResult r = state().starter ? state().starter(mailProgram(), arguments)
                                          : realStart(mailProgram(), arguments);
    switch (r) {
    case StartResult::Started:
        return MailHandedOver;
    case StartResult::Missing:
        return MailProgramMissing;
    case StartResult::Failed:
        break;
    }
    return MailFailure;
}
}
