/*
 * Shows a modal window with a page count and a stop button while an export runs, and keeps two
 * exports from overlapping. The exporter takes a TExportRun first, then makes a TExportProgress
 * and calls Step before each page. Step lets waiting events run, so a click on the button arrives
 * there and comes back as false.
 */
#include "printing/UExportProgress.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// One flag for the whole program, set and cleared by TExportRun.
bool& running()
{
    static bool value = false;
    return value;
}

QString PageText(int Page, int Pages)
{
    return u"Strona %1 z %2"_s.arg(Page).arg(Pages);
}
}   // namespace

// Returned by reference so that a caller can assign it; while it is empty, Step skips it.
std::function<bool(int Page, int Pages)>& ExportProgressHook()
{
    static std::function<bool(int, int)> hook;
    return hook;
}

TExportProgress::TExportProgress(QWidget* Parent, const QString& Title, int Pages)
    : FPages(std::max(Pages, 1)), FWindow(std::make_unique<QDialog>(Parent ? Parent->window() : nullptr))
{
    QDialog& w = *FWindow;
    w.setObjectName(u"Form_ExportProgress"_s);
    w.setWindowTitle(Title);
    // Input to the other windows waits; their painting does not.
    w.setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(&w);
    FLabel = new QLabel(PageText(0, FPages), &w);
    FLabel->setObjectName(u"l_Page"_s);
    layout->addWidget(FLabel);
    FBar = new QProgressBar(&w);
    FBar->setObjectName(u"pb_Pages"_s);
    // A range of 0 to 0 would make a Qt progress bar a busy indicator, hence FPages of at least 1.
    FBar->setRange(0, FPages);
    FBar->setValue(0);
    FBar->setMinimumWidth(320);
    layout->addWidget(FBar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    FStop = new QPushButton(u"Przerwij"_s, &w);
    FStop->setObjectName(u"b_Break"_s);
    buttons->addWidget(FStop);
    buttons->addStretch();
    layout->addLayout(buttons);
    // Esc and the window's close box stop too.
    QObject::connect(FStop, &QPushButton::clicked, &w, [this] { FStopped = true; });
    QObject::connect(&w, &QDialog::rejected, &w, [this] { FStopped = true; });
    w.show();
    QCoreApplication::processEvents();
}

TExportProgress::~TExportProgress() = default;

bool TExportProgress::Step(int Page)
{
    if (FStopped)
        return false;
    FLabel->setText(PageText(Page, FPages));
    FBar->setValue(std::min(Page, FPages));
    // A stop clicked since the last page is delivered here, so FStopped is read again afterwards.
    QCoreApplication::processEvents();
    if (!FStopped && ExportProgressHook() && !ExportProgressHook()(Page, FPages))
        FStopped = true;
    return !FStopped;
}

TExportRun::TExportRun() : FStarted(!running())
{
    if (FStarted)
        running() = true;
}

TExportRun::~TExportRun()
{
    // A run that was refused leaves the flag alone, as it belongs to the run still going on.
    if (FStarted)
        running() = false;
}
