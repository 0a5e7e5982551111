#pragma once
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "foundation/controls/UQORForm.h"

class QCloseEvent;
class QKeyEvent;
class QShowEvent;
class TCommandLineWindow;
class TFrame_FormulWindow;

// The top-level document window: one frame filling it, the caption, the keys the
// form maps itself, the close query and the read-only mode.
class TForm_FormWindow : public TQORForm {
    Q_OBJECT
public:
    explicit TForm_FormWindow(QWidget* Owner = nullptr);
    ~TForm_FormWindow() override;

    TFrame_FormulWindow& Frame() { return *m_Frame; }
    bool ReadOnly() const { return m_ReadOnly; }
    void SetReadOnly(bool Value);

    virtual void RefreshCaption();
    virtual void UpdateCaption();
    virtual void CaptionUpdated() {}
    static void UpdateAllCaptions();
    void setVisible(bool Visible) override;

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void firstShow();
    void keepOneSizeGrip();

    TFrame_FormulWindow* m_Frame = nullptr;
    QString m_DesignedCaption;
    QString m_TitleOfClosedSet;
    bool m_ReadOnly = false;
    bool m_Shown = false;
    bool m_Destroying = false;
};

// Where a document window stands the first time it opens on a screen whose free area is
// Available: wide enough for a whole page width beside the thumbnails, centred; on a screen
// too small for that, the whole area and Maximised set.
QRect FirstStartWindowGeometry(const QRect& Available, bool& Maximised);

// Every document window in creation order.
std::vector<TForm_FormWindow*>& FormWindowList();

// What follows when the last document window has gone: main ends the program there, and
// the help windows with it. Empty (tests) does nothing.
std::function<void()>& LastFormWindowGoneHook();
// "Koniec": every document window is asked for leave, the last made first (changed data
// are offered for saving); when none refuses, all of them close, which ends the program.
bool CloseProgramWindows();

// Makes the document window of the program; the tax-return window replaces it.
using TFormWindowClass = TForm_FormWindow* (*)();
extern TFormWindowClass FormWindowClass;
TForm_FormWindow* CreateFormWindow();

// A document window for the command line; the window frees itself when closed.
std::unique_ptr<TCommandLineWindow> CreateDocumentWindow();
