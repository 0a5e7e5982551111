/*
 * Shows one three-state check box for the setting AutoUpdate and writes it back when the page is
 * used. The constructor turns the stored number into a box state, 1 into cleared, 2 into ticked
 * and anything else into greyed; OnUse turns the two decided states back into the same numbers.
 * The two switches must stay paired.
 */
#include "options/InternetParams_Frame.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "foundation/UApliParams.h"
#include "options/UParamsPages.h"

using namespace Qt::StringLiterals;

TFrame_InternetParams::TFrame_InternetParams(QWidget* Owner) : TParamsFrame(Owner)
{
    setObjectName(u"Frame_InternetParams"_s);
    // Under an owner that is not the settings dialog the frame is still built, but it is not added
    // as a page.
    if (auto* dialog = qobject_cast<TForm_ApliParams*>(Owner))
        AddParamsPage(dialog, this, u"Internet"_s);
    auto* layout = new QVBoxLayout(this);
    c_AutoUpdate = new QCheckBox(u"Sprawdzaj dostępność aktualizacji po uruchomieniu programu"_s, this);
    c_AutoUpdate->setObjectName(u"c_AutoUpdate"_s);
    c_AutoUpdate->setTristate(true);
    layout->addWidget(c_AutoUpdate);
    layout->addStretch(1);
    switch (ParamInt(u"AutoUpdate"_s, 0)) {
    case 1: c_AutoUpdate->setCheckState(Qt::Unchecked); break;
    case 2: c_AutoUpdate->setCheckState(Qt::Checked); break;
    default: c_AutoUpdate->setCheckState(Qt::PartiallyChecked); break;
    }
}

bool TFrame_InternetParams::OnUse()
{
    // Greyed: the user has not decided, and the question at start stays.
    switch (c_AutoUpdate->checkState()) {
    case Qt::Unchecked: ApliParams()->SetParam(u"AutoUpdate"_s, 1); break;
    case Qt::Checked: ApliParams()->SetParam(u"AutoUpdate"_s, 2); break;
    default: break;
    }
    return true;
}

void RegisterInternetParamsPage() { RegisterParamsPage<TFrame_InternetParams>(); }
