/*
 * Exercises the application-wide hooks, the nested wait cursor and the window, geometry and colour
 * helpers that UQORForm.h declares. The hook tests send a private event type to a local object,
 * let hooks tally what they see, and compare that with what the object itself received. The
 * form-creation handler, the hooks, the override cursor and the main form are held outside the
 * tests, so a test that changes them undoes this before it ends. Expected window positions are
 * computed from the live screen and frame, not from fixed pixels.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <memory>
#include <stdexcept>
#include <vector>

#include "foundation/controls/UQORForm.h"

namespace {
// Events of one private type sent to one private object, so that the
// application's own traffic does not count.
const QEvent::Type probeType = QEvent::Type(QEvent::User + 17);

// Counts only the probes that get past the hooks: one that a hook marks handled never arrives
// here, so delivered stays as it was. Other events go on to QObject::event, which keeps normal
// QObject behaviour.
struct Probe : QObject {
    int delivered = 0;
    bool event(QEvent* e) override
    {
        if (e->type() == probeType) {
            ++delivered;
            return true;
        }
        return QObject::event(e);
    }
};

void sendProbe(QObject* target)
{
    // sendEvent delivers before it returns and takes no ownership, so the event can live on the
    // stack and the counters can be checked right after the call.
    QEvent e(probeType);
    QCoreApplication::sendEvent(target, &e);
}

// Counts probes seen by a hook; Handle marks them handled.
TAppMessageHandler counter(QObject* target, int* count, bool handle = false)
{
    // The pointers are copied into the handler, so the counted int must outlive its hook.
    return [=](QObject* receiver, QEvent* event, bool& handled) {
        if (receiver == target && event->type() == probeType) {
            ++*count;
            // Or-ing keeps a true that an earlier hook has set; plain assignment with handle =
            // false would clear it.
            handled = handled || handle;
        }
    };
}
}

TEST(QORApplication, HookSeesEveryNewWindowAndChains)
{
    TQORApplication& app = QORApplication();
    const TCreateFormEvent saved = app.OnCreateForm();
    std::vector<TQORForm*> first, second;
    app.SetOnCreateForm([&](TQORForm* f) { first.push_back(f); });
    // A second component chains: the earlier handler runs first.
    const TCreateFormEvent previous = app.OnCreateForm();
    app.SetOnCreateForm([&, previous](TQORForm* f) {
        previous(f);
        // The earlier handler has already stored f when control returns here, which proves the
        // order of the chain.
        EXPECT_EQ(first.back(), f);
        second.push_back(f);
    });

    TQORForm a;
    TQORForm b(&a);
    // One entry per form, in order of construction: a form announced twice, or a parented form
    // left out, would break the match.
    EXPECT_EQ(first, (std::vector<TQORForm*>{&a, &b}));
    EXPECT_EQ(second, first);
    // The handlers hold references to the local vectors, so they must be off the application
    // before the vectors are destroyed.
    app.SetOnCreateForm(saved);
}

// Reads each probe from two sides, the hook counters and target.delivered. The first probe gives a
// = 1, b = 1 and delivered = 0, because the hook of ownerB marks it handled. With that hook
// removed, the second gives a = 2, b = 1 and delivered = 1.
TEST(AppMessageHooks, EveryHookSeesTheEventAndCanBeRemoved)
{
    Probe target;
    // Held by pointer so that the owner can be destroyed in the middle of the test, while target
    // and ownerB live on.
    auto ownerA = std::make_unique<QObject>();
    QObject ownerB;
    int a = 0, b = 0, again = 0;
    AddAppMessageHook(counter(&target, &a), ownerA.get());
    AddAppMessageHook(counter(&target, &b, true), &ownerB);
    AddAppMessageHook(counter(&target, &again), ownerA.get());   // same owner: kept out

    sendProbe(&target);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(again, 0);
    EXPECT_EQ(target.delivered, 0) << "a hook marked it handled";

    RemoveAppMessageHook(&ownerB);
    RemoveAppMessageHook(&ownerB);   // gone already: nothing
    sendProbe(&target);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(target.delivered, 1);

    // A destroyed owner takes its hook with it.
    ownerA.reset();
    sendProbe(&target);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(target.delivered, 2);

    // Nothing for a missing handler or owner.
    AddAppMessageHook({}, &ownerB);
    AddAppMessageHook(counter(&target, &b), nullptr);
    RemoveAppMessageHook(nullptr);
    sendProbe(&target);
    EXPECT_EQ(b, 1);
}

// The first hook takes the second off during the very dispatch that would have reached it next.
// The removal must count for the event under way, hence 0 calls; nobody marks the event handled,
// so the target still gets it.
TEST(AppMessageHooks, HookMayRemoveAnotherWhileRunning)
{
    Probe target;
    QObject first, second;
    int seenBySecond = 0;
    AddAppMessageHook(
        [&](QObject* receiver, QEvent* event, bool&) {
            if (receiver == &target && event->type() == probeType)
                RemoveAppMessageHook(&second);
        },
        &first);
    AddAppMessageHook(counter(&target, &seenBySecond), &second);
    sendProbe(&target);
    EXPECT_EQ(seenBySecond, 0);
    EXPECT_EQ(target.delivered, 1);
    RemoveAppMessageHook(&first);
}

// Two edit managers hook the same events; the first may close its editor and free
// the control the key was sent to. The second never sees the freed receiver.
TEST(AppMessageHooks, ReceiverFreedByAHookReachesNoLaterHook)
{
    auto target = std::make_unique<Probe>();
    // A plain copy of the address, because target.get() turns null once the hook has freed the
    // object. The second hook only compares it and never dereferences it.
    QObject* sent = target.get();
    QObject first, second;
    int seenBySecond = 0;
    AddAppMessageHook(
        [&](QObject* receiver, QEvent* event, bool&) {
            if (receiver == target.get() && event->type() == probeType)
                target.reset();
        },
        &first);
    AddAppMessageHook(
        [&](QObject* receiver, QEvent*, bool&) {
            if (receiver == sent)
                ++seenBySecond;
        },
        &second);
    // The receiver dies while its own event is being dispatched, so after the first hook neither a
    // later hook nor the delivery may touch it.
    sendProbe(sent);
    EXPECT_EQ(target, nullptr);
    EXPECT_EQ(seenBySecond, 0);
    RemoveAppMessageHook(&first);
    RemoveAppMessageHook(&second);
}

TEST(WaitCursor, NestsAndRestoresTheCursorFromBefore)
{
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    QGuiApplication::setOverrideCursor(QCursor(Qt::IBeamCursor));
    // Dereferences the override cursor, so it may be called only while one is set; the I-beam
    // pushed above guarantees that until the last restore.
    auto shape = [] { return QGuiApplication::overrideCursor()->shape(); };

    BeginWaitCursor();
    BeginWaitCursor();
    EXPECT_EQ(shape(), Qt::WaitCursor);
    // Two begins and one end leave the count at 1, so the hourglass stays; only the end that
    // brings it to 0 uncovers the I-beam.
    EndWaitCursor();
    EXPECT_EQ(shape(), Qt::WaitCursor);
    EndWaitCursor();
    EXPECT_EQ(shape(), Qt::IBeamCursor);
    EndWaitCursor();   // unbalanced: nothing
    EXPECT_EQ(shape(), Qt::IBeamCursor);

    // Unwinding destroys inner and then outer, and each gives back its own level, so no explicit
    // end is needed on the error path.
    try {
        TWaitCursor outer;
        TWaitCursor inner;
        EXPECT_EQ(shape(), Qt::WaitCursor);
        throw std::runtime_error("przerwane");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(shape(), Qt::IBeamCursor);
    // The count went back to 0 too: a new pair shows and takes the hourglass again.
    BeginWaitCursor();
    EXPECT_EQ(shape(), Qt::WaitCursor);
    EndWaitCursor();
    EXPECT_EQ(shape(), Qt::IBeamCursor);

    // Takes off the test's own I-beam. A null cursor afterwards shows that no extra level was left
    // on Qt's stack.
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Width and height go in as the size of the source rectangle and come back as the size of the
// turned one. At 90 degrees 100 x 50 becomes 50 x 100, and the top right corner (100, 0) lands on
// (0, 0): the turn is counterclockwise on a screen whose y grows downwards.
TEST(GetRotationXForm, TurnsRectangleAndMovesItToOrigin)
{
    struct Case {
        double angle;
        int width, height;
        QPointF topLeft, topRight, bottomLeft, bottomRight;   // where the corners of 100 x 50 go
    };
    const Case cases[] = {
        {0, 100, 50, {0, 0}, {100, 0}, {0, 50}, {100, 50}},
        {90, 50, 100, {0, 100}, {0, 0}, {50, 100}, {50, 0}},
        {180, 100, 50, {100, 50}, {0, 50}, {100, 0}, {0, 0}},
        {270, 50, 100, {50, 0}, {50, 100}, {0, 0}, {0, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        // Set afresh for each case, since the call overwrites both.
        int w = 100, h = 50;
        QTransform t;
        GetRotationXForm(w, h, t, c.angle);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        const std::pair<QPointF, QPointF> corners[] = {
            {{0, 0}, c.topLeft}, {{100, 0}, c.topRight}, {{0, 50}, c.bottomLeft}, {{100, 50}, c.bottomRight}};
        for (const auto& [from, to] : corners) {
            const QPointF got = t.map(from);
            // Compared with a tolerance, because the rotation is computed in floating point.
            EXPECT_NEAR(got.x(), to.x(), 1e-3) << from.x() << "," << from.y();
            EXPECT_NEAR(got.y(), to.y(), 1e-3) << from.x() << "," << from.y();
        }
    }
}

TEST(KeepFormOnScreen, ShownWindowComesBackOntoItsScreen)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();

    TQORForm form;
    // Odd sizes make the rounding visible: if the frame adds nothing, 201 / 2 = 100 pixels stay
    // inside, not 101.
    form.resize(201, 101);
    form.move(area.x() + area.width() + 500, area.y() + area.height() + 500);
    form.show();
    // Read after show(), when the window system's frame is part of the geometry.
    const QSize frame = form.frameGeometry().size();
    // Exactly half the size (rounded down) stays inside.
    EXPECT_EQ(form.pos(), QPoint(area.x() + area.width() - frame.width() / 2,
                                 area.y() + area.height() - frame.height() / 2));
    form.hide();

    // Past the left and top edges the window comes back whole to the corner, unlike the right and
    // bottom, where only half of it is kept inside.
    form.move(area.x() - 1000, area.y() - 50);
    form.show();
    EXPECT_EQ(form.pos(), area.topLeft());
    form.hide();

    // A window inside the area is left where it is.
    const QPoint inside = area.topLeft() + QPoint(10, 20);
    form.move(inside);
    form.show();
    EXPECT_EQ(form.pos(), inside);
}

TEST(OwnerWindow, SetAndAttachToMainForm)
{
    TQORForm mainForm, other, dialog;
    SetOwnerWindow(&dialog, &other);
    // None of the forms is shown, so this also checks that the native window handle exists without
    // show().
    ASSERT_NE(dialog.windowHandle(), nullptr);
    EXPECT_EQ(dialog.windowHandle()->transientParent(), other.windowHandle());

    // An owned window keeps its owner; an unowned one gets the main window.
    TQORApplication& app = QORApplication();
    app.SetMainForm(&mainForm);
    AttachToMainForm(&dialog);
    EXPECT_EQ(dialog.windowHandle()->transientParent(), other.windowHandle());
    SetOwnerWindow(&dialog, nullptr);
    EXPECT_EQ(dialog.windowHandle()->transientParent(), nullptr);
    AttachToMainForm(&dialog);
    EXPECT_EQ(dialog.windowHandle()->transientParent(), mainForm.windowHandle());
    AttachToMainForm(&mainForm);   // the main window owns nothing of itself
    EXPECT_EQ(mainForm.windowHandle() ? mainForm.windowHandle()->transientParent() : nullptr, nullptr);
    // mainForm is a local, so the application must let go of it before it is destroyed.
    app.SetMainForm(nullptr);

    SetOwnerWindow(nullptr, &other);   // nothing
}

// Width and height are minimised separately along the parent chain: min(150, 120, 300) = 120 comes
// from middle, min(150, 200, 40) = 40 from top.
TEST(GetMinClientSize, SmallestAmongControlAndParents)
{
    QWidget top;
    top.resize(300, 40);
    QWidget middle(&top);
    middle.resize(120, 200);
    QWidget inner(&middle);
    inner.resize(150, 150);
    // Starting at -1 shows that the results are overwritten: a minimum taken with the incoming
    // values would stay -1. A null control, further down, leaves them untouched.
    int w = -1, h = -1;
    GetMinClientSize(&inner, w, h);
    EXPECT_EQ(w, 120);
    EXPECT_EQ(h, 40);
    GetMinClientSize(nullptr, w, h);
    EXPECT_EQ(w, 120);
}

TEST(ColorMap, MapsFirstPairAndUnmappedToBlackUnlessKept)
{
    TColorMap map;
    map.Add(Qt::red, Qt::blue);
    map.Add(Qt::red, Qt::green);   // shadowed by the first
    map.Add(Qt::white, Qt::black);

    EXPECT_EQ(FindColorInMap(&map, Qt::red), 0);
    // The shadowed pair still takes up an index, so white, added third, is found at 2.
    EXPECT_EQ(FindColorInMap(&map, Qt::white), 2);
    EXPECT_EQ(FindColorInMap(&map, Qt::yellow), -1);
    EXPECT_EQ(FindColorInMap(nullptr, Qt::red), -1);

    EXPECT_EQ(MapColor(&map, Qt::red), QColor(Qt::blue));
    EXPECT_EQ(MapColor(&map, Qt::yellow), QColor(Qt::black));
    map.KeepUnmapped = true;
    EXPECT_EQ(MapColor(&map, Qt::yellow), QColor(Qt::yellow));
    // Without a map the colour passes through unchanged, whereas a map that lacks the colour gives
    // black by default.
    EXPECT_EQ(MapColor(nullptr, Qt::red), QColor(Qt::red));
    // The lookup disregards alpha and the result carries it over: half-transparent red becomes
    // blue with the same 128.
    EXPECT_EQ(MapColor(&map, QColor(255, 0, 0, 128)), QColor(0, 0, 255, 128));

    EXPECT_EQ(MapPen(&map, QPen(Qt::red)).color(), QColor(Qt::blue));
    EXPECT_EQ(MapBrush(&map, QBrush(Qt::red)).color(), QColor(Qt::blue));
}
