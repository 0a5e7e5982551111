#pragma once
#include <QFrame>
#include <QString>

#include "foundation/TStringList.h"

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QAction;
class QToolButton;

// Comma lists: parts joined by ",", compared exactly. A list is looked at in
// its first 1256 characters.
bool IsInCommaList(const QString& Item, const QString& List);
// Result is List without the first occurrence of Item.
void RemoveFromCommaList(const QString& Item, const QString& List, QString& Result);
// Refuses (with a message) when the list would reach 1256 characters; false
// also when List already holds Item.
bool AddToCommaList(const QString& Item, QString& List);
// True when List changed.
bool RemoveFromCommaListVar(const QString& Item, QString& List);

enum class TQuoteStyle { qsNone, qsSingle, qsDouble };

// A read-only edit showing the ticked items joined by commas in the order they
// were ticked, and a button that drops down a list of check boxes.
class TCheckedComboBox : public QFrame {
    Q_OBJECT
public:
    explicit TCheckedComboBox(QWidget* Parent = nullptr);
    ~TCheckedComboBox() override;

    // Changing the items unticks everything and empties the text (no OnChange).
    TStringList& Items() { return m_items; }
    void SetItems(const QStringList& Items);
    const QString& CapSelectAll() const { return m_capSelectAll; }
    void SetCapSelectAll(const QString& Value) { m_capSelectAll = Value; }
    const QString& CapDeSelectAll() const { return m_capDeSelectAll; }
    void SetCapDeSelectAll(const QString& Value) { m_capDeSelectAll = Value; }
    QColor NotFocusColor() const { return m_notFocusColor; }
    void SetNotFocusColor(const QColor& Value);
    bool Sorted() const { return m_items.Sorted(); }
    void SetSorted(bool Value) { m_items.SetSorted(Value); }
    TQuoteStyle QuoteStyle() const { return m_quoteStyle; }
    void SetQuoteStyle(TQuoteStyle Value) { m_quoteStyle = Value; }
    int Columns() const { return m_columns; }
    void SetColumns(int Value);
    int DropDownLines() const { return m_dropDownLines; }
    // Taken only from 6 to 50.
    void SetDropDownLines(int Value);

    QString Text() const;
    void SetChecked(int Index, bool Checked);
    bool GetChecked(int Index) const;
    void CheckAll();
    void UncheckAll();

    void DropDownClick();
    // The drop-down lost activation; MouseOnButton: the mouse is inside the button.
    void CloseDropDown(bool MouseOnButton);
    QWidget* DropDownWindow() const { return m_dropDown; }
    QListWidget* CheckList() const { return m_list; }
    QLineEdit* Edit() const { return m_edit; }
    QToolButton* Button() const { return m_button; }
    int ItemHeight() const;

Q_SIGNALS:
    void OnChange();
    void OnEnter();
    void OnExit();
    void OnClick();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    void ItemsChanged();
    void ItemToggled(QListWidgetItem* Item);
    void SetText(const QString& Text);
    void Relayout();

    TStringList m_items;
    QString m_capSelectAll;
    QString m_capDeSelectAll;
    QColor m_notFocusColor = Qt::white;
    TQuoteStyle m_quoteStyle = TQuoteStyle::qsNone;
    int m_columns = 0;
    int m_dropDownLines = 6;
    bool m_buttonMarked = false;
    bool m_loading = false;

    QLineEdit* m_edit = nullptr;
    QToolButton* m_button = nullptr;
    QWidget* m_dropDown = nullptr;
    QListWidget* m_list = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_selectAll = nullptr;
    QAction* m_deselectAll = nullptr;
};

// The same control with the program's own menu captions.
class TQORCheckedComboBox : public TCheckedComboBox {
    Q_OBJECT
public:
    explicit TQORCheckedComboBox(QWidget* Parent = nullptr);
};
