#pragma once
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QVariant>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "formview/FieldToolbar_Frame.h"

class QAbstractButton;
class QKeyEvent;
class QToolButton;
class TCustomFormulCalc;
class TFormulData;
class TFormulEditManager;
class TFormulField;
class TFrameKeyHook;

// What a pop-up field frame needs of the editing side: the edit manager and
// its open editor. The edit manager answers through an adapter; tests may
// answer themselves.
class TFormulFrameHost {
public:
    virtual ~TFormulFrameHost() = default;

    // --- the manager ---
    virtual TFormulData* FormulData() = 0;
    virtual bool Tabs() = 0;
    virtual void SetTabs(bool Value) = 0;
    virtual bool TabResult() = 0;
    virtual bool EnterTab() = 0;
    // Asked before a change: false when the document may not be changed now.
    virtual bool MayEdit() = 0;
    virtual bool FieldReadOnly(TFormulField* Field, bool Silent) = 0;
    virtual void SetStoringFrameValues(bool Value) = 0;
    virtual void DoChange() = 0;
    virtual void DoChangeValue() = 0;
    // Bit 1 shl n stands for the tool-bar button with tag n.
    virtual std::uint16_t GetToolbarButtons(TFormulField* Field) = 0;
    virtual void ExecToolbarButton(QObject* Sender, int Tag, TFormulField* Field) = 0;
    virtual bool StopEdit() = 0;
    virtual TFormulField* GetEditedField() = 0;
    virtual TFormulField* GetCurrentField() = 0;
    virtual void UpdateEditorBounds() = 0;
    virtual bool IsMultiLineEdit() = 0;

    // --- its open editor ---
    virtual bool HasEditor() = 0;
    virtual void SetEditorCurrentField(TFormulField* Field) = 0;
    virtual bool StoreValue(TFormulField* Field, const QVariant& Value, QWidget* Control) = 0;
    // The rectangle of the edited field on its page, in panel pixels.
    virtual QRect EditorFieldRect() = 0;
};

// The frame's own message, posted to it.
class TFrameMessageEvent : public QEvent {
public:
    enum { fmStopEdit = 1, fmTabInside = 2 };
    explicit TFrameMessageEvent(int WParam);
    static QEvent::Type EventType();
    int WParam;
};

// The designed bounds and font of a control, for scaling with the page.
struct TROrgParamList {
    QPointer<QWidget> Control;
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    QFont Font;
    int FontPixelHeight = 0;
};

class TOrgParamList {
public:
    void Add(QWidget* Control);
    const TROrgParamList* Find(const QWidget* Control) const;
    // The order goes with the bounds: a control recorded before, freed, may leave its address
    // to a control recorded later.
    void Clear()
    {
        m_items.clear();
        m_order.clear();
    }
    int Count() const { return int(m_items.size()); }
    // In the order recorded.
    const std::vector<const QWidget*>& Order() const { return m_order; }

private:
    std::map<const QWidget*, TROrgParamList> m_items;
    std::vector<const QWidget*> m_order;
};

// A plain painted shape that fills the frame and drags it.
class TFrameShape : public QWidget {
    Q_OBJECT
public:
    explicit TFrameShape(QWidget* Parent);
    QColor PenColor = QColor(Qt::black);
    int PenWidth = 4;
    bool Rounded = true;

Q_SIGNALS:
    void MouseDown(QPoint GlobalPos);
    void MouseMove(QPoint GlobalPos);
    void MouseUp();

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
};

// Base of every pop-up editor of a compound field. Child controls named "S_"
// + symbol stand for fields; a container named "S_" + symbol makes the names
// inside it sub-symbols of that field. The editor drives the frame only
// through the properties below, read and written by name.
//
// Made in two steps: the constructor (of the subclass, which builds its
// controls), then Initialize, which wires and binds them.
class TFrame_FormulField : public QFrame {
    Q_OBJECT
    Q_PROPERTY(bool Modified READ GetModified WRITE SetModified)
    Q_PROPERTY(bool StopEdit READ GetStopEdit)
    Q_PROPERTY(bool UpdateValues READ GetUpdateValues)
    Q_PROPERTY(double ScaleX READ GetScaleX WRITE SetScaleX)
    Q_PROPERTY(bool UpdateToolbar READ GetUpdateToolbar)
    Q_PROPERTY(bool ReadOnly READ GetReadOnly WRITE SetReadOnly)
public:
    explicit TFrame_FormulField(QWidget* AOwner);
    ~TFrame_FormulField() override;

    // The steps of construction that need the finished object.
    void Initialize(TCustomFormulCalc* Calc, TFormulField* Field, const QRect& R, TFormulFrameHost* Manager);
    // The same for the edit manager of a document view.
    void Initialize(TCustomFormulCalc* Calc, TFormulField* Field, const QRect& R, TFormulEditManager* Manager);

    // Makes a frame of class T ready to use; Host is a TFormulEditManager* or a
    // TFormulFrameHost*.
    template <class T, class THost>
    static T* Create(QWidget* AOwner, TCustomFormulCalc* Calc, TFormulField* Field, const QRect& R, THost* Manager)
    {
        auto* Frame = new T(AOwner);
        Frame->Initialize(Calc, Field, R, Manager);
        return Frame;
    }

    // --- published protocol ---
    bool GetModified() const;
    void SetModified(bool Value);
    bool GetStopEdit() { return GetStopEditImpl(); }
    bool GetUpdateValues() { return GetUpdateValuesImpl(); }
    double GetScaleX() const { return ScaleX; }
    void SetScaleX(double X);
    bool GetUpdateToolbar();
    bool GetReadOnly() const;
    void SetReadOnly(bool Value);

    // --- interfaces ---
    void BindManager(TFormulFrameHost* Manager);
    void SetFieldRect(const QRect& R);
    QRect GetFieldRect() const { return FieldRect; }
    void SetCalc(TCustomFormulCalc* Value) { Calc = Value; }
    TCustomFormulCalc* GetCalc() const { return Calc; }
    TFormulData* GetFormulData() const;
    TFormulField* GetEditedField() const;
    void SetKeepClickHandlers(bool Value) { KeepClickHandlers = Value; }
    void GetContentExtent(int& W, int& H) const;
    void PostTab();
    void ToolbarClick(QObject* Sender, int Tag);
    bool Focused() const;
    virtual void SetFocus();
    // Kept inside the parent.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    bool TabPending() const { return FTabPending; }
    TFrame_FieldToolbar* GetToolbar() const { return Toolbar; }

    // The field a control stands for by its name; nullptr for none.
    TFormulField* FieldOfControl(const QWidget* Control) const;

    // --- designed components ---
    TFrameShape* Shape1 = nullptr;
    QToolButton* b_Close = nullptr;

protected:
    // --- steps a field frame overrides ---
    virtual void SetField(TFormulField* Field) { MainField = Field; }
    virtual bool GetUpdateValuesImpl();
    virtual void BeforeCreate() {}
    virtual void AfterCreate() {}
    virtual bool GetStopEditImpl();
    virtual TFormulField* GetCurrentField() { return nullptr; }
    virtual bool GetHelpExec() { return false; }

    virtual void EditEnter(QWidget* Sender);
    virtual void EditExit(QWidget* Sender);
    virtual void LoadValues();
    // A bound field that takes no typing here.
    virtual bool FieldIsReadOnly(TFormulField* Field);
    virtual bool StoreValues();
    virtual void SaveDesignedBounds(QWidget* Control);
    virtual void PlaceFrame() {}
    virtual void RefreshToolbar();
    virtual void HandleFrameMessage(int WParam);
    // Enter in the row From: the focus goes to the next row of the frame, as Tab would,
    // and true; false when From is the last row.
    virtual bool EnterNextRow(QWidget* From);

    void CheckBoxClick(QAbstractButton* Sender);
    void RadioButtonClick(QAbstractButton* Sender);
    // Wires the handlers of one control as the walk at loading does.
    void WireControl(QWidget* Control);
    void ApplyScale(double X);
    // Scaled down to the page under it when it is larger, and moved inside it.
    void ShrinkToParent();
    void KeepInsideParent();

    bool event(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void moveEvent(QMoveEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;

    TFormulFrameHost* Manager = nullptr;
    TCustomFormulCalc* Calc = nullptr;
    bool SavedTabs = true;
    bool FTabPending = false;
    QRect FieldRect;
    TFormulField* MainField = nullptr;
    bool ModifiedFlag = false;
    bool Reverting = false;
    bool KeepClickHandlers = false;
    double ScaleX = 0;
    QPointer<TFrame_FieldToolbar> Toolbar;
    QPoint DragPoint;
    bool Dragging = false;
    int LastWidth = -1;
    int LastHeight = -1;
    bool Busy = false;
    bool ExitedByEdit = false;
    QPointer<QWidget> LastEdit;
    TOrgParamList DesignedBounds;
    QColor SavedColor;

private:
    struct TBound {
        QWidget* Control;
        TFormulField* Field;
    };
    struct TPendingMsg {
        QPointer<QObject> Receiver;
        int Key = 0;
        Qt::KeyboardModifiers Modifiers;
        QString Text;
        bool Valid = false;
    };
    std::vector<TBound> BoundControls() const;
    void WireChildren(QWidget* Parent);
    bool FrameKeyHook(QObject* Watched, QKeyEvent* Key);
    void RegisterHook();
    void UnregisterHook();
    void FrameExit();
    void FocusChanged(QWidget* Old, QWidget* Now);
    bool ChildKeyDown(QKeyEvent* Key);
    void ApplyScaleStep(double F);
    void GrowToContent(QWidget* Control, int& NeedW, int& NeedH);
    void RepostPending(QObject* Receiver);
    QPoint InsideParent(QPoint P, QSize S) const;

    TPendingMsg PendingMsg;
    std::unique_ptr<TFormulFrameHost> OwnHost;
    QList<QPointer<QAbstractButton>> WiredSwitches;
    std::unique_ptr<TFrameKeyHook> Hook;
    bool HookRegistered = false;
    bool Initialized = false;
};

bool IsFrameEdit(const QObject* Control);
