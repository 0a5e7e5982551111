/*
 * Reports the progress of a long load and lets the user stop it. The clock starts at construction,
 * and the caller then calls Step repeatedly; a window is built only once the work has lasted long
 * enough or the hook asks for it at once. The button, the dialog's rejection and the hook all set
 * one flag, which Step returns inverted.
 */
#include "docwindow/ULoadProgress.h"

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
QString stepText(bool Calculating, qint64 Done, qint64 Total)
{
    return (Calculating ? u"Obliczanie: dokument %1 z %2"_s : u"Wczytywanie: dokument %1 z %2"_s)
        .arg(Done)
        .arg(Total);
}
}   // namespace

// One hook for the whole program, made at the first call and handed out by reference, so what a
// caller sets stays set.
TLoadProgressHook& LoadProgressHook()
{
    static TLoadProgressHook hook;
    return hook;
}

TLoadProgress::TLoadProgress(QWidget* Parent, const QString& Title) : FParent(Parent), FTitle(Title)
{
    FClock.start();
}

TLoadProgress::~TLoadProgress() = default;

void TLoadProgress::show()
{
    FWindow = std::make_unique<QDialog>(FParent ? FParent->window() : nullptr);
    QDialog& w = *FWindow;
    w.setObjectName(u"Form_LoadProgress"_s);
    w.setWindowTitle(FTitle);
    // Input to the other windows waits; their painting does not.
    w.setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(&w);
    FLabel = new QLabel(&w);
    FLabel->setObjectName(u"l_Step"_s);
    layout->addWidget(FLabel);
    FBar = new QProgressBar(&w);
    FBar->setObjectName(u"pb_Documents"_s);
    FBar->setMinimumWidth(320);
    layout->addWidget(FBar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* stop = new QPushButton(u"Przerwij"_s, &w);
    stop->setObjectName(u"b_Break"_s);
    buttons->addWidget(stop);
    buttons->addStretch();
    layout->addLayout(buttons);
    // Esc and the window's close box stop too.
    QObject::connect(stop, &QPushButton::clicked, &w, [this] { FStopped = true; });
    QObject::connect(&w, &QDialog::rejected, &w, [this] { FStopped = true; });
    w.show();
}

bool TLoadProgress::Step(bool Calculating, qint64 Done, qint64 Total)
{
    // A stop is final: later calls return false without touching the window or the hook.
    if (FStopped)
        return false;
    if (!FWindow && (LoadProgressHook().ShowAtOnce || FClock.elapsed() >= ShowAfterMs))
        show();
    if (FWindow) {
        // A total of zero would otherwise divide by zero below.
        const qint64 total = std::max<qint64>(Total, 1);
        FLabel->setText(stepText(Calculating, std::min(Done, total), total));
        // The bar goes once through the reading and once through the calculation.
        FBar->setRange(0, 1000);
        // Document 3 of 4 gives 375 while reading and 875 while calculating.
        FBar->setValue(int((Calculating ? 500 : 0) + std::min(Done, total) * 500 / total));
        // Clicks are delivered here, so the flag may change during this call and is tested again
        // below.
        QCoreApplication::processEvents();
    }
    if (!FStopped && LoadProgressHook().Step && !LoadProgressHook().Step(Calculating, Done, Total))
        FStopped = true;
    return !FStopped;
}
