#pragma once
// The progress of a set being read into a document window, with "Przerwij". It stands only
// once a load has gone on for a moment: a set of a family's returns never shows it. Between
// steps the program's windows keep painting; the user's input elsewhere waits until the load
// ends, so nothing can change the window the load may have to leave as it was.
#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <memory>

class QDialog;
class QLabel;
class QProgressBar;
class QWidget;

class TLoadProgress {
public:
    TLoadProgress(QWidget* Parent, const QString& Title);
    ~TLoadProgress();
    TLoadProgress(const TLoadProgress&) = delete;
    TLoadProgress& operator=(const TLoadProgress&) = delete;

    // Done of the load's Total documents are read (Calculating: calculated); false once the
    // user has stopped.
    bool Step(bool Calculating, qint64 Done, qint64 Total);
    bool Stopped() const { return FStopped; }
    // How long a load runs before its window stands.
    static constexpr int ShowAfterMs = 400;

private:
    void show();

    QWidget* FParent;
    QString FTitle;
    QElapsedTimer FClock;
    bool FStopped = false;
    std::unique_ptr<QDialog> FWindow;
    QLabel* FLabel = nullptr;
    QProgressBar* FBar = nullptr;
};

// Sees each step of a load in a window after the window; false stops the load there. With
// ShowAtOnce the window stands from the first step.
struct TLoadProgressHook {
    std::function<bool(bool Calculating, qint64 Done, qint64 Total)> Step;
    bool ShowAtOnce = false;
};
TLoadProgressHook& LoadProgressHook();
