#pragma once
// Steps window tests take as the user does: a modal window answered once it stands, and an
// import command chosen from the menu bar with the mouse.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "shell/FormulWindow_Frame.h"

// Runs Act on the modal window of class Form once it stands (looked for without blocking,
// so that the events that open it go on).
template <class Form>
void whenModal(std::function<void(Form*)> Act)
{
    auto* poll = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, Act] {
        if (auto* f = qobject_cast<Form*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
            Act(f);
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

// "Plik", "Importuj" and the item named Name (with the caption Caption unless that is
// empty), with the mouse from the window's menu bar. False when a step is not there.
inline bool ClickImportMenuItem(TFrame_FormulWindow& Frame, const QString& Name, const QString& Caption = {})
{
    auto* bar = Frame.findChild<QMenuBar*>(QStringLiteral("tb_Menu"));
    auto* files = Frame.findChild<QMenu*>(QStringLiteral("menu_Files"));
    auto* imports = Frame.findChild<QMenu*>(QStringLiteral("menu_ImportMenu"));
    QAction* item = Frame.findChild<QAction*>(Name);
    if (!bar || !files || !imports || !item || (!Caption.isEmpty() && item->text() != Caption))
        return false;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(files->menuAction()).center());
    if (!QTest::qWaitFor([&] { return files->isVisible(); }))
        return false;
    QTest::mouseClick(files, Qt::LeftButton, {}, files->actionGeometry(imports->menuAction()).center());
    if (!QTest::qWaitFor([&] { return imports->isVisible(); }) || !item->isEnabled())
        return false;
    QTest::mouseClick(imports, Qt::LeftButton, {}, imports->actionGeometry(item).center());
    return QTest::qWaitFor([&] { return !files->isVisible() && !imports->isVisible(); });
}
