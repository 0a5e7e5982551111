#pragma once
#include <QPlainTextEdit>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <memory>

#include "formview/FieldToolbar_Frame.h"
#include "formview/UFormulEditManager.h"
#include "formview/USizeCheckBox.h"

class QKeyEvent;
class TAutoComplement;
class TFormulField;
class TFormulPanel;

// A control put in place of the built-in ones (a pop-up field frame) is driven
// through the properties it publishes, each used only when present: "StopEdit"
// (read: store the values, False refuses), "UpdateValues" (read: reload),
// "Modified", "ReadOnly", "UpdateToolbar" (read), "HelpExec" (read), "ScaleX"
// and "ScaleY". A control without them is only shown and hidden.

// A control that may want Enter or Esc for itself (a drop-down that closes)
// answers before the manager acts on the key.
class IFormulKeyTaker {
public:
    virtual ~IFormulKeyTaker() = default;
    virtual bool TakesKey(int Key, Qt::KeyboardModifiers Modifiers) = 0;
};

// The borderless yellow text control of the editor.
class TEditorMemo : public QPlainTextEdit, public IFormulKeyTaker {
    Q_OBJECT
public:
    explicit TEditorMemo(QWidget* Parent = nullptr);
    ~TEditorMemo() override;
    std::function<void()> OnDestroy;
    // Called before a key reaches the text; setting Accepted False drops it.
    std::function<void(QKeyEvent* Event, bool& Accepted)> OnKeyDownHook;
    std::function<void(QKeyEvent* Event, bool& Accepted)> OnKeyPressHook;
    bool WordWrap() const;
    void SetWordWrap(bool Value);
    bool Modified() const;
    void SetModified(bool Value);
    int LineCount() const;
    // Lines joined by CR LF, none after the last.
    QString LinesText() const;
    std::function<bool()> DropDownOpen;
    bool TakesKey(int Key, Qt::KeyboardModifiers Modifiers) override;
    // The most characters the text may hold as stored (a line break counts two); 0: no limit.
    // Typing and pasting stop there; a text set from outside is left as it is.
    void SetMaxLength(int Value) { FMaxLength = std::max(0, Value); }

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void insertFromMimeData(const QMimeData* Source) override;

private:
    // What may still come in place of the selection.
    int room() const;
    int FMaxLength = 0;
};

// The editor's switch control.
class TEditorCheckBox : public TSizeCheckBox {
    Q_OBJECT
public:
    explicit TEditorCheckBox(QWidget* Parent = nullptr);
    ~TEditorCheckBox() override;
    std::function<void()> OnDestroy;
};

// The editor the manager opens over one field of a page: a memo for every kind
// but the switch, a check box for switches, or a control the manager's owner
// hands in. Commits typed content by the field's kind; amounts and numbers may
// be typed as arithmetic, which is kept as the field's formula.
class TFormulEditor : public QObject {
    Q_OBJECT
public:
    TFormulEditor();
    ~TFormulEditor() override;

    TFormulEditManager* Manager() const { return FManager; }
    void SetManager(TFormulEditManager* Manager) { FManager = Manager; }
    TFormulField* Field() const;
    void SetField(TFormulField* F);
    TFormulPanel* Panel() const;
    void SetPanel(TFormulPanel* P);
    QWidget* Control() const { return FControl; }
    void SetControl(QWidget* C);
    TFormulField* GetCurrentField() const;
    void SetCurrentField(TFormulField* F);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    void SetFocus();
    bool IsFocused() const;
    bool IsControlVisible() const;
    QRect FieldRect() const { return FFieldRect; }

    // Forgets the field and hides every control, keeping them alive.
    void Detach();
    void LoadValue();
    // Scrolls the view so that the field and its control can be seen; a frame
    // taller than the view shows the field and the frame's top.
    void ScrollIntoView();
    // Puts the control back over its field once the view has moved its pages.
    void FollowView();
    void PlaceControl(QRect R);
    bool Commit(QWidget* Control = nullptr);
    bool CloseControl();
    bool StoreValue(TFormulField* Field, const QVariant& Value, QWidget* Control);
    bool StoreSubFieldValue(const QVariant& Value, const QString& Symbol, const QString& SubSymbol);
    bool IsModified() const;
    void SetModified(bool Value);

    void ToggleSwitch();
    bool HelpExec();
    void UpdateToolbar();
    TToolbarButtons GetToolbarButtons();
    void ToolbarClick(TFrame_FieldToolbar* Sender, int Tag);
    TFrame_FieldToolbar* Toolbar() const { return FToolbar; }

    QString GetEditText() const;
    void SetEditText(const QString& Text);
    void SelectAllText();
    void SetControlScale(double ScaleY, double ScaleX);
    void PanelAfterScale(TFormulPanel* Sender);

    TEditorMemo* Memo() const { return FMemo; }
    TEditorCheckBox* CheckBox() const { return FCheckBox; }
    TAutoComplement* AutoComplement() const { return FAutoComplement.get(); }

private:
    bool IsBuiltIn(const QWidget* C) const { return C && (C == FMemo || C == FCheckBox); }
    void ParentControls(QWidget* Parent);
    QWidget* ViewSurface() const;
    QPoint PanelOrigin() const;
    void PlaceToolbar();
    void FreeToolbar();
    void UpdateAutoComplete();
    void RememberText();
    void MemoKeyPress(QKeyEvent* Event, bool& Accepted);
    void MemoKeyDown(QKeyEvent* Event, bool& Accepted);
    void CheckBoxClick();
    bool EditReadOnly();
    void ForcedChange(TFormulField* F);
    bool StoreArithmetic(TFormulField* F, const QString& Text, bool Amount);
    void SetColours(const QColor& Colour);

    // Guarded: a new definition may free the field while the editor is open.
    TGuardedPtr<TFormulField> FField;
    QRect FFieldRect;
    bool FVisible = false;
    TGuardedPtr<TFormulPanel> FPanel;
    std::function<void(TFormulPanel*)> FSavedAfterScale;
    TFormulEditManager* FManager = nullptr;
    bool FModified = false;
    bool FLoading = false;
    QPointer<QWidget> FControl;
    TGuardedPtr<TFormulField> FCurrentField;
    bool FReadOnly = false;
    QPointer<TEditorMemo> FMemo;
    QPointer<TEditorCheckBox> FCheckBox;
    bool FStoring = false;
    QPointer<TFrame_FieldToolbar> FToolbar;
    std::unique_ptr<TAutoComplement> FAutoComplement;
    QList<QMetaObject::Connection> FViewConnections;
};

// The most characters a text field takes from the user, as stored: the definition's
// MAXZNAKOW when it gives one, otherwise two characters per millimetre of the length of
// its box, per line (a long text is drawn narrowed into its box; letters narrower than
// half a millimetre cannot be read). 0 for a field that holds no text of that kind
// (amounts, numbers, dates, switches).
int FieldTextLimit(const TFormulField* F);

// The dictionary of remembered texts, kept in the application parameters
// (section "Dict", value "1"). Loading runs once per run; saving puts the
// dictionary back into the parameters, which write it when they are saved.
void LoadAutoCompleteDictionary();
void SaveAutoCompleteDictionary();
