#pragma once
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "foundation/TStringList.h"

class QListWidget;
class QMenu;
class QTimer;
class TMemIniFile;
class TAutoComplement;

// --- The dictionary ---------------------------------------------------------------

// The dictionary key that serves a field key; a key without an alias is its own.
QString AutoComplementKeyAlias(const QString& Key);
// The field key (before aliasing) is one of the always-locked keys or is locked
// in the dictionary's section "KeyLock".
bool IsAutoComplementKeyLocked(const QString& Key);

// One process-wide dictionary without a file, made on first use.
TMemIniFile& AutoComplementDictionary();
void GetAutoComplementStrings(TStringList& List);
void SetAutoComplementStrings(const TStringList& List);
QString GetAutoComplementCommaText();
void SetAutoComplementCommaText(const QString& Text);

// The program-wide switches of the settings "AutoDict" (the drop-down at all)
// and "AutoFill" (completion in place); both on until the settings say otherwise.
bool AutoComplementDictSwitch();
void SetAutoComplementDictSwitch(bool On);
bool AutoComplementFillSwitch();
void SetAutoComplementFillSwitch(bool On);

// CR LF, then CR, then LF each become one blank.
QString ReplaceLineBreaks(const QString& Text);

// The input box of the list's "Edytuj"; tests install their own. An empty
// function restores the standard box.
using TInputQueryFunc = std::function<bool(const QString& Caption, const QString& Prompt, QString& Value)>;
void SetAutoComplementInputQuery(TInputQueryFunc Query);

// --- The drop-down ------------------------------------------------------------------

class TFrmAutoC : public QWidget {
    Q_OBJECT
public:
    explicit TFrmAutoC(TAutoComplement* Owner);
    ~TFrmAutoC() override;

    QListWidget* Lista = nullptr;
    QMenu* PopupMenu = nullptr;
    QTimer* Timer1 = nullptr;

    // Posts the fill request; the list is filled once the keystroke has changed the text.
    void PostUpdateRequest();
    void ShowDropDown();
    void HideDropDown();

    // The texts of the shown items as the list holds them (sorted).
    QStringList ShownTexts() const;

protected:
    bool event(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void TimerTick();

    TAutoComplement* m_owner;
    bool m_requestPending = false;
    // The depth of event loops when the request was posted.
    int m_requestLoopLevel = 0;
};

// Offers the remembered texts of one dictionary key under an edit control
// (a QLineEdit, QPlainTextEdit or QTextEdit).
class TAutoComplement : public QObject {
    Q_OBJECT
public:
    explicit TAutoComplement(QObject* Owner = nullptr);
    ~TAutoComplement() override;

    TStringList Entries;

    QWidget* Control() const { return m_control; }
    void SetControl(QWidget* Value);
    const QString& Key() const { return m_key; }
    // A locked key gives an empty Key, any other its alias; then the entries load.
    void SetKey(const QString& Value);
    bool OneText() const { return m_oneText; }
    void SetOneText(bool Value) { m_oneText = Value; }
    // The own switch and the program-wide "AutoDict" switch.
    bool Enable() const;
    void SetEnable(bool Value) { m_enable = Value; }
    QPoint Offset() const { return m_offset; }
    void SetOffset(const QPoint& Value);
    int LastUse() const { return m_lastUse; }
    bool Hooked() const { return m_hooked; }
    bool Typed() const { return m_typed; }
    int EntryStart() const { return m_entryStart; }
    const QString& TypedText() const { return m_typedText; }
    TFrmAutoC* DropDown() const { return m_dropDown.get(); }

    // Remembers Text under Key (an equal text in other letter case takes Text's
    // spelling); the index in Entries, -1 without a Key.
    int AddEntry(const QString& Text);
    void SetLastUse(int Index);
    void Reload() { LoadEntries(); }
    void LoadEntries();
    void UpdatePosition();
    void UpdateList();

    void HookControl();
    void UnhookControl();
    // 1-based start of the current entry when scanning back from Pos.
    int FindEntryStart(int Pos) const;

    void ListClick();
    void AcceptSelection();
    void EditClick();
    void DeleteClick();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    friend class TFrmAutoC;
    bool ControlKeyPress(QKeyEvent* Event);
    QString ControlText() const;
    void SetControlText(const QString& Text);
    void SetControlSelection(int Start, int Length);
    void CaretToEnd();
    bool IsWrappingMemo() const;
    QString ForControl(const QString& Text) const;
    QString SelectedItem() const;
    void RefreshAfterChange();

    QPointer<QWidget> m_control;
    QString m_key;
    bool m_oneText = false;
    bool m_enable = false;
    bool m_hooked = false;
    bool m_typed = false;
    bool m_filling = false;
    int m_entryStart = 1;
    int m_lastUse = -1;
    QPoint m_offset;
    QString m_typedText;
    // The text as the last typed key found it.
    QString m_textBeforeKey;
    std::unique_ptr<TFrmAutoC> m_dropDown;
};
