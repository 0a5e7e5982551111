/*
 * Gives the program's windows their common services: a creation hook, placement on screen, owner
 * windows, application-wide event hooks, a nested wait cursor, and rotation and colour helpers for
 * painting. A form reports itself to the application object while it is being constructed, so a
 * creation handler has to be installed before the forms it should see. The application object and
 * the hook list are made on first use, put on the auto-free list, and clear their global pointers
 * when destroyed. The painting helpers keep no state.
 */
#include "foundation/controls/UQORForm.h"

#include <QPointer>

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "foundation/UQORUtils.h"

// --- TQORForm ---------------------------------------------------------------------

TQORForm::TQORForm(QWidget* Owner, Qt::WindowFlags Flags) : QDialog(Owner, Flags)
{
    // Instance() does not create the object, so a form built before the first QORApplication()
    // call goes unreported.
    if (TQORApplication* app = TQORApplication::Instance())
        app->DoCreateForm(this);
}

void TQORForm::showEvent(QShowEvent* Event)
{
    // QDialog may position the dialog in its own handler, so the correction has to come after it.
    QDialog::showEvent(Event);
    // A spontaneous show is the window manager restoring the window where it was.
    if (!Event->spontaneous())
        KeepFormOnScreen(this);
}

// --- TQORApplication ---------------------------------------------------------------

namespace {
TQORApplication* g_application = nullptr;
}

TQORApplication::~TQORApplication()
{
    if (g_application == this)
        g_application = nullptr;
}

void TQORApplication::SetOnCreateForm(TCreateFormEvent Handler)
{
    m_onCreateForm = std::move(Handler);
}

void TQORApplication::DoCreateForm(TQORForm* Form)
{
    if (m_onCreateForm)
        m_onCreateForm(Form);
}

void TQORApplication::SetMainForm(QWidget* Form)
{
    // Held in a QPointer, so MainForm() turns null by itself when the window is destroyed.
    m_mainForm = Form;
}

TQORApplication* TQORApplication::Instance()
{
    return g_application;
}

TQORApplication& QORApplication()
{
    if (!g_application) {
        g_application = new TQORApplication;
        AddToAutoFreeList(g_application);
    }
    return *g_application;
}

// --- Window routines -------------------------------------------------------------

namespace {
QScreen* screenOf(QWidget* form, const QRect& frame)
{
    // The centre decides the screen; a centre outside every screen falls back to the widget's own
    // screen, then the primary one.
    if (QScreen* s = QGuiApplication::screenAt(frame.center()))
        return s;
    if (QScreen* s = form->screen())
        return s;
    return QGuiApplication::primaryScreen();
}
}

void KeepFormOnScreen(QWidget* Form)
{
    if (!Form)
        return;
    QWidget* parent = Form->isWindow() ? nullptr : Form->parentWidget();
    // A window's pos() includes its frame, hence the frame size; a child's is relative to its
    // parent and must be mapped.
    const QPoint start = parent ? parent->mapToGlobal(Form->pos()) : Form->pos();
    const QSize size = parent ? Form->size() : Form->frameGeometry().size();
    QScreen* screen = screenOf(Form, QRect(start, size));
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Computed from the width because QRect::right() is one pixel less than this edge.
    const int right = area.x() + area.width();
    const int bottom = area.y() + area.height();

    QPoint p = start;
    // With a work area from 0 to 1920, an 800 wide window at x 1700 has its middle at 2100 and
    // moves to 1520. The left and top checks come last so that they win for oversized windows: a
    // width of 4000 at x 0 first gives -80, then 0 again.
    const int halfW = size.width() / 2;
    const int halfH = size.height() / 2;
    if (p.x() + halfW > right)
        p.setX(right - halfW);
    if (p.y() + halfH > bottom)
        p.setY(bottom - halfH);
    if (p.x() < area.left())
        p.setX(area.left());
    if (p.y() < area.top())
        p.setY(area.top());
    if (p != start)
        Form->move(parent ? parent->mapFromGlobal(p) : p);
}

void AttachToMainForm(QWidget* Form)
{
    if (!Form || !Form->isWindow())
        return;
    TQORApplication* app = TQORApplication::Instance();
    QWidget* mainForm = app ? app->MainForm() : nullptr;
    if (!mainForm || Form == mainForm)
        return;
    // Creates the native window; without it windowHandle() could be null in the next line.
    Form->winId();
    if (Form->windowHandle()->transientParent())
        return;
    SetOwnerWindow(Form, mainForm);
}

void SetOwnerWindow(QWidget* Form, QWidget* Owner)
{
    QWindow* owner = nullptr;
    if (Owner) {
        // Owner may be any control: its top-level window is what counts. A null Owner leaves the
        // handle null, which removes an existing owner.
        QWidget* ownerWindow = Owner->window();
        ownerWindow->winId();
        owner = ownerWindow->windowHandle();
    }
    SetOwnerWindowHandle(Form, owner);
}

void SetOwnerWindowHandle(QWidget* Form, QWindow* Window)
{
    if (!Form || !Form->isWindow())
        return;
    Form->winId();
    QWindow* own = Form->windowHandle();
    if (own && own != Window)
        own->setTransientParent(Window);
}

Questions::Button AppMessageBox(const QString& Text, const QString& Caption, Questions::Buttons Buttons,
                                Questions::Kind Kind, Questions::Button DefaultButton)
{
    // The service takes the default button before the kind, the reverse of the order here.
    return Questions::ask(Text, Caption, Buttons, DefaultButton, Kind);
}

void GetMinClientSize(const QWidget* Control, int& Width, int& Height)
{
    if (!Control)
        return;
    Width = Control->contentsRect().width();
    Height = Control->contentsRect().height();
    // parentWidget() also leads from a window to its owner, so the owner's size limits the result
    // too.
    for (const QWidget* w = Control->parentWidget(); w; w = w->parentWidget()) {
        Width = std::min(Width, w->contentsRect().width());
        Height = std::min(Height, w->contentsRect().height());
    }
}

// --- Application event hooks ---------------------------------------------------

namespace {
// Shared, so that a hook erased during a run stays alive in the snapshot; its removed flag then
// keeps it from being called.
struct Hook {
    TAppMessageHandler handler;
    QObject* owner;
    bool removed = false;
};

class AppEventFilter : public QObject {
public:
    std::vector<std::shared_ptr<Hook>> hooks;

    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (hooks.empty())
            return false;
        // A hook may add or remove hooks, its own included, while it runs.
        const auto snapshot = hooks;
        // One flag for the whole run: a later hook sees what an earlier one set and can clear it.
        bool handled = false;
        // A hook may also free the receiver (an editor that closes on Tab): the
        // event then ends there, for the later hooks and for Qt alike.
        const QPointer<QObject> alive(receiver);
        for (const auto& hook : snapshot) {
            if (!alive)
                return true;
            if (!hook->removed)
                hook->handler(receiver, event, handled);
        }
        return handled || !alive;
    }

    void remove(QObject* owner)
    {
        auto it = std::find_if(hooks.begin(), hooks.end(), [owner](const auto& h) { return h->owner == owner; });
        if (it == hooks.end())
            return;
        (*it)->removed = true;
        hooks.erase(it);
    }
};

class TJvAppEventList;
TJvAppEventList* g_hookList = nullptr;

// The list of hooks, made on the first registration and freed at program end.
class TJvAppEventList : public TObject {
public:
    AppEventFilter filter;

    TJvAppEventList()
    {
        // The filter is installed only here, so the QCoreApplication must exist before the first
        // registration.
        if (QCoreApplication* app = QCoreApplication::instance())
            app->installEventFilter(&filter);
    }
    ~TJvAppEventList() override { g_hookList = nullptr; }
};
}

void AddAppMessageHook(TAppMessageHandler Handler, QObject* Owner)
{
    if (!Handler || !Owner)
        return;
    if (!g_hookList) {
        g_hookList = new TJvAppEventList;
        AddToAutoFreeList(g_hookList);
    }
    AppEventFilter& filter = g_hookList->filter;
    for (const auto& h : filter.hooks) {
        if (h->owner == Owner)
            return;
    }
    filter.hooks.push_back(std::make_shared<Hook>(Hook{std::move(Handler), Owner}));
    // With filter as context the connection ends when the filter is destroyed, so the captured
    // reference cannot dangle.
    QObject::connect(Owner, &QObject::destroyed, &filter, [&filter, Owner] { filter.remove(Owner); });
}

void RemoveAppMessageHook(QObject* Owner)
{
    if (!g_hookList || !Owner)
        return;
    AppEventFilter& filter = g_hookList->filter;
    filter.remove(Owner);
    // Otherwise removing and adding the same Owner again would pile up connections.
    QObject::disconnect(Owner, &QObject::destroyed, &filter, nullptr);
}

// --- Wait cursor ------------------------------------------------------------------

namespace {
int g_waitCount = 0;
}

void BeginWaitCursor()
{
    if (g_waitCount == 0 && qGuiApp)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    ++g_waitCount;
}

void EndWaitCursor()
{
    // A negative count would keep the next BeginWaitCursor from showing the cursor.
    if (g_waitCount <= 0)
        return;
    if (--g_waitCount == 0 && qGuiApp)
        QGuiApplication::restoreOverrideCursor();
}

// --- Painting ---------------------------------------------------------------------

void GetRotationXForm(int& Width, int& Height, QTransform& Transform, double Angle)
{
    // Turning 100 x 50 by 90 degrees puts the corners between 0 and 50 in x and between -100 and 0
    // in y, so the size becomes 50 x 100 and the picture shifts down by 100.
    const double a = Angle * std::numbers::pi / 180.0;
    const float c = float(std::cos(a));
    const float s = float(std::sin(a));
    const float xs[4] = {0.0f, float(Width), 0.0f, float(Width)};
    const float ys[4] = {0.0f, 0.0f, float(Height), float(Height)};
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const float x = xs[i] * c + ys[i] * s;
        const float y = -xs[i] * s + ys[i] * c;
        if (i == 0) {
            minX = maxX = x;
            minY = maxY = y;
            continue;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    Width = int(std::floor(maxX - minX));
    Height = int(std::floor(maxY - minY));
    // The same formula as for the corners above, plus the shift that brings the smallest x and y
    // to 0; change both together.
    Transform = QTransform(c, -s, s, c, -minX, -minY);
}

void TColorMap::Add(const QColor& Source, const QColor& Target)
{
    // rgb() drops the alpha. A repeated Source is stored but has no effect, since the lookup stops
    // at the first match.
    Pairs.append({Source.rgb(), Target.rgb()});
}

int FindColorInMap(const TColorMap* ColorMap, const QColor& Colour)
{
    if (!ColorMap)
        return -1;
    const QRgb rgb = Colour.rgb();
    for (qsizetype i = 0; i < ColorMap->Pairs.size(); ++i) {
        if (ColorMap->Pairs[i].Source == rgb)
            return int(i);
    }
    return -1;
}

QColor MapColor(const TColorMap* ColorMap, const QColor& Colour)
{
    if (!ColorMap)
        return Colour;
    const int i = FindColorInMap(ColorMap, Colour);
    if (i < 0 && ColorMap->KeepUnmapped)
        return Colour;
    QColor result = i < 0 ? QColor(Qt::black) : QColor(ColorMap->Pairs[i].Target);
    // The stored target is opaque, so the alpha is put back: with red mapped to blue,
    // half-transparent red becomes half-transparent blue.
    result.setAlpha(Colour.alpha());
    return result;
}

QPen MapPen(const TColorMap* ColorMap, QPen Pen)
{
    Pen.setColor(MapColor(ColorMap, Pen.color()));
    return Pen;
}

QBrush MapBrush(const TColorMap* ColorMap, QBrush Brush)
{
    if (!Brush.gradient() && Brush.style() != Qt::TexturePattern)
        Brush.setColor(MapColor(ColorMap, Brush.color()));
    return Brush;
}
