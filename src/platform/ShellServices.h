#pragma once
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// Handing addresses, files and mail to the desktop. Only http, https and mailto
// addresses and documents inside the program's own folders are ever opened, and the
// mail program gets its message as an argument list: no text from data can make
// this start a program of its choice or send a file of its choice.
namespace ShellServices {

// The step that really opens an address; the desktop's unless replaced (tests
// record instead). An empty function restores the desktop's.
using Opener = std::function<bool(const QUrl& url)>;
void setOpener(Opener opener);

// Folders whose files may be opened. By default the program's folder and the
// folders of the settings stores; an empty list returns to the default.
QStringList allowedFolders();
void setAllowedFolders(const QStringList& folders);

// An http, https or mailto address (a mailto address that asks for an attachment,
// "attach=" or "attachment=", is refused), or a file: address or the path of a document
// at or below an allowed folder: an HTML page, a PDF file or a picture (htm, html, pdf,
// png, jpg, jpeg, gif, bmp) that is not executable, symbolic links resolved first.
// False, without opening anything, for everything else or when the opener fails.
bool open(const QString& target);
bool openUrl(const QUrl& url);

// Starting a helper program found on the search path, without a shell. Failed when it
// could not start or ended with a status other than 0; one still running after a while is
// taken as started and left running.
enum class StartResult { Started, Missing, Failed };
using Starter = std::function<StartResult(const QString& program, const QStringList& arguments)>;
void setStarter(Starter starter);   // empty: the real one

// Starts a program file as a process of its own and leaves it running: no shell, the
// arguments as a list, the file's folder as working folder. False when it did not start.
bool startProgramFile(const QString& file, const QStringList& arguments);

// The mail hand-off program: empty for xdg-email from the search path, else the path
// of a program that takes xdg-email's arguments (tests put a recording stand-in here).
void setMailProgram(const QString& program);
QString mailProgram();

// Result codes of sendMail, those of the mail interface the program was made for.
enum MailResult : int {
    MailHandedOver = 0,
    MailFailure = 2,
    MailUnknownRecipient = 14,
    MailProgramMissing = -2,
    MailAttachmentMissing = -5,
};

// Hands the message to xdg-email: the plain addresses as arguments, --subject and
// --body when not empty, --attach with the absolute path of each attachment.
// Every attachment must be an existing file and every address a plain address
// (with "@", not an option, not a mailto: address), else nothing is started.
int sendMail(const QStringList& addresses, const QString& subject, const QString& body,
             const QStringList& attachments);
}
