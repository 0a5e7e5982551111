#pragma once
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "foundation/controls/UQORToolBar.h"

class QAction;
class QMenu;
class QWidget;
class TApliParams;
class TUniversalForm;

// Wraps every tool bar of a control bar, and the control bar itself, in a
// floating tool window component; builds the menu that shows, hides and floats
// them; keeps the layout in a section of the application parameters.
class TControlBarManager : public QObject {
    Q_OBJECT
public:
    explicit TControlBarManager(QObject* Owner = nullptr);
    ~TControlBarManager() override;

    TControlBar* ControlBar() const { return m_controlBar; }
    void SetControlBar(TControlBar* Value);
    const QString& Caption() const { return m_caption; }
    void SetCaption(const QString& Value) { m_caption = Value; }
    QWidget* ParentForm() const { return m_parentForm; }
    void SetParentForm(QWidget* Value);
    QWidget* ParentControl() const { return m_parentControl; }
    void SetParentControl(QWidget* Value);
    // Not owned; the caller keeps it alive as long as the manager uses it.
    TApliParams* ApliParams() const { return m_apliParams; }
    void SetApliParams(TApliParams* Value) { m_apliParams = Value; }
    const QString& SectionName() const { return m_sectionName; }
    void SetSectionName(const QString& Value) { m_sectionName = Value; }
    QMenu* ParentMenu() const { return m_parentMenu; }
    void SetParentMenu(QMenu* Value);
    bool Active() const { return m_active; }
    // True loads the layout (once per manager).
    void SetActive(bool Value);

    std::function<void(TControlBarManager* Sender)> OnSaveParams;
    std::function<void(TControlBarManager* Sender)> OnLoadParams;

    void FloatToolBar(QWidget* ToolBar);
    void SaveLayout();
    void LoadLayout();
    void BuildForms();
    void BuildMenu();
    void UpdateChecks();

    // One per tool bar, then the control bar's own.
    const QList<TUniversalForm*>& ToolWindows() const { return m_forms; }
    TUniversalForm* FormOf(const QWidget* Control) const;
    // The menu item of a tool window component (the whole bar's "W osobnym
    // oknie" for the control bar's), the restore item for none.
    QAction* MenuItemOf(const TUniversalForm* Form) const;
    QAction* TwinOf(const QAction* Item) const;

private:
    struct TMenuRec {
        QAction* Item = nullptr;
        QAction* Twin = nullptr;
        TUniversalForm* Form = nullptr;
    };
    void DiscardForms();
    void DiscardMenu();
    void InsertMenu();
    void RemoveMenu();
    void ItemClicked(QAction* Item);
    QAction* NewItem(const QString& Caption, TUniversalForm* Form, bool Separator, int Tag = 0);
    bool ReadBool(const QString& Key, bool Current) const;
    int ReadInt(const QString& Key, int Current) const;
    void Write(const QString& Key, const QVariant& Value);

    QPointer<TControlBar> m_controlBar;
    QString m_caption;
    QPointer<QWidget> m_parentForm;
    QPointer<QWidget> m_parentControl;
    TApliParams* m_apliParams = nullptr;
    QString m_sectionName;
    QPointer<QMenu> m_parentMenu;
    bool m_active = false;
    bool m_loaded = false;
    QList<TUniversalForm*> m_forms;
    std::vector<TMenuRec> m_menu;
};
