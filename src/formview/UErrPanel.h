#pragma once
#include <QFrame>
#include <QIcon>
#include <QListWidget>
#include <QPointer>

#include "formengine/UErrList.h"

class QMenu;
class QAction;
class QTimer;
class QToolButton;

// The program's small button pictures by resource name ("Goto_glyph", "DELETE_GLYPH1", ...;
// case ignored), drawn here; an unknown name gives an empty icon.
QIcon ErrPanelGlyph(const QString& Name);

// A list whose items wrap their words and are as high as their text needs.
class TWWListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TWWListBox(QWidget* Parent = nullptr);

    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool Value);

    // The font and text colour of an item, from the control's font (bold, black) on.
    virtual void DoFontItem(int Index, QFont& Font, QColor& Colour) const;
    // Every item measured again.
    void RemeasureItems();

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    bool m_wordWrap = true;
};

// The check messages, drawn by kind, sorted, with Ids the user hid.
class TErrListBox : public TWWListBox {
    Q_OBJECT
public:
    explicit TErrListBox(QWidget* Parent = nullptr);
    ~TErrListBox() override;

    bool SortedErr() const { return m_sortedErr; }
    void SetSortedErr(bool Value);

    void AddErr(const QString& Id, const QString& Text, std::initializer_list<QVariant> Params, TErrorProc Proc,
                std::uint8_t Kind);
    void AddErrParams(const QString& Id, const QString& Text, const TArrayParams& Params, TErrorProc Proc,
                      std::uint8_t Kind);
    // The messages and items go; the hidden Ids stay.
    void ClearErrors();
    // The messages collected anew: BeginUpdate starts an empty list, AddErr only collects
    // until EndUpdate, which changes the shown lines where they differ from before (none
    // when all is as it was) and tells Changed once.
    void BeginUpdate();
    void EndUpdate();
    void HideErr(const QString& Id);
    void UnhideErr(const QString& Id);
    bool ShowHidden() const { return m_showHidden; }
    void SetShowHidden(bool Value);
    bool ShowInfo() const { return m_showInfo; }
    void SetShowInfo(bool Value);

    QString GetSelectedId() const;
    TErrRec* GetItemRec(int Index) const;
    // The selected message's procedure with Action 0, after the doubleClicked signal.
    void DblClick();

    const TErrList& Messages() const { return m_messages; }
    TErrList& Snapshot() { return m_snapshot; }
    int BlinkCounter() const { return m_blinkCounter; }

    void DoFontItem(int Index, QFont& Font, QColor& Colour) const override;
    void Rebuild();

Q_SIGNALS:
    void Changed();

protected:
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    // Enter on the selected message does what a double click on it does.
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void DoChange() { Q_EMIT Changed(); }

    bool m_sortedErr = true;
    int m_updating = 0;
    TErrList m_before;
    TErrList m_messages;
    TErrList m_snapshot;
    TErrorIdList m_hidden;
    QTimer* m_blinkTimer;
    int m_blinkCounter = 0;
    bool m_showHidden = false;
    bool m_showInfo = false;
};

// The check-message panel: the list, four buttons on its left, a pop-up menu and the
// yellow flash that draws the eye to new messages.
class TErrPanel : public QFrame {
    Q_OBJECT
public:
    explicit TErrPanel(QWidget* Parent = nullptr);

    TErrListBox* ListBox() const { return m_list; }
    bool SortedErr() const { return m_list->SortedErr(); }
    void SetSortedErr(bool Value) { m_list->SetSortedErr(Value); }

    void Blink();
    void StopBlink();
    void SaveErrors();
    bool ErrorsChanged() const;
    void SetShowInfo(bool Value);
    void SetShowHidden(bool Value);
    bool GetShowInfo() const { return m_list->ShowInfo(); }
    bool GetShowHidden() const { return m_list->ShowHidden(); }
    void UpdateButtons();

    // The list's background: white, or yellow during the flash.
    QColor ListColor() const;
    // Steps of the flash; 1000 ms unless set.
    void SetFlashInterval(int Ms) { m_flashInterval = Ms; }
    bool Flashing() const;

    // The actions of the buttons and the menu.
    void GoToClick();
    void HideClick();
    void ShowInfoClick(bool FromMenu);
    void ShowHiddenClick(bool FromMenu);

    QToolButton* GoToButton() const { return m_goTo; }
    QToolButton* HideButton() const { return m_hide; }
    QToolButton* InfoButton() const { return m_info; }
    QToolButton* ShowHiddenButton() const { return m_showHidden; }
    QMenu* PopupMenu() const { return m_menu; }
    QAction* HideMenuItem() const { return m_menuHide; }

Q_SIGNALS:
    void ErrChange();

protected:
    void resizeEvent(QResizeEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FlashStep();
    void SetListColor(const QColor& Colour);
    void LayoutControls();

    TErrListBox* m_list;
    QToolButton* m_goTo;
    QToolButton* m_hide;
    QToolButton* m_info;
    QToolButton* m_showHidden;
    QMenu* m_menu;
    QAction* m_menuHide;
    QAction* m_menuGoTo;
    QAction* m_menuInfo;
    QAction* m_menuHidden;
    QTimer* m_flash = nullptr;
    int m_flashInterval = 1000;
    int m_flashStep = 0;
};
