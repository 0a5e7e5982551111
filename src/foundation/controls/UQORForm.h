#pragma once
#include <QBrush>
#include <QColor>
#include <QDialog>
#include <QList>
#include <QPen>
#include <QPointer>
#include <QTransform>

#include <functional>

#include "foundation/TStringList.h"
#include "platform/Questions.h"

class QEvent;
class QShowEvent;
class QWindow;

// The base of the program's windows. A dialog, so that modal results, default
// buttons and Esc come with it; a window that must not close on Esc overrides
// reject(). Every new window is handed to the application-wide hook, and every
// shown window is kept on its screen.
class TQORForm : public QDialog {
    Q_OBJECT
public:
    explicit TQORForm(QWidget* Owner = nullptr, Qt::WindowFlags Flags = {});

protected:
    void showEvent(QShowEvent* Event) override;
};

// Called with every new TQORForm from inside its constructor: the window is a
// TQORForm then, not yet its final class. Settings a child inherits (font,
// palette) reach the controls the window makes later.
using TCreateFormEvent = std::function<void(TQORForm* Form)>;

class TQORApplication : public TObject {
public:
    ~TQORApplication() override;

    // One handler. A component that installs its own reads the previous one
    // first and calls it before its own work.
    const TCreateFormEvent& OnCreateForm() const { return m_onCreateForm; }
    void SetOnCreateForm(TCreateFormEvent Handler);
    void DoCreateForm(TQORForm* Form);

    // The program's main window, owner of the windows AttachToMainForm is given;
    // none until the program sets it.
    QWidget* MainForm() const { return m_mainForm; }
    void SetMainForm(QWidget* Form);

    // The process-wide object when it has been made, else none.
    static TQORApplication* Instance();

private:
    TQORApplication() = default;
    friend TQORApplication& QORApplication();

    TCreateFormEvent m_onCreateForm;
    QPointer<QWidget> m_mainForm;
};

// Made on first call and freed with the auto-free list.
TQORApplication& QORApplication();

// Moves Form so that at least half its width and height lie inside the work
// area of its screen and its top-left corner is not left of or above it. A
// child widget is handled in screen coordinates and stays a child.
void KeepFormOnScreen(QWidget* Form);

// Owner windows are transient parents: the owned window stays above its owner
// and the window manager treats them as one application window.
// The main window becomes Form's owner, unless there is no main window, Form is
// it, or Form already has an owner.
void AttachToMainForm(QWidget* Form);
// Owner's window (none: no owner) becomes the owner of Form's window; nothing
// for a missing Form or one that is not a window.
void SetOwnerWindow(QWidget* Form, QWidget* Owner);
void SetOwnerWindowHandle(QWidget* Form, QWindow* Window);

// The application's modal message box, through the question service.
Questions::Button AppMessageBox(const QString& Text, const QString& Caption, Questions::Buttons Buttons,
                                Questions::Kind Kind = Questions::Kind::Plain,
                                Questions::Button DefaultButton = Questions::Button::None);

// The smallest client width and height among Control and all its parents;
// both left unchanged for a missing Control.
void GetMinClientSize(const QWidget* Control, int& Width, int& Height);

// --- Application event hooks ---------------------------------------------------

// Sees every event the application's event loop delivers on the main thread;
// setting Handled stops the event after every hook has seen it.
using TAppMessageHandler = std::function<void(QObject* Receiver, QEvent* Event, bool& Handled)>;

// One hook per Owner: a second registration for the same Owner does nothing.
// Nothing for an empty Handler or a missing Owner. The hook goes when its
// Owner is destroyed, so no hook outlives the object it works on.
void AddAppMessageHook(TAppMessageHandler Handler, QObject* Owner);
// Nothing when Owner has no hook.
void RemoveAppMessageHook(QObject* Owner);

// --- Wait cursor ------------------------------------------------------------------

// Nesting: the first Begin shows the hourglass, the End that balances it puts
// back the cursor from before; an End without a Begin does nothing.
void BeginWaitCursor();
void EndWaitCursor();

// Brackets a long operation; the cursor comes back when it throws too.
class TWaitCursor {
public:
    TWaitCursor() { BeginWaitCursor(); }
    ~TWaitCursor() { EndWaitCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// --- Painting ---------------------------------------------------------------------

// Turns a Width x Height picture by Angle degrees (counter-clockwise on the
// screen): Width and Height become the bounding size (rounded down) and
// Transform draws the unturned picture turned and moved to the origin.
void GetRotationXForm(int& Width, int& Height, QTransform& Transform, double Angle);

// Colours replaced while painting: callers pass the colours of their pens and
// brushes through MapColor.
class TColorMap : public TObject {
public:
    struct TColorPair {
        QRgb Source;
        QRgb Target;
    };
    QList<TColorPair> Pairs;
    bool KeepUnmapped = false;

    void Add(const QColor& Source, const QColor& Target);
};

// Colours compare by red, green and blue; the result keeps Colour's alpha. The
// target of the first pair for Colour; for a colour not in the map Colour
// itself when KeepUnmapped, else black. No map: Colour unchanged.
QColor MapColor(const TColorMap* ColorMap, const QColor& Colour);
// The index of the first pair whose source is Colour, -1 when none.
int FindColorInMap(const TColorMap* ColorMap, const QColor& Colour);
QPen MapPen(const TColorMap* ColorMap, QPen Pen);
// Gradients and textures keep their colours.
QBrush MapBrush(const TColorMap* ColorMap, QBrush Brush);
