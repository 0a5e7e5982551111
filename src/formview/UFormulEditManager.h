#pragma once
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "formengine/UFormulData.h"
#include "formview/FieldToolbar_Frame.h"
#include "formview/UFormulScrollBox.h"

class QEvent;
class QKeyEvent;
class QTimer;
class TDataLink;
class TFormulData;
class TFormulEditor;
class TFormulField;
class TFormulPanel;
class TFormulScrollBox;
class TSelectList;
class TStringList;

class TFormulEditManager;

// Events of the manager; Sender is the manager.
using TEditNotifyEvent = std::function<void(TFormulEditManager* Sender)>;
// Control is the editor's control: the handler may replace or clear it.
using TStopEditEvent = std::function<void(TFormulEditManager* Sender, QWidget*& Control, bool& StopEdit)>;
// R in panel pixels; the handler may put its own control (a pop-up frame) in place.
using TOpenEditorEvent = std::function<void(TFormulEditManager* Sender, TFormulPanel* Panel, TFormulField* Field,
                                            const QRect& R, QWidget*& Control)>;
using TReadOnlyQueryEvent = std::function<void(const TFormulEditManager* Sender, bool& ReadOnly)>;
using TEditQueryEvent = std::function<void(TFormulEditManager* Sender, bool& ReadOnly)>;
// Silent: no message may be shown.
using TFieldReadOnlyQueryEvent =
    std::function<void(TFormulEditManager* Sender, TFormulField* Field, bool& ReadOnly, bool Silent)>;
using TGetFieldFunctionEvent = std::function<void(TFormulEditManager* Sender, TFormulField* Field, void*& FieldFunction)>;
// The handler fills SelectList in place.
using TGetFieldSelectListEvent =
    std::function<void(TFormulEditManager* Sender, TFormulField* Field, TSelectList*& SelectList)>;
using TFieldExecEvent = std::function<void(TFormulEditManager* Sender, TFormulField* Field, bool& Result)>;
using TGetToolbarButtonsEvent =
    std::function<void(TFormulEditManager* Sender, TFormulField* Field, TToolbarButtons& Result)>;

// The in-place editing of one document view: opens the field editor over a
// field of a page, moves between fields on Tab, Enter and the navigation keys,
// opens the editor on a click, highlights the field under the pointer, and
// reports every step through its events. It sees keyboard and mouse input
// through the application-wide event hook, posted events included.
class TFormulEditManager : public QObject {
    Q_OBJECT
public:
    explicit TFormulEditManager(QObject* Owner = nullptr);
    ~TFormulEditManager() override;

    // --- Properties ---------------------------------------------------------------
    TFormulScrollBox* FormulScrollBox() const { return FFormulScrollBox; }
    void SetFormulScrollBox(TFormulScrollBox* Value);
    TFormulData* FormulData() const { return FFormulData; }
    void SetFormulData(TFormulData* Value);
    bool EnterTab() const { return FEnterTab; }
    void SetEnterTab(bool Value) { FEnterTab = Value; }
    bool Tabs() const { return FTabs; }
    void SetTabs(bool Value) { FTabs = Value; }
    bool TabResult() const { return FTabResult; }
    void SetTabResult(bool Value) { FTabResult = Value; }
    // The stored value; see GetReadOnly and MayEdit.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool StoringFrameValues() const { return FStoringFrameValues; }
    void SetStoringFrameValues(bool Value) { FStoringFrameValues = Value; }
    // The field of the last committed change; nullptr once gone.
    TFormulField* LastChangedField() const;
    void SetLastChangedField(TFormulField* Field);

    // --- Events -------------------------------------------------------------------
    TEditNotifyEvent OnChange;
    TStopEditEvent OnBeforeStopEdit;
    TOpenEditorEvent OnBeforeOpenEditor;
    TEditNotifyEvent OnChangeValue;
    // Answers GetReadOnly and asks nothing.
    TReadOnlyQueryEvent OnReadOnlyQuery;
    // Answers MayEdit and may ask the user first.
    TEditQueryEvent OnEditQuery;
    TGetFieldFunctionEvent OnGetFieldFunction;
    TFieldExecEvent OnFieldFunctionExec;
    TGetToolbarButtonsEvent OnGetToolbarbuttons;
    TFieldExecEvent OnFieldHelpExec;
    TGetFieldSelectListEvent OnGetFieldSelectList;
    TFieldExecEvent OnFieldLockExec;
    TFieldExecEvent OnAdderFieldExec;
    TFieldReadOnlyQueryEvent OnFieldReadOnlyQuery;
    TFieldExecEvent OnNoteFieldExec;
    TFieldExecEvent OnFieldSelectListExec;

    // --- Operations -------------------------------------------------------------------
    // Whether the document is closed to editing now; asks nothing.
    bool GetReadOnly() const;
    // A command about to change the document asks this first: false when it may not,
    // after whatever the window asks the user (editing a printed return).
    bool MayEdit();
    bool FieldReadOnly(TFormulField* Field, bool Silent);
    TFormulField* GetEditedField() const;
    TFormulField* GetCurrentField() const;
    TFormulEditor* Editor() const { return FEditor; }
    bool IsEditorVisible() const;
    bool IsModified() const;
    void OpenEditor(TFormulPanel* Panel, TFormulField* Field, bool Activate);
    bool StopEdit();
    // Always False.
    bool GoToField(const QString& Symbol, const QString& SubSymbol);
    bool CommitIfModified();
    void* GetFieldFunction(TFormulField* Field);
    // The manager's own list when the handler filled it, else nullptr.
    TSelectList* GetSelectList(TFormulField* Field);
    TToolbarButtons GetToolbarButtons(TFormulField* Field);
    void ExecToolbarButton(QObject* Sender, int Tag, TFormulField* Field);
    bool HelpExec();
    bool CanShowCalendar() const;
    void ShowCalendar(TFormulEditor* Editor);
    void ShowSelectList(TFormulEditor* Editor);
    void UpdateEditorBounds();
    void UpdateEditorScale();
    // The editor's control, or else the focused control, is a word-wrapping memo.
    bool IsMultiLineEdit() const;
    // The editor's panel when the view still holds it, else nullptr.
    TFormulPanel* LivePanel(TFormulPanel* Panel) const;

    virtual void DoChange();
    virtual void DoChangeValue();

    // --- For the hook and tests ---------------------------------------------------------
    bool ViewHasFocus() const;
    void AppMessage(QObject* Receiver, QEvent* Event, bool& Handled);

private:
    void HandleMessage(QObject* Receiver, QEvent* Event, bool& Handled);
    void ReportError(const QString& Message);
    void UpdateEditorValues();
    void SetEditorBounds(QRect R);
    bool CommitEditor();
    // The current editor; the shared hook hears of it.
    void SetEditor(TFormulEditor* Editor);
    void FreeEditor(TFormulEditor* Editor);
    void FreeAllEditors();
    void FocusScrollBox();
    bool IsEditorControl(QObject* Receiver) const;
    bool AskControlForKey(QKeyEvent* Event);
    void KeyDown(QObject* Receiver, QKeyEvent* Event, bool& Handled);
    // The steps of KeyDown: moving on from a field, and scrolling the view.
    void TabOrEnterKey(QObject* Receiver, QKeyEvent* Event, int key, bool shift, bool ctrl, bool& Handled);
    void ScrollKey(int key, bool ctrl, bool ownView, bool& Handled);
    void KeyChar(QObject* Receiver, QKeyEvent* Event, bool& Handled);
    void MouseEvent(QObject* Receiver, QEvent* Event, bool& Handled);
    void NextFieldWalk(bool Backwards);
    TFormulField* NextEntryField(TFormulField* F, bool SkipOwnGroup, bool Backwards);
    void HoverTimerTick();
    void SetOwnerCursor(Qt::CursorShape Shape);
    bool FieldAlive(const TFormulField* Field) const;
    void KeepEditorInView(const QSize& OldSize);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:

    QPointer<TFormulScrollBox> FFormulScrollBox;
    std::unique_ptr<TDataLink> FDataLink;
    QPointer<TFormulData> FFormulData;
    std::vector<std::unique_ptr<TFormulEditor>> FEditors;
    TFormulEditor* FEditor = nullptr;
    QPoint FPressPoint;
    QPoint FReleasePoint;
    QPoint FHoverPoint;
    QPointer<QObject> FHoverWindow;
    // Set from a left press until the next release over the view.
    std::optional<QDateTime> FPressTime;
    bool FEnterTab = false;
    bool FTabs = true;
    TGuardedPtr<TFormulField> FLastChangedField;
    bool FTabResult = false;
    bool FReadOnly = false;
    std::unique_ptr<TSelectList> FSelectList;
    QTimer* FHoverTimer = nullptr;
    bool FStoringFrameValues = false;
    TGuardedPtr<TFormulField> FLastWalkStart;
    // The key press last taken where it was sent; compared, never read.
    const QEvent* FLastKeyEvent = nullptr;
    quint64 FLastKeySerial = 0;
    // The view's size at its last resize.
    QSize FViewSize;
    // A key event the manager itself hands on to the editor's control.
    const QEvent* FForwarding = nullptr;
};

// Every live manager, in the order made. The managers share one application
// hook: an event goes only to the managers it can concern, so that a set of
// many documents does not make every event cost once per document.
class TFormulEditManagerList {
public:
    static TFormulEditManagerList& Instance();
    int Count() const { return int(FItems.size()); }
    TFormulEditManager* Items(int I) const { return FItems.value(I); }
    TFormulEditManager* FindByFormulData(const TFormulData* Data) const;
    void Add(TFormulEditManager* Manager);
    void Remove(TFormulEditManager* Manager);

private:
    friend class TFormulEditManager;
    void Dispatch(QObject* Receiver, QEvent* Event, bool& Handled);
    void SetEditing(TFormulEditManager* Manager, bool Editing);

    QList<TFormulEditManager*> FItems;
    // The managers with an editor open, which look at every event.
    QList<TFormulEditManager*> FEditing;
    QObject FHookOwner;
};
