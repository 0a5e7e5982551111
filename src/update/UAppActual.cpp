/*
 * Checks for a newer version of the program and downloads it behind one progress window.
 * StartProgramUpdate creates the window, and its StartCheck sets up a TQORActualManager, which
 * reports back through handlers that end in Finish or, after an error, in a retry.
 * AutoCheckForUpdate puts a question to the user and a waiting time before a quiet check. The g_
 * settings for version, key and quitting are read when a check starts, so they have to be set
 * before it. RegisterOnlineUpdate links both ways of starting to the window services.
 */
#include "update/UAppActual.h"
#include "foundation/UCommand.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "formview/DocumentWindowHooks.h"
#include "formview/PITWindowServices.h"
#include "foundation/UApliParams.h"
#include "foundation/UProduct.h"
#include "foundation/UQORUtils.h"
#include "platform/Clock.h"
#include "platform/HelpService.h"
#include "platform/Questions.h"
#include "update/UProxySettings.h"
#include "update/UQORActualManager.h"
#include "update/USignature.h"

using namespace Qt::StringLiterals;

namespace {

QPointer<TForm_AppActualProgress> g_ProgressWindow;
QString g_OwnVersion;
QDateTime g_OwnFileDate;
QByteArray g_PublicKey;
std::function<void()> g_Terminate;
std::function<bool()> g_CloseQuery;

// Every document window may close (asked from the last to the first), as when the
// program ends: the update may end it.
bool MainFormMayClose()
{
    // A query set by SetUpdateCloseQuery replaces the question to the document windows. With
    // neither of them set the answer is yes.
    if (g_CloseQuery)
        return g_CloseQuery();
    const auto& allMayClose = DocumentWindows().AllMayClose;
    return !allMayClose || allMayClose();
}

bool IsWebAddress(const QString& Text)
{
    const QString lower = Text.trimmed().toLower();
    return lower.startsWith(u"http://"_s) || lower.startsWith(u"https://"_s);
}

// "Nowa wersja ...".
class TForm_NewVersion : public QDialog {
public:
    TForm_NewVersion(QWidget* Owner, const QString& Info, const QString& NewsText)
        : QDialog(Owner)
        , News(NewsText)
    {
        setObjectName(u"Form_NewVersion"_s);
        setWindowTitle(u"Nowa wersja ..."_s);
        auto* layout = new QVBoxLayout(this);
        auto* info = new QLabel(Info, this);
        info->setObjectName(u"l_Info"_s);
        info->setAlignment(Qt::AlignCenter);
        info->setWordWrap(true);
        info->setFixedWidth(505);
        layout->addWidget(info);
        auto* row = new QHBoxLayout;
        auto* news = new QPushButton(u"Przeczytaj o nowościach"_s, this);
        news->setObjectName(u"b_News"_s);
        auto* ok = new QPushButton(u"Pobierz"_s, this);
        ok->setObjectName(u"b_OK"_s);
        ok->setDefault(true);
        auto* cancel = new QPushButton(u"Anuluj"_s, this);
        cancel->setObjectName(u"b_Cancel"_s);
        row->addWidget(news);
        row->addStretch(1);
        row->addWidget(ok);
        row->addWidget(cancel);
        layout->addLayout(row);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connectCommand(news, &QPushButton::clicked, this, [this] {
            if (News.isEmpty())
                Questions::message(u"Obecnie brak informacji o nowościach"_s, u"O nowościach ..."_s);
            else
                OpenNews();
        });
    }

    void OpenNews()
    {
        // ShowNewVersion reads this count after the dialog closes, to tell whether the user has
        // already opened the news.
        ++NewsOpened;
        // A page address opens outside only when it is a web address; anything else is
        // shown as a page of text, never handed to the desktop.
        if (IsWebAddress(News))
            ShellOpen(News.trimmed());
        else if (HelpService().ShowText)
            HelpService().ShowText(this, News);
    }

    QString News;
    int NewsOpened = 0;
};

// "Uwaga !": a failed check, with a retry.
class Tform_AppActualError : public QDialog {
public:
    // Accepting means retry. The settings button opens the proxy setup without closing this
    // dialog, so the user can change it and then retry.
    explicit Tform_AppActualError(QWidget* Owner)
        : QDialog(Owner)
    {
        setObjectName(u"form_AppActualError"_s);
        setWindowTitle(u"Uwaga !"_s);
        auto* layout = new QVBoxLayout(this);
        l_info = new QLabel(this);
        l_info->setObjectName(u"l_info"_s);
        l_info->setWordWrap(true);
        l_info->setFixedWidth(280);
        layout->addWidget(l_info);
        auto* row = new QHBoxLayout;
        auto* ok = new QPushButton(u"Powtórz"_s, this);
        ok->setObjectName(u"OKBtn"_s);
        ok->setDefault(true);
        auto* cancel = new QPushButton(u"Zamknij"_s, this);
        cancel->setObjectName(u"CancelBtn"_s);
        auto* settings = new QPushButton(u"Ustawienia"_s, this);
        settings->setObjectName(u"Button1"_s);
        row->addWidget(ok);
        row->addWidget(cancel);
        row->addWidget(settings);
        layout->addLayout(row);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connectCommand(settings, &QPushButton::clicked, this, [this] { ShowProxySetup(this); });
    }
    QLabel* l_info = nullptr;
};

}

TForm_AppActualProgress* ProgressWindow() { return g_ProgressWindow.data(); }

// The window flags leave out a close button. Closing deletes the window, so other code should
// reach it through ProgressWindow and not keep a plain pointer.
TForm_AppActualProgress::TForm_AppActualProgress(QWidget* Owner)
    : QDialog(Owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(u"Form_AppActualProgress"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    m_Label1 = new QLabel(u"Pobieranie instalatora. Prosze czekać."_s, this);
    m_Label1->setObjectName(u"Label1"_s);
    layout->addWidget(m_Label1);
    m_Label2 = new QLabel(u"-"_s, this);
    m_Label2->setObjectName(u"Label2"_s);
    m_Label2->setWordWrap(true);
    m_Label2->setFixedWidth(393);
    layout->addWidget(m_Label2);
    m_PlainHttp = new QLabel(u"Ten serwer podaje plik przez połączenie nieszyfrowane (http). Pobrany plik zostanie "
                             u"sprawdzony podpisem cyfrowym."_s,
                             this);
    m_PlainHttp->setObjectName(u"l_PlainHttp"_s);
    m_PlainHttp->setWordWrap(true);
    m_PlainHttp->setFixedWidth(393);
    m_PlainHttp->hide();
    layout->addWidget(m_PlainHttp);
    m_ProgressBar = new QProgressBar(this);
    m_ProgressBar->setObjectName(u"ProgressBar"_s);
    m_ProgressBar->setRange(0, 100);
    m_ProgressBar->setValue(0);
    layout->addWidget(m_ProgressBar);
    m_Button1 = new QPushButton(u"Przerwij"_s, this);
    m_Button1->setObjectName(u"Button1"_s);
    layout->addWidget(m_Button1, 0, Qt::AlignHCenter);
    connectCommand(m_Button1, &QPushButton::clicked, this, [this] {
        if (m_Manager)
            m_Manager->Stop();
    });
    g_ProgressWindow = this;
}

TForm_AppActualProgress::~TForm_AppActualProgress()
{
    // The document window must not be left disabled, however this window goes; a second call of
    // EnableWindow changes nothing.
    EnableWindow();
    if (m_Manager)
        m_Manager->Stop();
}

bool TForm_AppActualProgress::StartCheck()
{
    try {
        // An existing manager is set up again and reused; RetryNow drops it beforehand to get a
        // new one. The handlers may capture this because the window owns the manager.
        if (!m_Manager)
            m_Manager = std::make_unique<TQORActualManager>();
        Retry = false;
        TQORActualManager& m = *m_Manager;
        m.Silent = Silent;
        m.InfoFileName = InfoURL;
        // The file date counts only together with a version; without one neither value of the
        // manager is touched.
        if (!g_OwnVersion.isEmpty()) {
            m.OwnVersion = g_OwnVersion;
            m.OwnFileDate = g_OwnFileDate;
        }
        const QByteArray key = g_PublicKey.isEmpty() ? UpdatePublicKey() : g_PublicKey;
        m.InfoReader().PublicKey = key;
        m.Installer().PublicKey = key;
        m.Installer().OnTerminate = g_Terminate;
        m.OnProgress = [this](void*, qint64 Bytes, qint64 Max) { ManagerProgress(Bytes, Max); };
        m.OnStartRead = [this] { ManagerStartRead(); };
        m.OnAfterRead = [this] { ManagerAfterRead(); };
        m.OnError = [this](TInetFileReader* Sender) { ManagerError(Sender); };
        m.OnShowNewVersion = [](const QString& Info, const QString& News) { return ShowNewVersion(Info, News); };
        m.Start();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Esc during a read only stops the read and leaves the window open. Once nothing runs, or Finish
// has set m_Finished, it closes normally.
void TForm_AppActualProgress::reject()
{
    if (m_Manager && !m_Finished && (m_Manager->InfoReader().Running() || m_Manager->Installer().Running())) {
        m_Manager->Stop();
        return;
    }
    QDialog::reject();
}

void TForm_AppActualProgress::ManagerProgress(qint64 Bytes, qint64 Max)
{
    if (!m_Manager)
        return;
    // The wrapped label may need more or fewer lines for the new text, so its height is measured
    // before and after, and the window grows or shrinks by the difference.
    const int before = m_Label2->sizeHint().height();
    m_Label2->setText(u"Program \"%1\" kompilacja %2. Wielkość pliku: %3 kB."_s.arg(m_Manager->Opis, m_Manager->Build)
                          .arg(m_Manager->Size / 1024));
    const int change = m_Label2->sizeHint().height() - before;
    if (change != 0)
        resize(width(), height() + change);
    // The bar counts kilobytes when the bytes do not fit.
    const int shift = Max > std::numeric_limits<int>::max() ? 10 : 0;
    // With Max = 3221225472 the shift by 10 gives a range of 3145728, and 1610612736 bytes become
    // 1572864, still one half. A zero or negative Max gives the range 0 to 0, which Qt shows as a
    // busy bar.
    m_ProgressBar->setRange(0, int(qMax<qint64>(Max, 0) >> shift));
    m_ProgressBar->setValue(int(qBound<qint64>(0, Bytes, qMax<qint64>(Max, 0)) >> shift));
}

void TForm_AppActualProgress::ManagerStartRead()
{
    if (m_Manager)
        m_PlainHttp->setVisible(m_Manager->Installer().URL.startsWith(u"http://"_s, Qt::CaseInsensitive));
    // A quiet check comes into view as soon as a read starts. Clearing Silent makes ManagerError
    // report failures from then on.
    if (Silent && isHidden()) {
        show();
        Silent = false;
    }
}

void TForm_AppActualProgress::EnableWindow()
{
    if (Window)
        Window->setEnabled(true);
}

void TForm_AppActualProgress::Finish()
{
    // Has to be set before close: closing a visible dialog goes through reject, which would refuse
    // while a reader still counts as running.
    m_Finished = true;
    close();
}

void TForm_AppActualProgress::ManagerAfterRead()
{
    EnableWindow();
    if (OnAfterRead)
        OnAfterRead();
    Finish();
}

void TForm_AppActualProgress::ManagerError(TInetFileReader* Sender)
{
    EnableWindow();
    hide();
    int code = 0;
    QString text;
    // The installer's own status is preferred. When the sender is another reader, or the installer
    // has no code or no text, the information reader's result is used.
    if (dynamic_cast<TActualSelfApplication*>(Sender)) {
        code = Sender->StatusCode;
        text = Sender->ErrorText;
    }
    if ((code == 0 || text.isEmpty()) && m_Manager) {
        code = m_Manager->InfoReader().StatusCode;
        text = m_Manager->InfoReader().ErrorText;
    }
    // Status 200 shows nothing, and 3, the user's own stop, is reported even in a quiet check. 404
    // and other errors offer a retry unless Silent is set. StartCheck set Retry to false, so it is
    // true here only if the user chose to repeat.
    if (code == 200) {
    } else if (code == 404) {
        if (!Silent)
            Retry = ShowUpdateError(u"Nie znalazłem w internecie informacji o aktualizacji. Spróbuj ponowić aktualizację "
                                    u"za jakiś czas."_s);
    } else if (code == 3) {
        Questions::message(u"Pobieranie aktualizacji zostało przerwane na życzenie użytkownika."_s, u"Informacja"_s,
                           Questions::Kind::Information);
    } else if (!Silent) {
        Retry = ShowUpdateError(u"W pobieraniu  aktualizacji wystąpił błąd: \"%1\" !"_s.arg(text));
    }
    if (Retry) {
        show();
        // The call is queued because RetryNow destroys the manager, which is still running the
        // code that called this handler.
        QMetaObject::invokeMethod(this, GuardCommand([this] { RetryNow(); }), Qt::QueuedConnection);
    } else {
        Finish();
    }
}

void TForm_AppActualProgress::RetryNow()
{
    if (m_Manager)
        m_Manager->Stop();
    m_Manager.reset();
    StartCheck();
}

// Returns true only when a new window was created. If one exists, a request by the user takes over
// a quiet check: its handler replaces the old one and the window is shown. Other requests just
// raise the window, and their handler is dropped.
bool StartProgramUpdate(QWidget* Window, const QString& InfoURL, bool Silent, std::function<void()> OnAfterRead,
                        bool KeepEnabled)
{
    if (TForm_AppActualProgress* w = g_ProgressWindow.data()) {
        if (w->Silent && !Silent) {
            w->OnAfterRead = std::move(OnAfterRead);
            w->Silent = false;
            if (w->Manager())
                w->Manager()->Silent = false;
            w->show();
        }
        w->raise();
        w->activateWindow();
        return false;
    }
    if (!MainFormMayClose())
        return false;
    // Our window is a top-level of its own: disabling the document window must not
    // disable it too.
    auto* w = new TForm_AppActualProgress(nullptr);
    w->setWindowTitle(u"Trwa pobieranie aktualizacji programu: %1"_s.arg(ProductApplicationTitle()));
    if (!(Silent || KeepEnabled))
        w->show();
    w->OnAfterRead = std::move(OnAfterRead);
    w->Silent = Silent;
    w->InfoURL = InfoURL;
    w->StartCheck();
    w->Window = Window;
    if (Window && !KeepEnabled)
        Window->setEnabled(false);
    return true;
}

bool UpdateProgramNow(QWidget* Window, const QString& InfoURL, std::function<void()> OnAfterRead)
{
    return StartProgramUpdate(Window, InfoURL, false, std::move(OnAfterRead), false);
}

QString AutoUpdateDateText(const QDateTime& When)
{
    return QString::number(DateTimeSerial::fromDateTime(When), 'g', 15);
}

// AutoUpdate holds 0 for not yet answered, 1 for no and 2 for yes; a missing value reads as 0.
// Cancel stores nothing, so the question comes again at the next call.
bool AutoCheckForUpdate(QWidget* Window, const QString& InfoURL, std::function<void()> OnAfterRead)
{
    TApliParams* params = ApliParams();
    int mode = params->GetParam(u"AutoUpdate"_s).toInt();
    if (mode == 0) {
        const Questions::Button b = Questions::ask(
            u"Czy teraz i podczas każdego uruchomienia program ma sprawdzić dostępność nowszej wersji ?\n(wymaga "
            u"aktywnego połączenia z internetem)\n\nZawsze można dokonać zmiany ustawień aktualizacji - w menu Plik / "
            u"Właściwości programu - zakładka Internet."_s,
            u"Pytanie ..."_s, Questions::Button::Yes | Questions::Button::No | Questions::Button::Cancel,
            Questions::Button::Cancel, Questions::Kind::Question);
        if (b == Questions::Button::Yes)
            mode = 2;
        else if (b == Questions::Button::No)
            mode = 1;
        else
            return false;
        params->SetParam(u"AutoUpdate"_s, mode);
        // Kept at once: a run ended by the session or the system never reaches the save at
        // its end, and the question would come back.
        params->Save(false);
    }
    if (mode != 2)
        return false;
    const QString last = params->GetParam(u"AutoUpdateDate"_s).toString().trimmed();
    if (!last.isEmpty()) {
        bool ok = false;
        const double then = last.toDouble(&ok);
        if (ok) {
            // Dates count in days, hence the 24: from 45000 to 45001.99 is 47.76 hours and no
            // check, while 45002 makes 48 and the check runs. The absolute value lets a stored
            // date far ahead, left after the clock was set back, count as old instead of blocking
            // checks.
            const double hours = std::fabs(DateTimeSerial::fromDateTime(Clock::now()) - then) * 24.0;
            // Whole hours; a hair under a whole hour from rounding counts as that hour.
            if (std::floor(hours + 1e-6) < 48)
                return false;
        }
    }
    // The check at start runs beside the window: nobody asked for it, so nobody waits on it.
    const bool r = StartProgramUpdate(Window, InfoURL, true, std::move(OnAfterRead), true);
    // Stored only when a check started, so a refused start is tried again at the next call.
    if (r)
        params->SetParam(u"AutoUpdateDate"_s, AutoUpdateDateText(Clock::now()));
    return r;
}

bool StopProgramUpdate()
{
    if (TForm_AppActualProgress* w = g_ProgressWindow.data())
        if (w->Manager())
            w->Manager()->Stop();
    return true;
}

bool ShowNewVersion(const QString& Info, const QString& News)
{
    TForm_NewVersion w(QApplication::activeWindow(), Info, News);
    const bool download = w.exec() == QDialog::Accepted;
    // A user who downloads without having opened the news gets it now; after a cancel it is not
    // shown.
    if (download && w.NewsOpened == 0 && !News.isEmpty())
        w.OpenNews();
    return download;
}

bool ShowUpdateError(const QString& Text)
{
    // One dialog is built on first use and reused with a new text. The QPointer turns null if it
    // gets deleted, and then another is built.
    static QPointer<Tform_AppActualError> window;
    if (!window)
        window = new Tform_AppActualError(nullptr);
    QApplication::beep();
    window->l_info->setText(Text);
    return window->exec() == QDialog::Accepted;
}

void SetUpdateOwnVersion(const QString& Version, const QDateTime& FileDate)
{
    g_OwnVersion = Version;
    g_OwnFileDate = FileDate;
}

// An empty key brings back UpdatePublicKey from the next StartCheck on.
void SetUpdatePublicKey(const QByteArray& Key) { g_PublicKey = Key; }

void SetUpdateTerminate(std::function<void()> Terminate) { g_Terminate = std::move(Terminate); }

void SetUpdateCloseQuery(std::function<bool()> CloseQuery) { g_CloseQuery = std::move(CloseQuery); }

void CountInfoactRead()
{
    // A missing count reads as 0, so the first read stores 1.
    TApliParams* params = ApliParams();
    params->SetParam(u"InfoactCount"_s, params->GetParam(u"InfoactCount"_s).toInt() + 1);
}

// Has to run after the application object is created, as the connection needs qApp.
void RegisterOnlineUpdate()
{
    // A download still running when the program ends is stopped, its window goes.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
        // The pointer is read again after the stop, since the window may be gone by then; deleting
        // null does nothing.
        StopProgramUpdate();
        delete g_ProgressWindow.data();
    });
    PITWindowServices().UpdateProgramNow = [](QWidget* Window, const QString& InfoURL) {
        // A check the user started counts as the last check too: the automatic one waits.
        if (UpdateProgramNow(Window, InfoURL, [] { CountInfoactRead(); }))
            ApliParams()->SetParam(u"AutoUpdateDate"_s, AutoUpdateDateText(Clock::now()));
    };
    PITWindowServices().AutoCheckForUpdate = [](QWidget* Window, const QString& InfoURL) {
        AutoCheckForUpdate(Window, InfoURL, [] { CountInfoactRead(); });
    };
}
