#pragma once
#include <QChar>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class TApliParams;

// Numbered items at the end of a menu for the most recent entries of the
// application parameters' history, and "Więcej ..." listing them all.
class TMenuHistory : public QObject {
    Q_OBJECT
public:
    explicit TMenuHistory(QObject* Owner = nullptr);
    ~TMenuHistory() override;

    bool Active() const { return m_active; }
    void SetActive(bool Value) { m_active = Value; }
    QMenu* Menu() const { return m_menu; }
    // Builds the items (all hidden) at the end of Value.
    void SetMenu(QMenu* Value);
    // Not owned; the caller keeps it alive as long as the menu uses it.
    TApliParams* ApliParams() const { return m_apliParams; }
    void SetApliParams(TApliParams* Value) { m_apliParams = Value; }
    int HistoryMaxMenu() const { return m_historyMaxMenu; }
    void SetHistoryMaxMenu(int Value) { m_historyMaxMenu = Value; }
    // The numbering character of the first item; a null character numbers 1, 2, ...
    QChar FirstLpChar() const { return m_firstLpChar; }
    void SetFirstLpChar(QChar Value) { m_firstLpChar = Value; }

    // Sender: the item; Caption: the full history entry.
    std::function<void(QAction* Sender, const QString& Caption)> OnHistClick;
    std::function<void(TMenuHistory* Sender)> OnAllHistClick;

    void UpdateMenu();
    bool ShowAllHistory(QString& Entry);
    void AddPathPrefix(const QString& Prefix);
    // The entry as the menu shows it: the part after "=", or without the
    // longest matching path prefix.
    QString ShownText(const QString& Entry) const;

    QAction* SeparatorItem() const { return m_separator; }
    QAction* MoreItem() const { return m_more; }
    // The numbered items in order.
    QList<QAction*> Items() const;
    QString EntryOf(const QAction* Item) const;

private:
    struct TItemRec {
        QAction* Item;
        QString Entry;
    };
    QString ItemPrefix();
    void FreeItems();

    bool m_active = true;
    QPointer<QMenu> m_menu;
    TApliParams* m_apliParams = nullptr;
    int m_historyMaxMenu = 5;
    QChar m_firstLpChar = u'1';
    QString m_prefix;
    QAction* m_separator = nullptr;
    QAction* m_more = nullptr;
    QList<TItemRec> m_items;
    QStringList m_pathPrefixes;
};
