/*
 * Passes a field frame's questions and commands on to the edit manager and, through it, to the
 * open editor. Each call first checks that the manager still exists, and those that reach into the
 * editor check for that too. When the check fails, commands do nothing and questions get a fixed
 * answer.
 */
#include "formview/UEditManagerFrameHost.h"

#include "formview/UFormulEditor.h"

TFormulData* TEditManagerFrameHost::FormulData()
{
    return FManager ? FManager->FormulData() : nullptr;
}

bool TEditManagerFrameHost::Tabs()
{
    return FManager && FManager->Tabs();
}

void TEditManagerFrameHost::SetTabs(bool Value)
{
    if (FManager)
        FManager->SetTabs(Value);
}

bool TEditManagerFrameHost::TabResult()
{
    return FManager && FManager->TabResult();
}

bool TEditManagerFrameHost::EnterTab()
{
    return FManager && FManager->EnterTab();
}

bool TEditManagerFrameHost::MayEdit()
{
    // True without a manager, because nothing is left that could forbid editing; FieldReadOnly
    // answers false for the same case, so the two agree.
    return !FManager || FManager->MayEdit();
}

bool TEditManagerFrameHost::FieldReadOnly(TFormulField* Field, bool Silent)
{
    return FManager && FManager->FieldReadOnly(Field, Silent);
}

void TEditManagerFrameHost::SetStoringFrameValues(bool Value)
{
    if (FManager)
        FManager->SetStoringFrameValues(Value);
}

void TEditManagerFrameHost::DoChange()
{
    if (FManager)
        FManager->DoChange();
}

void TEditManagerFrameHost::DoChangeValue()
{
    if (FManager)
        FManager->DoChangeValue();
}

std::uint16_t TEditManagerFrameHost::GetToolbarButtons(TFormulField* Field)
{
    return FManager ? FManager->GetToolbarButtons(Field) : 0;
}

void TEditManagerFrameHost::ExecToolbarButton(QObject* Sender, int Tag, TFormulField* Field)
{
    if (FManager)
        FManager->ExecToolbarButton(Sender, Tag, Field);
}

bool TEditManagerFrameHost::StopEdit()
{
    // With no manager there is no edit to end, so the stop counts as done.
    return !FManager || FManager->StopEdit();
}

TFormulField* TEditManagerFrameHost::GetEditedField()
{
    return FManager ? FManager->GetEditedField() : nullptr;
}

TFormulField* TEditManagerFrameHost::GetCurrentField()
{
    return FManager ? FManager->GetCurrentField() : nullptr;
}

void TEditManagerFrameHost::UpdateEditorBounds()
{
    if (FManager)
        FManager->UpdateEditorBounds();
}

bool TEditManagerFrameHost::IsMultiLineEdit()
{
    return FManager && FManager->IsMultiLineEdit();
}

bool TEditManagerFrameHost::HasEditor()
{
    return FManager && FManager->Editor();
}

void TEditManagerFrameHost::SetEditorCurrentField(TFormulField* Field)
{
    // HasEditor covers a null manager as well, so one test guards both pointers in the chain.
    if (HasEditor())
        FManager->Editor()->SetCurrentField(Field);
}

bool TEditManagerFrameHost::StoreValue(TFormulField* Field, const QVariant& Value, QWidget* Control)
{
    // Without an editor the value goes nowhere and the answer is still true, so the result alone
    // does not prove that anything was stored.
    return HasEditor() ? FManager->Editor()->StoreValue(Field, Value, Control) : true;
}

QRect TEditManagerFrameHost::EditorFieldRect()
{
    return HasEditor() ? FManager->Editor()->FieldRect() : QRect();
}
