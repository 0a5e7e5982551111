#pragma once
#include <QString>
#include <QWidget>

#include "platform/HttpFetch.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The proxy through which the online update reaches its server.
struct TProxyData {
    quint8 HTTPType = 0;          // 0 none, 1 standard HTTP proxy
    QString HTTPHost;
    quint16 HTTPPort = 0;
    quint8 HTTPAuthMethod = 0;    // 0 none, 1 Basic, 2 NTLM
    QString HTTPUsername;
    QString HTTPPassword;
    quint8 SocksType = 0;         // 0 none, 1 SOCKS4, 2 SOCKS4A, 3 SOCKS5
    QString SocksHost;
    quint16 SocksPort = 0;
    bool SocksAuthorization = false;
    QString SocksUsername;
    QString SocksPassword;
};

// The program's one record; read and written on the main thread only.
TProxyData& ProxyData();

// Settings key of the proxy (user settings store).
QString ProxySettingsKey();
// Fills ProxyData from the settings; without stored settings the system's proxy
// (the http_proxy variable) gives the HTTP proxy.
void LoadProxySettings();
// Throws EQORError with the first failing message.
void CheckProxyData(const TProxyData& Data);
// Checks Data, stores it and makes it the program's record. Passwords go to the secret
// store, never into the settings. Throws EQORError when refused; nothing is stored then.
void SaveProxySettings(const TProxyData& Data);
// The record as the HTTP client of one download takes it.
HttpFetch::Proxy ApplyProxySettings(const TProxyData& Data);

// "Ustawienia serwera proxy": the two pages of the proxy settings, for the options
// dialog's "Internet" page and for the update's error window.
class TProxySettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit TProxySettingsPage(QWidget* Parent = nullptr);
    // Stored settings into the controls.
    void Load();
    // Controls into the settings; false (after telling the user) when they were refused.
    bool Apply();
    // The controls as a record, unchecked (the ports as typed, cut to 16 bits); Ok false
    // when a port field holds no number.
    TProxyData TakeProxyData(bool* Ok = nullptr) const;
    void ShowProxyData(const TProxyData& Data);
    bool Modified() const { return m_Modified; }
    // The note shown when passwords are kept unencrypted.
    QLabel* ClearTextNote() const { return m_Note; }

Q_SIGNALS:
    void Changed();

private:
    void buildHttpTab();
    void buildSocksTab();
    void UpdateVisibility();
    void MarkChanged();

    QTabWidget* PgcMain = nullptr;
    QComboBox* CbxHTTPProxyType = nullptr;
    QLineEdit* EdtHTTPProxyServer = nullptr;
    QLineEdit* EdtHTTPProxyPort = nullptr;
    QComboBox* CbxHTTPAuthenticationMethod = nullptr;
    QLineEdit* EdtHTTPProxyUser = nullptr;
    QLineEdit* EdtHTTPProxyPassword = nullptr;
    QComboBox* CbxSocksType = nullptr;
    QLineEdit* EdtSocksServer = nullptr;
    QLineEdit* EdtSocksPort = nullptr;
    QCheckBox* CbxSocksRequiresAuthorization = nullptr;
    QLineEdit* EdtSocksUser = nullptr;
    QLineEdit* EdtSocksPassword = nullptr;
    QList<QWidget*> m_HttpServerRow, m_HttpUserRow, m_SocksServerRow, m_SocksUserRow;
    QLabel* m_Note = nullptr;
    bool Loading = false;
    bool m_Modified = false;
};

// The page for the options dialog's registry (the "Internet" page's proxy part).
QWidget* CreateProxySettingsPage(QWidget* Parent);

// "Ustawienia serwera proxy" as a dialog of its own (the update's error window).
// True when the user stored settings ("Akceptuj").
bool ShowProxySetup(QWidget* Owner);
