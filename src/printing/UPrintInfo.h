#pragma once
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStringList>

#include <functional>

#include "foundation/controls/UQORForm.h"

class QPushButton;
class QScreen;
class QTextBrowser;
class TPrintInfo;

// The small window at the top right corner of the screen that shows the steps
// of a print job, with a button that asks for the job to be broken off.
class TPrintInfoForm : public TQORForm {
    Q_OBJECT
public:
    explicit TPrintInfoForm(TPrintInfo* Info);
    ~TPrintInfoForm() override;

    QTextBrowser* HTMLInfo = nullptr;
    QPushButton* BtnStop = nullptr;
    TPrintInfo* Info() const { return FInfo; }
    void ShowLines(const QStringList& Lines);
    void ArrangeControls();
    // Whole on the screen that shows its owner (the print window, else the main window),
    // at that screen's top right corner.
    void PlaceAtTopRight();

public Q_SLOTS:
    // Esc works the stop button.
    void reject() override;

protected:
    // Closing hides the window; it is not freed and breaks nothing off.
    void closeEvent(QCloseEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void moveEvent(QMoveEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    QScreen* OwnerScreen() const;
    QPointer<TPrintInfo> FInfo;
    QSize FPlacedFrame;   // the frame the window was placed with
};

// Holds the status window and its lines. Showing nests: the window stays up
// until every BeginShow has had its EndShow, so jobs in a row share it.
class TPrintInfo : public QObject {
    Q_OBJECT
public:
    explicit TPrintInfo(QObject* Owner = nullptr);
    ~TPrintInfo() override;

    std::function<void(TPrintInfo* Sender)> OnBreak;
    bool AutoBR = false;
    bool Center = false;

    void BeginShow();
    void EndShow();
    // Nothing while there is no window.
    void AddLine(const QString& Text);
    void Clear();

    const QStringList& Lines() const { return FLines; }
    TPrintInfoForm* Form() const { return FForm; }
    int ShowCount() const { return FShowCount; }
    void DoBreak();

private:
    QStringList FLines;
    QPointer<TPrintInfoForm> FForm;
    int FShowCount = 0;
};
