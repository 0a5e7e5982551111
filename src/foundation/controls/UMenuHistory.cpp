/*
 * Fills the end of a menu with a separator, numbered history items and a closing item that leads
 * to the full list. SetMenu creates them all hidden, and UpdateMenu later gives them texts and
 * shows as many as the history can fill. The items are found again by object name, so the prefix
 * and the item limit should be settled before SetMenu. Clicks go out through the two callbacks,
 * and ShowAllHistory offers the whole history in a list box.
 */
#include "foundation/controls/UMenuHistory.h"
#include "foundation/UCommand.h"

#include <QAction>

#include <algorithm>

#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/controls/UniversalListBox_Form.h"

using namespace Qt::StringLiterals;

namespace {
int g_prefixCounter = 0;
}

TMenuHistory::TMenuHistory(QObject* Owner) : QObject(Owner) {}

TMenuHistory::~TMenuHistory()
{
    FreeItems();
}

QString TMenuHistory::ItemPrefix()
{
    // The object's own name wins; otherwise a prefix such as "mh1_" is made once and kept.
    // UpdateMenu looks the items up by this prefix, so renaming the object after SetMenu would
    // leave them unfound.
    if (!objectName().isEmpty())
        return objectName();
    if (m_prefix.isEmpty())
        m_prefix = u"mh"_s + QString::number(++g_prefixCounter) + u'_';
    return m_prefix;
}

void TMenuHistory::FreeItems()
{
    QList<QAction*> actions{m_separator, m_more};
    for (const TItemRec& r : m_items)
        actions << r.Item;
    // The menu pointer turns null when the menu is destroyed first; the actions belong to this
    // object and are deleted either way.
    for (QAction* a : actions) {
        if (a && m_menu)
            m_menu->removeAction(a);
        delete a;
    }
    m_separator = nullptr;
    m_more = nullptr;
    m_items.clear();
}

void TMenuHistory::SetMenu(QMenu* Value)
{
    FreeItems();
    m_menu = Value;
    if (!Value)
        return;
    const QString prefix = ItemPrefix();
    m_separator = new QAction(this);
    m_separator->setSeparator(true);
    m_separator->setObjectName(objectName() + u'N');
    m_separator->setVisible(false);
    Value->addAction(m_separator);
    // The number of items is fixed here. Raising the limit later adds none until SetMenu runs
    // again; UpdateMenu passes over the numbers that have no item.
    for (int n = 1; n <= m_historyMaxMenu; ++n) {
        auto* item = new QAction(this);
        item->setObjectName(prefix + QString::number(n));
        item->setVisible(false);
        // The entry is looked up at the click, not captured, so the handler gets what the last
        // UpdateMenu put there.
        connectCommand(item, &QAction::triggered, this, [this, item] {
            if (OnHistClick)
                OnHistClick(item, EntryOf(item));
        });
        Value->addAction(item);
        m_items.append({item, QString()});
    }
    m_more = new QAction(u"Więcej ..."_s, this);
    m_more->setObjectName(objectName() + u'W');
    m_more->setStatusTip(u"Otwiera spis wszystkich zapamiętanych danych."_s);
    m_more->setToolTip(m_more->statusTip());
    m_more->setVisible(false);
    connectCommand(m_more, &QAction::triggered, this, [this] {
        if (OnAllHistClick)
            OnAllHistClick(this);
    });
    Value->addAction(m_more);
}

QList<QAction*> TMenuHistory::Items() const
{
    QList<QAction*> items;
    for (const TItemRec& r : m_items)
        items << r.Item;
    return items;
}

QString TMenuHistory::EntryOf(const QAction* Item) const
{
    for (const TItemRec& r : m_items)
        if (r.Item == Item)
            return r.Entry;
    return QString();
}

void TMenuHistory::AddPathPrefix(const QString& Prefix)
{
    if (!m_pathPrefixes.contains(Prefix))
        m_pathPrefixes << Prefix;
}

QString TMenuHistory::ShownText(const QString& Entry) const
{
    const qsizetype eq = Entry.indexOf(u'=');
    QString shown = eq >= 0 ? Entry.mid(eq + 1) : Entry;
    // Prefixes are tested against the whole entry and the shortest result wins. With prefixes
    // "C:\" and "C:\Data\", the entry "C:\Data\a.txt" is shown as "a.txt".
    for (const QString& prefix : m_pathPrefixes) {
        if (!Entry.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QString candidate = Entry.mid(prefix.size());
        if (candidate.size() < shown.size())
            shown = candidate;
    }
    return shown;
}

void TMenuHistory::UpdateMenu()
{
    if (!m_apliParams || !m_active)
        return;
    const int count = m_apliParams->HistoryCount();
    const QString prefix = ItemPrefix();
    for (int n = 1; n <= m_historyMaxMenu; ++n) {
        const auto rec = std::find_if(m_items.begin(), m_items.end(), [&](const TItemRec& r) {
            return r.Item->objectName().compare(prefix + QString::number(n), Qt::CaseInsensitive) == 0;
        });
        if (rec == m_items.end())
            continue;
        // Items beyond the end of the history also drop their entry, so EntryOf gives an empty
        // string for them.
        if (count < n) {
            rec->Item->setVisible(false);
            rec->Item->setText(QString());
            rec->Entry.clear();
            continue;
        }
        rec->Entry = m_apliParams->GetHistory(n - 1);
        // Counts on from the first character: 'A' gives 'C' for n = 3, while a null character
        // gives the plain number.
        const QString number =
            m_firstLpChar.isNull() ? QString::number(n) : QString(QChar(m_firstLpChar.unicode() + n - 1));
        // The number is the item's key; an "&" of the file name is shown as itself.
        rec->Item->setText(u'&' + number + u". "_s + ShownText(rec->Entry).replace(u'&', u"&&"_s));
        rec->Item->setVisible(true);
    }
    if (m_separator)
        m_separator->setVisible(count > 0);
    if (m_more)
        m_more->setVisible(count > m_historyMaxMenu);
}

bool TMenuHistory::ShowAllHistory(QString& Entry)
{
    if (!m_apliParams)
        return false;
    TStringList shown;
    // One row for each history entry in the same order, so the chosen row is also the history
    // index. A negative index leaves Entry untouched.
    for (int i = 0; i < m_apliParams->HistoryCount(); ++i)
        shown.Add(ShownText(m_apliParams->GetHistory(i)));
    const int index = ShowListBoxAtCursor(u"Więcej plików..."_s, &shown);
    if (index < 0)
        return false;
    Entry = m_apliParams->GetHistory(index);
    return true;
}
