#pragma once
// Steps window tests take as the user does: a modal window answered once it stands, and an
// import command chosen from the menu bar with the mouse.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <QPointer>
#include <QThread>

#include <functional>
#include <memory>
#include <vector>

#include "../ModalStep.h"
#include "docwindow/FormWindows_Form.h"
#include "docwindow/FormulWindow_Frame.h"

// Tells of every window shown in the application while it lives.
class TShowWatch : public QObject {
public:
    explicit TShowWatch(std::function<void(QObject*)> OnShow) : m_onShow(std::move(OnShow))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Show && Watched->isWidgetType() && static_cast<QWidget*>(Watched)->isWindow())
            m_onShow(Watched);
        return false;
    }

private:
    std::function<void(QObject*)> m_onShow;
};

// Runs Act on the modal window of class Form once it stands (looked for without blocking,
// so that the events that open it go on). Only from the window's own event loop: a window
// opened over it that has just been answered must first leave its loop, or what that
// answer sets (a chosen file, a text) would not come before Act needs it.
template <class Form>
void whenModal(std::function<void(Form*)> Act)
{
    auto* poll = new QTimer;
    auto tries = std::make_shared<int>(0);
    // The window last shown and the loop level it was shown at; its exec runs one deeper.
    // A window shown before this began is taken as it stands.
    struct TShown {
        QPointer<QObject> window;
        int level = 0;
    };
    auto shown = std::make_shared<TShown>();
    auto* watch = new TShowWatch([shown](QObject* Shown) {
        if (qobject_cast<Form*>(Shown))
            *shown = {Shown, QThread::currentThread()->loopLevel()};
    });
    QObject::connect(poll, &QObject::destroyed, watch, &QObject::deleteLater);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, shown, Act] {
        auto* f = qobject_cast<Form*>(QApplication::activeModalWidget());
        if (f && (shown->window != f || QThread::currentThread()->loopLevel() <= shown->level + 1)) {
            poll->stop();
            poll->deleteLater();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
            ActOnModal(f, Act);
        } else if (++*tries > 500) {
            poll->stop();
            poll->deleteLater();
            ADD_FAILURE() << "the window expected did not open";
            if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                other->reject();
        }
    });
    poll->start(10);
}

// The menu named Menu and its item named Name, with the mouse from the window's menu bar.
// False when a step is not there.
inline bool ClickMenuItem(TFrame_FormulWindow& Frame, const QString& Menu, const QString& Name)
{
    auto* bar = Frame.findChild<QMenuBar*>(QStringLiteral("tb_Menu"));
    auto* menu = Frame.findChild<QMenu*>(Menu);
    QAction* item = Frame.Command(Name);
    if (!bar || !menu || !item)
        return false;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    if (!QTest::qWaitFor([&] { return menu->isVisible(); }))
        return false;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    return QTest::qWaitFor([&] { return !menu->isVisible(); });
}

// "Plik" and its item named Name.
inline bool ClickFileMenuItem(TFrame_FormulWindow& Frame, const QString& Name)
{
    return ClickMenuItem(Frame, QStringLiteral("menu_Files"), Name);
}

// "Plik", its submenu named SubMenu and the item named Name (with the caption Caption unless
// that is empty), with the mouse from the window's menu bar. False when a step is not there.
inline bool ClickFileSubMenuItem(TFrame_FormulWindow& Frame, const QString& SubMenu, const QString& Name,
                                 const QString& Caption = {})
{
    auto* bar = Frame.findChild<QMenuBar*>(QStringLiteral("tb_Menu"));
    auto* files = Frame.findChild<QMenu*>(QStringLiteral("menu_Files"));
    auto* sub = Frame.findChild<QMenu*>(SubMenu);
    QAction* item = Frame.findChild<QAction*>(Name);
    if (!bar || !files || !sub || !item || (!Caption.isEmpty() && item->text() != Caption))
        return false;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(files->menuAction()).center());
    if (!QTest::qWaitFor([&] { return files->isVisible(); }))
        return false;
    QTest::mouseClick(files, Qt::LeftButton, {}, files->actionGeometry(sub->menuAction()).center());
    if (!QTest::qWaitFor([&] { return sub->isVisible(); }) || !item->isEnabled())
        return false;
    QTest::mouseClick(sub, Qt::LeftButton, {}, sub->actionGeometry(item).center());
    return QTest::qWaitFor([&] { return !files->isVisible() && !sub->isVisible(); });
}

// "Plik", "Importuj" and the item named Name (with the caption Caption unless that is
// empty), with the mouse from the window's menu bar. False when a step is not there.
inline bool ClickImportMenuItem(TFrame_FormulWindow& Frame, const QString& Name, const QString& Caption = {})
{
    return ClickFileSubMenuItem(Frame, QStringLiteral("menu_ImportMenu"), Name, Caption);
}

// Every document window a test left open, closed without questions: the list is
// copied first, as each window takes itself off it.
inline void DeleteAllFormWindows()
{
    const std::vector<TForm_FormWindow*> windows = FormWindowList();
    for (TForm_FormWindow* w : windows)
        delete w;
}

// A window at the size the window tests lay out for, shown and made the active one.
// False when it did not become active.
[[nodiscard]] inline bool ShowActive(QWidget* Window)
{
    Window->resize(1000, 760);
    Window->show();
    QApplication::setActiveWindow(Window);
    return QTest::qWaitForWindowActive(Window);
}

// The field box of the tool bar: the number typed, then Enter.
inline void TypeInFieldBox(TFrame_FormulWindow& Frame, const QString& Number)
{
    QComboBox* box = Frame.FieldBox();
    box->setFocus();
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), Number);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    // What the box does once the focus has left it.
    QCoreApplication::processEvents();
}

// A key pressed where a person's key goes: an open list takes it before the window.
inline void PressKey(int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::activePopupWidget();
    if (target && target->focusWidget())
        target = target->focusWidget();
    if (!target)
        target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, Qt::Key(Key), Modifiers);
}

// Text typed key by key, each where the focus is at that moment.
inline void TypeKeys(const QString& Text)
{
    for (const QChar c : Text)
        PressKey(c.unicode());
}
