#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "update/UInetFileReader.h"

// Reads a version text "V_a.b.c.d" (up to four 16-bit parts, missing parts 0). False
// when the text is invalid.
bool ParseVersionText(const QString& Text, qint64& Number);
// -2 when either text is invalid, else -1, 0 or 1 as A is older, equal or newer.
int CompareVersionTexts(const QString& A, const QString& B);

// Download addresses with their weights. A weight that is not a whole number counts 0, a
// missing one 1; a single address is drawn whatever its weight.
class TListaAdresow {
public:
    void Add(const QString& Address, const QString& Weight);
    // One address drawn by weight; empty when none can be drawn.
    QString ChooseAddress() const;
    int Count() const { return int(m_Addresses.size()); }

private:
    QStringList m_Addresses;
    QStringList m_Weights;
};

// A line of [URLs] split into its address and weight: at the first "=", except that an
// "=" of the address's query belongs to it; there the weight is the whole number after
// the last "=", and a line without one has none.
void SplitAddressLine(const QString& Line, QString& Address, QString& Weight);
// The addresses of the lines that name FileName, https ones only when there are any.
TListaAdresow DownloadAddresses(const QStringList& Lines, const QString& FileName);

// The most the information file may hold: it is a few hundred bytes.
inline constexpr qint64 InfoFileMaxBytes = 64 * 1024;

// The highest release a verified information file has announced ("Build" of [param]), kept
// in the settings: an older one after it is a replay and is refused.
QString HighestAnnouncedBuild();

// One update check: the information file, the decision and the installer download.
class TQORActualManager {
public:
    TQORActualManager();
    ~TQORActualManager();

    QString InfoFileName;
    bool Silent = false;
    // The running program's version ("1.1.0.0") and build time.
    QString OwnVersion;
    QDateTime OwnFileDate;

    std::function<void(TInetFileReader* Sender)> OnError;
    std::function<void()> OnAfterRead;
    std::function<void(void* Sender, qint64 Bytes, qint64 Max)> OnProgress;
    std::function<void()> OnStartRead;
    // The new-version window; true when the user chose to download.
    std::function<bool(const QString& Info, const QString& News)> OnShowNewVersion;

    void Start();
    void Stop();

    TInetFileReader& InfoReader() { return *m_InfoReader; }
    TActualSelfApplication& Installer() { return *m_Installer; }

    // Values read from the information file.
    QString Opis, FileName;
    qint64 Size = 0;
    QDateTime BuildDate;
    QString Build = QStringLiteral("0.0.0.0");
    QStringList News;
    QString NewsURL;
    QString OpisTest, FileNameTest;
    qint64 SizeTest = 0;
    QDateTime BuildDateTest;
    QString BuildTest;
    QStringList URLs;

    void ParseUpdateInfo(const QByteArray& Bytes);
    int CompareWithOwnVersion(const QString& BuildText, const QDateTime& BuildDateValue) const;

private:
    void DecideUpdate();
    // False, with the information reader's failure reported, when Build is older than the
    // highest release announced before; otherwise a newer Build becomes that release.
    bool AcceptAnnouncedBuild();

    bool Stopped = false;
    std::unique_ptr<TInetFileReader> m_InfoReader;
    std::unique_ptr<TActualSelfApplication> m_Installer;
};
