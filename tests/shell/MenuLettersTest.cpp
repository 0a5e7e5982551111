// The letters of the window's menus: Alt and a menu's letter, then an item's letter, reach
// one item; a letter two items share would reach neither at once.
#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QMap>
#include <QMenu>
#include <QMenuBar>

#include "../returns/ReturnsSandbox.h"

using namespace Qt::StringLiterals;

namespace {

struct MenuLetters : TDocumentWindowSandbox {};

// Every menu of the window, its submenus included: the letters of the items shown are their
// own, and the items a person reaches by keyboard have theirs.
TEST_F(MenuLetters, EveryItemsLetterIsItsOwnInItsMenu)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    const struct {
        const char* menu;
        const char* item;
        QChar letter;
    } lettered[] = {
        {"menu_Files", "Nowy", u'N'},      {"menu_Files", "Otwórz", u'O'},   {"menu_Files", "Zapisz", u'Z'},
        {"menu_Files", "Eksportuj", u'E'}, {"menu_Files", "Importuj", u'I'},
    };
    for (const auto& l : lettered) {
        SCOPED_TRACE(l.item);
        auto* menu = frame().findChild<QMenu*>(QString::fromLatin1(l.menu));
        ASSERT_NE(menu, nullptr);
        const QAction* item = nullptr;
        for (const QAction* a : menu->actions())
            if (QString(a->text()).remove(u'&') == QString::fromUtf8(l.item))
                item = a;
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(QKeySequence::mnemonic(item->text()).toString().toStdString(),
                  QKeySequence(Qt::ALT | Qt::Key(l.letter.unicode())).toString().toStdString());
    }
    const QList<QMenu*> menus = frame().findChildren<QMenu*>();
    ASSERT_FALSE(menus.isEmpty());
    for (const QMenu* menu : menus) {
        QMap<int, QString> holder;
        for (const QAction* a : menu->actions()) {
            if (!a->isVisible() || a->isSeparator())
                continue;
            const QKeySequence letter = QKeySequence::mnemonic(a->text());
            if (letter.isEmpty())
                continue;
            const int key = letter[0].toCombined();
            EXPECT_FALSE(holder.contains(key)) << menu->objectName().toStdString() << ": \""
                                               << holder.value(key).toStdString() << "\" and \""
                                               << a->text().toStdString() << "\" share a letter";
            holder.insert(key, a->text());
        }
    }
}

}   // namespace
