#pragma once
#include <QPointer>
#include <QString>

#include <functional>

#include "foundation/controls/UQORForm.h"

class TUniversalForm;

// A container that fits its size to its children (the control bar). A floated
// control going back switches it off around the move.
class IAutoSizeParent {
public:
    virtual ~IAutoSizeParent() = default;
    virtual bool AutoSize() const = 0;
    virtual void SetAutoSize(bool Value) = 0;
};

// The small tool window that holds a floated control. It frees itself when the
// user closes it.
class TForm_UniversalForm : public TQORForm {
    Q_OBJECT
public:
    explicit TForm_UniversalForm(QWidget* Owner = nullptr);
    ~TForm_UniversalForm() override;

    QPointer<QWidget> FocusControl;
    bool ShowNoActivate = false;
    // Runs first thing in the destructor, while the window still holds its children.
    std::function<void()> OnDestroying;
    std::function<void()> OnResized;
    std::function<void()> OnShown;

    // The posted "show yourself": focus to FocusControl, or shown without activation.
    void PostShow();
    void ShowNow();
    // Esc belongs to the floated control, it does not close the window.
    void reject() override {}

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    // The close box closes (and frees) the window whatever reject() does.
    void closeEvent(QCloseEvent* Event) override;
};

// Floats one control in a TForm_UniversalForm and puts it back when the window
// closes or the component is switched off.
class TUniversalForm : public QObject {
    Q_OBJECT
public:
    explicit TUniversalForm(QObject* Owner = nullptr);
    ~TUniversalForm() override;

    bool Active() const { return m_active; }
    void SetActive(bool Value);
    QWidget* ChildControl() const { return m_child; }
    void SetChildControl(QWidget* Value);
    QWidget* FocusedControl() const { return m_focused; }
    void SetFocusedControl(QWidget* Value) { m_focused = Value; }
    const QString& Caption() const { return m_caption; }
    void SetCaption(const QString& Value);
    bool ShowByCursor() const { return m_showByCursor; }
    void SetShowByCursor(bool Value);
    QWidget* Parent() const { return m_parent; }
    void SetParent(QWidget* Value);
    bool Popup() const { return m_popup; }
    bool UsePosition() const { return m_usePosition; }
    void SetUsePosition(bool Value);
    // Read from the window while it exists.
    int FormLeft() const;
    int FormTop() const;
    int FormWidth() const;
    int FormHeight() const;
    void SetFormLeft(int Value) { m_formLeft = Value; }
    void SetFormTop(int Value) { m_formTop = Value; }
    void SetFormWidth(int Value) { m_formWidth = Value; }
    void SetFormHeight(int Value) { m_formHeight = Value; }
    bool ChildVisibleOrg() const { return m_childVisibleOrg; }
    void SetChildVisibleOrg(bool Value) { m_childVisibleOrg = Value; }
    // The child's former bounds: left, top, right, bottom.
    int LeftOrg() const { return m_leftOrg; }
    int TopOrg() const { return m_topOrg; }
    int WidthOrg() const { return m_widthOrg; }
    int HeightOrg() const { return m_heightOrg; }
    void SetLeftOrg(int Value) { m_leftOrg = Value; }
    void SetTopOrg(int Value) { m_topOrg = Value; }
    void SetWidthOrg(int Value) { m_widthOrg = Value; }
    void SetHeightOrg(int Value) { m_heightOrg = Value; }
    int MonitorNum() const { return m_monitorNum; }
    void SetMonitorNum(int Value) { m_monitorNum = Value; }
    bool DebugPosition() const { return m_debugPosition; }
    void SetDebugPosition(bool Value) { m_debugPosition = Value; }
    bool Visible() const;
    void SetVisible(bool Value);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool Value);

    // The window while the control floats, else none.
    TForm_UniversalForm* Form() const { return m_form; }

    std::function<void(TUniversalForm* Sender)> OnCreateForm;
    std::function<void(TUniversalForm* Sender)> OnDestroyForm;

    void KeepInsideScreen();

private:
    void SwitchOn();
    void SwitchOff();
    void WindowDestroying();
    TForm_UniversalForm* TakeForm();
    void ReturnChild(QWidget* Form);
    void ChildResized();

    bool m_active = false;
    QPointer<QWidget> m_child;
    QPointer<QWidget> m_focused;
    QPointer<QWidget> m_parent;
    QPointer<QWidget> m_formerParent;
    QPointer<TForm_UniversalForm> m_form;
    QString m_caption;
    bool m_showByCursor = true;
    bool m_popup = true;
    bool m_usePosition = false;
    int m_formLeft = 0, m_formTop = 0, m_formWidth = 0, m_formHeight = 0;
    bool m_childVisibleOrg = false;
    int m_leftOrg = 0, m_topOrg = 0, m_widthOrg = 0, m_heightOrg = 0;
    int m_monitorNum = 0;
    bool m_debugPosition = true;
    bool m_visible = true;
    bool m_autoSize = false;
};
