#pragma once
// The progress of an export or print made page by page: "Strona n z N" and "Przerwij".
// Between pages the program's windows keep painting; the user's input elsewhere waits
// until the export ends, so the documents being written cannot change under it.
#include <QString>

#include <functional>
#include <memory>

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

class TExportProgress {
public:
    TExportProgress(QWidget* Parent, const QString& Title, int Pages);
    ~TExportProgress();
    TExportProgress(const TExportProgress&) = delete;
    TExportProgress& operator=(const TExportProgress&) = delete;

    // Page Page of the whole is about to be made; false once the user has stopped.
    bool Step(int Page);
    bool Stopped() const { return FStopped; }

private:
    int FPages;
    bool FStopped = false;
    std::unique_ptr<QDialog> FWindow;
    QLabel* FLabel = nullptr;
    QProgressBar* FBar = nullptr;
    QPushButton* FStop = nullptr;
};

// Sees each step of an export (page, of pages) after the window; false stops the export there.
std::function<bool(int Page, int Pages)>& ExportProgressHook();

// Held while an export runs: a second one asked for meanwhile (from a window that kept
// painting) does not start.
class TExportRun {
public:
    TExportRun();
    ~TExportRun();
    TExportRun(const TExportRun&) = delete;
    TExportRun& operator=(const TExportRun&) = delete;
    // False when another export already runs: this one must not.
    bool Started() const { return FStarted; }

private:
    bool FStarted;
};
