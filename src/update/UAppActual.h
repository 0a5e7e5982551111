#pragma once
#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class TInetFileReader;
class TQORActualManager;

// The window of one update check and its download; at most one exists.
class TForm_AppActualProgress : public QDialog {
    Q_OBJECT
public:
    explicit TForm_AppActualProgress(QWidget* Owner);
    ~TForm_AppActualProgress() override;

    bool Silent = false;
    std::function<void()> OnAfterRead;
    QString InfoURL;
    QPointer<QWidget> Window;
    bool Retry = false;

    bool StartCheck();
    TQORActualManager* Manager() const { return m_Manager.get(); }
    QProgressBar* ProgressBar() const { return m_ProgressBar; }
    QLabel* Label2() const { return m_Label2; }
    // Shown while the installer comes over plain http.
    QLabel* PlainHttpNote() const { return m_PlainHttp; }
    // Escape or the window's close: as "Przerwij" while a check runs.
    void reject() override;

private:
    void ManagerProgress(qint64 Bytes, qint64 Max);
    void ManagerStartRead();
    void ManagerAfterRead();
    void ManagerError(TInetFileReader* Sender);
    void RetryNow();
    void Finish();
    void EnableWindow();

    std::unique_ptr<TQORActualManager> m_Manager;
    QLabel* m_Label1 = nullptr;
    QLabel* m_Label2 = nullptr;
    QLabel* m_PlainHttp = nullptr;
    QPushButton* m_Button1 = nullptr;
    QProgressBar* m_ProgressBar = nullptr;
    bool m_Finished = false;
};

// The running check's window, or null.
TForm_AppActualProgress* ProgressWindow();

bool StartProgramUpdate(QWidget* Window, const QString& InfoURL, bool Silent, std::function<void()> OnAfterRead,
                        bool KeepEnabled);
// "Aktualizuj program przez internet".
bool UpdateProgramNow(QWidget* Window, const QString& InfoURL, std::function<void()> OnAfterRead);
// The automatic check: only when the user agreed, at most once per 48 hours; it leaves
// Window enabled.
bool AutoCheckForUpdate(QWidget* Window, const QString& InfoURL, std::function<void()> OnAfterRead);
// Stops a running check; always true.
bool StopProgramUpdate();
// "Nowa wersja ...": true when the user chose "Pobierz".
bool ShowNewVersion(const QString& Info, const QString& News);
// The error window: true when the user chose "Powtórz".
bool ShowUpdateError(const QString& Text);
// Text to "AutoUpdateDate" and back (days since 1899-12-30, "." as separator).
QString AutoUpdateDateText(const QDateTime& When);
// The own version and build time the next checks compare with (tests); empty: the program's.
void SetUpdateOwnVersion(const QString& Version, const QDateTime& FileDate);
// The key the next checks verify with (tests); empty: the built-in one.
void SetUpdatePublicKey(const QByteArray& Key);
// What ends the program once the installer runs (tests); empty: a queued quit.
void SetUpdateTerminate(std::function<void()> Terminate);
// Whether the program may close before a check starts (tests); empty: every document
// window is asked, as when the program ends.
void SetUpdateCloseQuery(std::function<bool()> CloseQuery);
// "InfoactCount" + 1: what the window's update commands do after a check.
void CountInfoactRead();
// Hands the update commands to the tax-return window.
void RegisterOnlineUpdate();
