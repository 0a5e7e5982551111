/*
 * Declares the adapter between a field frame and an edit manager: the frame talks to the
 * TFormulFrameHost interface, and the overrides hand its calls to the manager held here. The host
 * does not own the manager, so either may end first.
 */
#pragma once
#include <QPointer>

#include "formview/FormulField_Frame.h"
#include "formview/UFormulEditManager.h"

// A pop-up field frame's view of an edit manager and its open editor. Every
// answer is a harmless default once the manager is gone.
class TEditManagerFrameHost : public TFormulFrameHost {
public:
    explicit TEditManagerFrameHost(TFormulEditManager* Manager) : FManager(Manager) {}

    // Null once the manager is gone, so test the result before using it.
    TFormulEditManager* Manager() const { return FManager; }

    TFormulData* FormulData() override;
    bool Tabs() override;
    void SetTabs(bool Value) override;
    bool TabResult() override;
    bool EnterTab() override;
    bool MayEdit() override;
    bool FieldReadOnly(TFormulField* Field, bool Silent) override;
    void SetStoringFrameValues(bool Value) override;
    void DoChange() override;
    void DoChangeValue() override;
    std::uint16_t GetToolbarButtons(TFormulField* Field) override;
    void ExecToolbarButton(QObject* Sender, int Tag, TFormulField* Field) override;
    bool StopEdit() override;
    TFormulField* GetEditedField() override;
    TFormulField* GetCurrentField() override;
    void UpdateEditorBounds() override;
    bool IsMultiLineEdit() override;

    bool HasEditor() override;
    void SetEditorCurrentField(TFormulField* Field) override;
    bool StoreValue(TFormulField* Field, const QVariant& Value, QWidget* Control) override;
    QRect EditorFieldRect() override;

private:
    // Turns null by itself when the manager is destroyed. The checks in the overrides rest on
    // this; a plain pointer would be left dangling.
    QPointer<TFormulEditManager> FManager;
};
