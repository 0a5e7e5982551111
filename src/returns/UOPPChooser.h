#pragma once
#include "returns/UOPPList.h"

#include <QDialog>
#include <QTextBrowser>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;
class TForm_SpisOPP;

// The viewer of the chooser: every page, style sheet and picture comes from
// the window's list, never from disk or the network.
class TOPPViewer : public QTextBrowser {
    Q_OBJECT
public:
    explicit TOPPViewer(TForm_SpisOPP* form);
    QVariant loadResource(int type, const QUrl& name) override;

private:
    TForm_SpisOPP* FForm;
};

// "Wybór OPP dla 1% podatku": the OPP list with a search box and a random choice.
class TForm_SpisOPP : public QDialog {
    Q_OBJECT
public:
    explicit TForm_SpisOPP(QWidget* parent = nullptr);
    ~TForm_SpisOPP() override;

    // Before the window is shown: names are plain text and the caption says
    // the list is for reading.
    void SetBrowseOnly(bool Value);
    bool BrowseOnly() const { return FBrowseOnly; }
    void ShowPage(int Page);
    int CurrentPage() const { return FCurrentPage; }
    int ChosenOPPNumber() const { return FChosenOPPNumber; }
    TSpisOPP& SpisOPP() { return *FSpisOPP; }

    // Answers of the viewer: an "SPISOPP?n" page or a record named like the
    // file ("." becomes "_"); a "res://" picture.
    QString FrameViewer1StringsRequest(const QString& Name) const;
    QByteArray FrameViewer1ImageRequest(const QString& Name) const;
    // Every link ends here; only page, choice, http(s) and mailto links act.
    void FrameViewer1HotSpotTargetClick(const QString& Target);

    void Timer1Timer();
    void buttonPowiekszClick();
    void buttonPomniejszClick();
    void b_losowoClick();

    TOPPViewer* FrameViewer1 = nullptr;
    QWidget* p_top = nullptr;
    QLineEdit* e_Szukaj = nullptr;
    QToolButton* buttonPowieksz = nullptr;
    QToolButton* buttonPomniejsz = nullptr;
    QPushButton* b_losowo = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ChangeFontSize(int delta);

    std::unique_ptr<TSpisOPP> FSpisOPP;
    bool FBrowseOnly = false;
    int FChosenOPPNumber = 0;
    int FLastRandomIndex = 0;
    int FCurrentPage = 1;
    bool FShown = false;
};

// Hands the windows the OPP list to browse.
void RegisterOPPListWindow();
// Shows the chooser modally; true with the clicked organisation's name and KRS.
bool ChooseOPP(QWidget* Owner, QString& Name, QString& KRS);
// The web and mail links of the list that may be handed to the desktop.
bool IsOpenableOPPLink(const QString& Target);
