/*
 * Moves the proxy settings between three places: the user's settings with the secret store, the
 * program's one record, and the controls of the page. Loading runs from the stores (or the
 * environment) through LoadProxySettings into ProxyData and then into the controls. Saving runs
 * back from the controls through TakeProxyData and SaveProxySettings, which checks first and
 * replaces the record last. ApplyProxySettings turns a record into what HttpFetch takes. The page
 * keeps its own Loading and changed flags, so that filling the controls does not count as an edit
 * by the user.
 */
#include "update/UProxySettings.h"
#include "foundation/UCommand.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/QORError.h"
#include "platform/Questions.h"
#include "platform/SecretStore.h"
#include "platform/SettingsStore.h"

using namespace Qt::StringLiterals;

namespace {

// Names of the two passwords in the secret store. Reading and saving must use the same names, or a
// stored password is no longer found.
const QString kHttpSecret = u"ProxySettings/HTTPPassword"_s;
const QString kSocksSecret = u"ProxySettings/SocksPassword"_s;

// Default stands in for a missing value and for text that is not an unsigned number. A stored 0 is
// returned as 0, which CheckProxyData later refuses when that proxy is switched on.
quint16 ReadPort(const SettingsStore& Store, const QString& Name, quint16 Default)
{
    bool found = false;
    const QString text = Store.readValue(ProxySettingsKey(), Name, &found);
    bool ok = false;
    const uint v = text.trimmed().toUInt(&ok);
    return found && ok ? quint16(v) : Default;
}

}

// The record is made at the first call and lives until the program ends. Callers get a reference,
// so what LoadProxySettings and SaveProxySettings write is seen at once by each holder of it.
TProxyData& ProxyData()
{
    static TProxyData data;
    return data;
}

QString ProxySettingsKey() { return u"Software\\QORVA\\ProxySettings"_s; }

// Both types are reset first, so that without a settings key and without a system proxy the result
// is "no proxy"; the other fields then keep what they held. Once the key exists it decides alone:
// a stored "NoProxy" is not overruled by the environment.
void LoadProxySettings()
{
    TProxyData& d = ProxyData();
    d.HTTPType = 0;
    d.SocksType = 0;
    SettingsStore store(SettingsStore::Scope::User);
    const QString key = ProxySettingsKey();
    if (store.keyExists(key)) {
        // Only "Standard", in any case, switches the HTTP proxy on. Another text, or none, means
        // no proxy.
        d.HTTPType = store.readValue(key, u"HTTPType"_s).compare(u"Standard"_s, Qt::CaseInsensitive) == 0 ? 1 : 0;
        d.HTTPHost = store.readValue(key, u"HTTPHost"_s);
        d.HTTPPort = ReadPort(store, u"HTTPPort"_s, 8080);
        bool ok = false;
        // A numeric method is clamped to 0..2, so a stored 7 becomes 2 and fits the combo box.
        // When the value is missing or no number, the on/off value HTTPAuth decides instead, and
        // can give only none (0) or Basic (1).
        const int method = store.readValue(key, u"HTTPAuthMethod"_s).toInt(&ok);
        if (ok)
            d.HTTPAuthMethod = quint8(qBound(0, method, 2));
        else {
            const QString old = store.readValue(key, u"HTTPAuth"_s).trimmed();
            d.HTTPAuthMethod = (old == u"1"_s || old.compare(u"true"_s, Qt::CaseInsensitive) == 0) ? 1 : 0;
        }
        d.HTTPUsername = store.readValue(key, u"HTTPUsername"_s);
        d.HTTPPassword = SecretStore::Read(kHttpSecret);
        const QString socks = store.readValue(key, u"SocksType"_s);
        // The place in this list plus one is the record's number: "SOCKS4A" at index 1 gives 2.
        // "NoSocks" and unknown names match nothing and leave 0.
        static const QStringList socksNames{u"SOCKS4"_s, u"SOCKS4A"_s, u"SOCKS5"_s};
        d.SocksType = 0;
        for (int i = 0; i < socksNames.size(); ++i)
            if (socks.compare(socksNames[i], Qt::CaseInsensitive) == 0)
                d.SocksType = quint8(i + 1);
        d.SocksHost = store.readValue(key, u"SocksHost"_s);
        d.SocksPort = ReadPort(store, u"SocksPort"_s, 1080);
        d.SocksAuthorization = store.readValue(key, u"SocksAuthorization"_s).trimmed() == u"1"_s;
        d.SocksUsername = store.readValue(key, u"SocksUsername"_s);
        d.SocksPassword = SecretStore::Read(kSocksSecret);
        return;
    }
    // The system's proxy, as the desktop gives it to programs.
    const QString system = qEnvironmentVariable("http_proxy", qEnvironmentVariable("HTTP_PROXY"));
    // The upper-case variable is asked only when the lower-case one is not set at all. With
    // neither, the types stay 0 from the reset above.
    if (system.isEmpty())
        return;
    d.HTTPType = 1;
    // Cuts the variable down to host and port, in this order: scheme, path, then user data.
    // "u:p@proxy:3128/path" becomes "u:p@proxy:3128", then "proxy:3128", which gives host "proxy"
    // and port 3128. The part before "@" has to go before the colon is looked for, because its own
    // colon would be found first. A user name given there is not taken over.
    QString rest = system.trimmed();
    const qsizetype scheme = rest.indexOf(u"://"_s);
    if (scheme >= 0)
        rest = rest.mid(scheme + 3);
    rest = rest.section(u'/', 0, 0);
    rest = rest.section(u'@', -1);
    const qsizetype colon = rest.indexOf(u':');
    bool ok = false;
    const uint port = colon >= 0 ? rest.mid(colon + 1).toUInt(&ok) : 0;
    if (colon < 0 || !ok || port > 65535) {
        d.HTTPHost.clear();
        d.HTTPPort = 8080;
    } else {
        d.HTTPHost = rest.left(colon);
        d.HTTPPort = quint16(port);
    }
}

// Only a proxy that is switched on is checked, so leftovers in the hidden fields of an unused one
// do not block saving. The order of the tests (server, port, user) decides which message the user
// sees when several things are wrong.
void CheckProxyData(const TProxyData& D)
{
    if (D.HTTPType == 1) {
        if (D.HTTPHost.isEmpty())
            throw EQORError(u"Nie został podany adres serwera proxy HTTP !"_s);
        // The same limit of 65530 is used in TakeProxyData, which turns a larger typed number into
        // 0 so that it fails here.
        if (D.HTTPPort == 0 || D.HTTPPort > 65530)
            throw EQORError(u"Nieprawidłowy numer portu serwera proxy HTTP !"_s);
        if (D.HTTPAuthMethod != 0 && D.HTTPUsername.isEmpty())
            throw EQORError(u"Nie została podana nazwa użytkownika dla serwera proxy HTTP !"_s);
    }
    if (D.SocksType != 0) {
        if (D.SocksHost.isEmpty())
            throw EQORError(u"Nie został podany adres serwera SOCKS !"_s);
        if (D.SocksPort == 0 || D.SocksPort > 65530)
            throw EQORError(u"Nieprawidłowy numer portu serwera SOCKS !"_s);
        if (D.SocksAuthorization && D.SocksUsername.isEmpty())
            throw EQORError(u"Nie została podana nazwa użytkownika dla serwera SOCKS !"_s);
    }
}

// The order matters: check, write the settings, flush, store the passwords, replace the record. A
// record refused by the check has changed nothing.
void SaveProxySettings(const TProxyData& D)
{
    CheckProxyData(D);
    SettingsStore store(SettingsStore::Scope::User);
    const QString key = ProxySettingsKey();
    if (!store.createKey(key))
        throw EQORError(u"Błąd otwarcia rejestru"_s);
    // Indexed by SocksType, so the order must follow the record's numbers; a number outside the
    // list is written as "NoSocks". LoadProxySettings has the same names without the first entry
    // and therefore adds one.
    static const QStringList socksNames{u"NoSocks"_s, u"SOCKS4"_s, u"SOCKS4A"_s, u"SOCKS5"_s};
    store.writeValue(key, u"HTTPType"_s, D.HTTPType == 1 ? u"Standard"_s : u"NoProxy"_s);
    store.writeValue(key, u"HTTPHost"_s, D.HTTPHost);
    store.writeValue(key, u"HTTPPort"_s, QString::number(D.HTTPPort));
    store.writeValue(key, u"HTTPAuthMethod"_s, QString::number(D.HTTPAuthMethod));
    store.writeValue(key, u"HTTPUsername"_s, D.HTTPUsername);
    store.writeValue(key, u"SocksType"_s, socksNames.value(D.SocksType, socksNames[0]));
    store.writeValue(key, u"SocksHost"_s, D.SocksHost);
    store.writeValue(key, u"SocksPort"_s, QString::number(D.SocksPort));
    store.writeValue(key, u"SocksAuthorization"_s, D.SocksAuthorization ? u"1"_s : u"0"_s);
    store.writeValue(key, u"SocksUsername"_s, D.SocksUsername);
    // Passwords never go into the settings file.
    store.deleteValue(key, u"HTTPPassword"_s);
    store.deleteValue(key, u"SocksPassword"_s);
    // A failed flush throws before the passwords and the record in memory are touched, so both
    // keep their former state.
    if (!store.flush())
        throw EQORError(u"Błąd otwarcia rejestru"_s);
    // An empty password removes the entry, so that a password the user cleared does not come back
    // at the next load.
    if (D.HTTPPassword.isEmpty())
        SecretStore::Remove(kHttpSecret);
    else
        SecretStore::Write(kHttpSecret, D.HTTPPassword);
    if (D.SocksPassword.isEmpty())
        SecretStore::Remove(kSocksSecret);
    else
        SecretStore::Write(kSocksSecret, D.SocksPassword);
    // Reached only when nothing above threw: the running program goes on with its former proxy
    // after a failed save.
    ProxyData() = D;
}

// The HTTP fields are filled only for type 1 and otherwise stay as HttpFetch::Proxy sets them up.
// The SOCKS fields are copied in each case; there SocksType 0 tells that none is used. D is
// neither checked nor stored here.
HttpFetch::Proxy ApplyProxySettings(const TProxyData& D)
{
    HttpFetch::Proxy p;
    p.HttpProxy = D.HTTPType == 1;
    if (p.HttpProxy) {
        p.HttpHost = D.HTTPHost;
        p.HttpPort = D.HTTPPort;
        p.HttpAuthMethod = D.HTTPAuthMethod;
        p.HttpUser = D.HTTPUsername;
        p.HttpPassword = D.HTTPPassword;
    }
    p.SocksType = D.SocksType;
    p.SocksHost = D.SocksHost;
    p.SocksPort = D.SocksPort;
    p.SocksAuthorization = D.SocksAuthorization;
    p.SocksUser = D.SocksUsername;
    p.SocksPassword = D.SocksPassword;
    return p;
}

// --- The page ------------------------------------------------------------------------------------------

namespace {

// Gives the widget back, so that a label can be made, named and put into a row within one
// expression.
QWidget* named(QWidget* W, const QString& Name)
{
    W->setObjectName(Name);
    return W;
}

// A port: digits only.
QLineEdit* portEdit(const QString& Name, QWidget* Parent)
{
    auto* e = new QLineEdit(Parent);
    e->setObjectName(Name);
    // Empty text and up to nine digits pass, so 70000 can be typed. The range is judged later, by
    // TakeProxyData and CheckProxyData. The field owns the validator and deletes it.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,9}"_s), e));
    return e;
}

}   // namespace

// The HTTP proxy's tab: its kind, server, port, authentication, user and password.
void TProxySettingsPage::buildHttpTab()
{
    auto* http = new QWidget(PgcMain);
    http->setObjectName(u"TbsHTTPProxy"_s);
    auto* hf = new QFormLayout(http);
    CbxHTTPProxyType = new QComboBox(http);
    CbxHTTPProxyType->setObjectName(u"CbxHTTPProxyType"_s);
    // The index of an item is the value of HTTPType, so the items must keep their order:
    // UpdateVisibility, ShowProxyData and TakeProxyData all rely on it.
    CbxHTTPProxyType->addItems({u"Bez serwera proxy."_s, u"Standardowy serwer proxy."_s});
    hf->addRow(named(new QLabel(u"Typ serwera proxy HTTP"_s, http), u"LblHTTPProxyType"_s), CbxHTTPProxyType);
    EdtHTTPProxyServer = new QLineEdit(http);
    EdtHTTPProxyServer->setObjectName(u"EdtHTTPProxyServer"_s);
    auto* lServer = named(new QLabel(u"Adres serwera"_s, http), u"LblHTTPProxyServer"_s);
    hf->addRow(lServer, EdtHTTPProxyServer);
    EdtHTTPProxyPort = portEdit(u"EdtHTTPProxyPort"_s, http);
    auto* lPort = named(new QLabel(u"Port"_s, http), u"LblHTTPProxyPort"_s);
    hf->addRow(lPort, EdtHTTPProxyPort);
    CbxHTTPAuthenticationMethod = new QComboBox(http);
    CbxHTTPAuthenticationMethod->setObjectName(u"CbxHTTPAuthenticationMethod"_s);
    // The index is the value of HTTPAuthMethod: 0 none, 1 Basic, 2 NTLM.
    CbxHTTPAuthenticationMethod->addItems({u"Nie wymaga autoryzacji."_s, u"Basic"_s, u"NTLM"_s});
    auto* lMethod = named(new QLabel(u"Typ autoryzacji"_s + u" ("_s + u"Proxy HTTP"_s + u")"_s, http),
                          u"LblHTTPAuthenticationMethod"_s);
    hf->addRow(lMethod, CbxHTTPAuthenticationMethod);
    EdtHTTPProxyUser = new QLineEdit(http);
    EdtHTTPProxyUser->setObjectName(u"EdtHTTPProxyUser"_s);
    auto* lUser = named(new QLabel(u"Użytkownik"_s, http), u"LblHTTPProxyUser"_s);
    hf->addRow(lUser, EdtHTTPProxyUser);
    EdtHTTPProxyPassword = new QLineEdit(http);
    EdtHTTPProxyPassword->setObjectName(u"EdtHTTPProxyPassword"_s);
    EdtHTTPProxyPassword->setEchoMode(QLineEdit::Password);
    auto* lPassword = named(new QLabel(u"Hasło"_s, http), u"LblHTTPProxyPassword"_s);
    hf->addRow(lPassword, EdtHTTPProxyPassword);
    // Labels stand beside their fields because UpdateVisibility hides a row widget by widget. The
    // type box is left out on purpose: once hidden, it could not be used to switch the proxy on
    // again.
    m_HttpServerRow = {lServer, EdtHTTPProxyServer, lPort, EdtHTTPProxyPort, lMethod, CbxHTTPAuthenticationMethod};
    // Kept apart from the server widgets because these need a second condition, an authentication
    // method other than none.
    m_HttpUserRow = {lUser, EdtHTTPProxyUser, lPassword, EdtHTTPProxyPassword};
    PgcMain->addTab(http, u"Proxy HTTP"_s);
}

// The SOCKS proxy's tab: its kind, server, port, whether it asks to log in, user and password.
void TProxySettingsPage::buildSocksTab()
{
    auto* socks = new QWidget(PgcMain);
    socks->setObjectName(u"TbsSocks"_s);
    auto* sf = new QFormLayout(socks);
    CbxSocksType = new QComboBox(socks);
    CbxSocksType->setObjectName(u"CbxSocksType"_s);
    // The index is the value of SocksType, 0 for none up to 3 for SOCKS5.
    CbxSocksType->addItems({u"Bez serwera socks."_s, u"SOCKS4"_s, u"SOCKS4A"_s, u"SOCKS5"_s});
    sf->addRow(named(new QLabel(u"Typ serwera proxy SOCKS"_s, socks), u"LblSocksType"_s), CbxSocksType);
    EdtSocksServer = new QLineEdit(socks);
    EdtSocksServer->setObjectName(u"EdtSocksServer"_s);
    auto* lsServer = named(new QLabel(u"Adres serwera"_s, socks), u"LblSocksServer"_s);
    sf->addRow(lsServer, EdtSocksServer);
    EdtSocksPort = portEdit(u"EdtSocksPort"_s, socks);
    auto* lsPort = named(new QLabel(u"Port"_s, socks), u"LblSocksPort"_s);
    sf->addRow(lsPort, EdtSocksPort);
    CbxSocksRequiresAuthorization = new QCheckBox(u"Serwer wymaga autoryzacji."_s, socks);
    CbxSocksRequiresAuthorization->setObjectName(u"CbxSocksRequiresAuthorization"_s);
    sf->addRow(CbxSocksRequiresAuthorization);
    EdtSocksUser = new QLineEdit(socks);
    EdtSocksUser->setObjectName(u"EdtSocksUser"_s);
    auto* lsUser = named(new QLabel(u"Użytkownik"_s, socks), u"LblSocksUser"_s);
    sf->addRow(lsUser, EdtSocksUser);
    EdtSocksPassword = new QLineEdit(socks);
    EdtSocksPassword->setObjectName(u"EdtSocksPassword"_s);
    EdtSocksPassword->setEchoMode(QLineEdit::Password);
    auto* lsPassword = named(new QLabel(u"Hasło"_s, socks), u"LblSocksPassword"_s);
    sf->addRow(lsPassword, EdtSocksPassword);
    // The check box belongs to this list: it shows with any SOCKS type and itself decides whether
    // the user and password rows show.
    m_SocksServerRow = {lsServer, EdtSocksServer, lsPort, EdtSocksPort, CbxSocksRequiresAuthorization};
    m_SocksUserRow = {lsUser, EdtSocksUser, lsPassword, EdtSocksPassword};
    PgcMain->addTab(socks, u"Proxy SOCKS"_s);
}

// Builds the controls and connects them, but reads no settings; the caller has to call Load for
// that.
TProxySettingsPage::TProxySettingsPage(QWidget* Parent)
    : QWidget(Parent)
{
    setObjectName(u"ProxySettingsPage"_s);
    auto* outer = new QVBoxLayout(this);
    PgcMain = new QTabWidget(this);
    PgcMain->setObjectName(u"PgcMain"_s);
    outer->addWidget(PgcMain);

    // The tab widget must exist by now, as both methods make their page a child of it. They must
    // also run before the connections and UpdateVisibility below, which use the controls they
    // create.
    buildHttpTab();
    buildSocksTab();

    m_Note = new QLabel(u"Brak systemowego magazynu haseł: hasła serwerów proxy są zapisywane bez szyfrowania "
                        u"w pliku dostępnym tylko dla Ciebie."_s,
                        this);
    m_Note->setObjectName(u"l_PasswordNote"_s);
    m_Note->setWordWrap(true);
    // Stays hidden until Load or Apply has asked the secret store how it keeps passwords.
    m_Note->hide();
    outer->addWidget(m_Note);

    // These boxes decide which rows are seen, so a change updates the rows and also counts as an
    // edit. The text fields further down only count as an edit.
    for (QComboBox* c : {CbxHTTPProxyType, CbxHTTPAuthenticationMethod, CbxSocksType})
        connectCommand(c, &QComboBox::currentIndexChanged, this, [this] {
            UpdateVisibility();
            MarkChanged();
        });
    connectCommand(CbxSocksRequiresAuthorization, &QCheckBox::toggled, this, [this] {
        UpdateVisibility();
        MarkChanged();
    });
    for (QLineEdit* e : {EdtHTTPProxyServer, EdtHTTPProxyPort, EdtHTTPProxyUser, EdtHTTPProxyPassword, EdtSocksServer,
                         EdtSocksPort, EdtSocksUser, EdtSocksPassword})
        connectCommand(e, &QLineEdit::textChanged, this, [this] { MarkChanged(); });
    // No signal has come yet, so the rows for the first items ("none") are hidden by a direct
    // call.
    UpdateVisibility();
}

// While ShowProxyData fills the controls their signals arrive here too; Loading keeps them from
// counting as edits. Otherwise Changed is emitted at each edit, not only at the first.
void TProxySettingsPage::MarkChanged()
{
    if (Loading)
        return;
    m_Modified = true;
    Q_EMIT Changed();
}

// The user rows need both conditions: a standard proxy with method 0 shows the server and port but
// no user or password. Hiding a field does not clear it, and TakeProxyData reads hidden fields as
// well.
void TProxySettingsPage::UpdateVisibility()
{
    const bool http = CbxHTTPProxyType->currentIndex() == 1;
    for (QWidget* w : m_HttpServerRow)
        w->setVisible(http);
    for (QWidget* w : m_HttpUserRow)
        w->setVisible(http && CbxHTTPAuthenticationMethod->currentIndex() > 0);
    const bool socks = CbxSocksType->currentIndex() > 0;
    for (QWidget* w : m_SocksServerRow)
        w->setVisible(socks);
    for (QWidget* w : m_SocksUserRow)
        w->setVisible(socks && CbxSocksRequiresAuthorization->isChecked());
}

// Puts D into the controls only; neither the program's record nor the stores change. Hidden fields
// are filled too, so their values are there when the user switches a proxy on.
void TProxySettingsPage::ShowProxyData(const TProxyData& D)
{
    Loading = true;
    CbxHTTPProxyType->setCurrentIndex(D.HTTPType);
    EdtHTTPProxyServer->setText(D.HTTPHost);
    EdtHTTPProxyPort->setText(QString::number(D.HTTPPort));
    CbxHTTPAuthenticationMethod->setCurrentIndex(D.HTTPAuthMethod);
    EdtHTTPProxyUser->setText(D.HTTPUsername);
    EdtHTTPProxyPassword->setText(D.HTTPPassword);
    CbxSocksType->setCurrentIndex(D.SocksType);
    EdtSocksServer->setText(D.SocksHost);
    EdtSocksPort->setText(QString::number(D.SocksPort));
    CbxSocksRequiresAuthorization->setChecked(D.SocksAuthorization);
    EdtSocksUser->setText(D.SocksUsername);
    EdtSocksPassword->setText(D.SocksPassword);
    // Called directly because setting a box to the index it already has sends no signal.
    UpdateVisibility();
    Loading = false;
    // The controls now equal D, so there is nothing to save.
    m_Modified = false;
}

// Reads the stores anew and so replaces the program's record as well; edits not yet applied are
// lost.
void TProxySettingsPage::Load()
{
    LoadProxySettings();
    ShowProxyData(ProxyData());
    m_Note->setVisible(!SecretStore::DesktopStoreAvailable() || SecretStore::StoredInClear());
    PgcMain->setCurrentIndex(0);
}

// Neither checks the values nor tells the user anything: Ok reports only whether both ports are
// numbers, and the rest is left to CheckProxyData.
TProxyData TProxySettingsPage::TakeProxyData(bool* Ok) const
{
    // Starts from the current record, so a type box without a selection (index -1) keeps the type
    // in use.
    TProxyData d = ProxyData();
    bool ok = true;
    if (CbxHTTPProxyType->currentIndex() >= 0)
        d.HTTPType = quint8(CbxHTTPProxyType->currentIndex());
    d.HTTPHost = EdtHTTPProxyServer->text();
    bool portOk = false;
    // Read into a wide number, because the cut to 16 bits below would turn 70000 into 4464, a port
    // that looks valid. An empty field is not a number and makes Ok false, even when its proxy is
    // switched off.
    const qulonglong httpPort = EdtHTTPProxyPort->text().toULongLong(&portOk);
    ok = ok && portOk;
    d.HTTPPort = quint16(httpPort);
    d.HTTPAuthMethod = quint8(qMax(0, CbxHTTPAuthenticationMethod->currentIndex()));
    d.HTTPUsername = EdtHTTPProxyUser->text();
    d.HTTPPassword = EdtHTTPProxyPassword->text();
    if (CbxSocksType->currentIndex() >= 0)
        d.SocksType = quint8(CbxSocksType->currentIndex());
    d.SocksHost = EdtSocksServer->text();
    const qulonglong socksPort = EdtSocksPort->text().toULongLong(&portOk);
    ok = ok && portOk;
    d.SocksPort = quint16(socksPort);
    d.SocksAuthorization = CbxSocksRequiresAuthorization->isChecked();
    d.SocksUsername = EdtSocksUser->text();
    d.SocksPassword = EdtSocksPassword->text();
    // A port above 65530 is refused, not cut to a valid-looking number, when it matters.
    if (d.HTTPType == 1 && httpPort > 65530)
        d.HTTPPort = 0;
    // With SOCKS on, a typed 70000 becomes 0 here and CheckProxyData refuses it.
    if (d.SocksType != 0 && socksPort > 65530)
        d.SocksPort = 0;
    if (Ok)
        *Ok = ok;
    return d;
}

// On a refusal the page stays marked as modified and the controls keep their text, so the user can
// correct the entry and try again. TFrame_ProxyParams and the dialog below stay open on false.
bool TProxySettingsPage::Apply()
{
    bool ok = false;
    const TProxyData d = TakeProxyData(&ok);
    if (!ok) {
        Questions::message(u"Numer portu musi być liczbą."_s, u"Błąd"_s, Questions::Kind::Error);
        return false;
    }
    // Only EQORError is turned into a message; another exception goes on to the caller.
    try {
        SaveProxySettings(d);
    } catch (const EQORError& e) {
        Questions::message(e.text(), u"Błąd"_s, Questions::Kind::Error);
        return false;
    }
    m_Modified = false;
    // Asked again, because saving may have changed how the passwords are kept.
    m_Note->setVisible(!SecretStore::DesktopStoreAvailable() || SecretStore::StoredInClear());
    return true;
}

// The page comes back already filled from the stores. TFrame_ProxyParams casts the result to
// TProxySettingsPage, so it must stay of that type.
QWidget* CreateProxySettingsPage(QWidget* Parent)
{
    auto* page = new TProxySettingsPage(Parent);
    page->Load();
    return page;
}

// The result is true only when the dialog was closed with "Akceptuj". What "Zastosuj" has stored
// stays stored even if the user then cancels.
bool ShowProxySetup(QWidget* Owner)
{
    QDialog dialog(Owner);
    dialog.setObjectName(u"FrmProxySetup"_s);
    dialog.setWindowTitle(u"Ustawienia serwera proxy"_s);
    auto* layout = new QVBoxLayout(&dialog);
    auto* page = new TProxySettingsPage(&dialog);
    page->Load();
    layout->addWidget(page);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(u"Akceptuj"_s, &dialog);
    ok->setObjectName(u"BtnOK"_s);
    ok->setDefault(true);
    auto* cancel = new QPushButton(u"Anuluj"_s, &dialog);
    cancel->setObjectName(u"BtnCancel"_s);
    auto* use = new QPushButton(u"&Zastosuj"_s, &dialog);
    use->setObjectName(u"BtnUse"_s);
    use->setEnabled(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(use);
    layout->addLayout(buttons);
    // The button is enabled by the first edit; the Load above caused no Changed, so it starts
    // disabled.
    QObject::connect(page, &TProxySettingsPage::Changed, use, [use] { use->setEnabled(true); });
    // Captures the local variables by reference, which holds because exec() below does not return
    // before the dialog is closed. A refused entry leaves the dialog open.
    connectCommand(ok, &QPushButton::clicked, &dialog, [&] {
        if (page->Apply())
            dialog.accept();
    });
    // After a refusal the button stays enabled, as the edits are still not stored.
    connectCommand(use, &QPushButton::clicked, &dialog, [&] {
        if (page->Apply())
            use->setEnabled(false);
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return dialog.exec() == QDialog::Accepted;
}
