/*
 * Builds the settings page for text smoothing: a slider for the screen and a hidden check box for
 * printing. The constructor loads both levels, OnUse stores them, and the registration gives the
 * same default constants that loading falls back on.
 */
#include "options/GraphParams_Frame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "formengine/UFormUtils.h"
#include "foundation/UApliParams.h"
#include "options/UParamsPages.h"

using namespace Qt::StringLiterals;

TFrame_GraphParams::TFrame_GraphParams(QWidget* Owner) : TParamsFrame(Owner)
{
    setObjectName(u"Frame_GraphParams"_s);
    if (auto* dialog = qobject_cast<TForm_ApliParams*>(Owner))
        AddParamsPage(dialog, this, u"Jakość grafiki"_s);
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(u"Wygładzanie czcionek"_s, this);
    auto* grid = new QGridLayout(group);
    tb_AliasLevel = new QSlider(Qt::Horizontal, group);
    tb_AliasLevel->setObjectName(u"tb_AliasLevel"_s);
    // Five levels, 0 to 4. QSlider holds its value within the range, so a stored 7 would show as 4
    // and be saved as 4.
    tb_AliasLevel->setRange(0, 4);
    // The usual page step of 10 would jump from one end to the other.
    tb_AliasLevel->setPageStep(1);
    tb_AliasLevel->setTickPosition(QSlider::TicksBelow);
    tb_AliasLevel->setTickInterval(1);
    grid->addWidget(new QLabel(u"Bez wygładzania"_s, group), 0, 0);
    grid->addWidget(new QLabel(u"Najlepsza jakość"_s, group), 0, 2, Qt::AlignRight);
    grid->addWidget(tb_AliasLevel, 1, 0, 1, 3);
    grid->addWidget(new QLabel(u"Szybkość pisania tekstów"_s, group), 2, 0, 1, 3, Qt::AlignHCenter);
    grid->addWidget(new QLabel(u"Szybko"_s, group), 3, 0);
    grid->addWidget(new QLabel(u"Powoli"_s, group), 3, 2, Qt::AlignRight);
    layout->addWidget(group);
    c_AliasPrint = new QCheckBox(u"Wygładzanie czcionek na wydruku"_s, this);
    c_AliasPrint->setObjectName(u"c_AliasPrint"_s);
    // Though hidden, the box still carries the print setting from loading to OnUse.
    c_AliasPrint->hide();
    layout->addWidget(c_AliasPrint);
    layout->addStretch(1);

    tb_AliasLevel->setValue(ParamInt(u"AALevel"_s, DefaultScreenAALevel));
    c_AliasPrint->setChecked(ParamInt(u"AALevelPrint"_s, DefaultPrintAALevel) > 0);
}

bool TFrame_GraphParams::OnUse()
{
    ApliParams()->SetParam(u"AALevel"_s, tb_AliasLevel->value());
    // Printing knows only on and off here: a stored level of 3 ticks the box and is written back
    // as 1.
    ApliParams()->SetParam(u"AALevelPrint"_s, c_AliasPrint->isChecked() ? 1 : 0);
    return true;
}

void RegisterGraphParamsPage()
{
    RegisterParamsPage<TFrame_GraphParams>();
    ApliParams()->SetParamDefault(u"AALevel"_s, DefaultScreenAALevel);
    ApliParams()->SetParamDefault(u"AALevelPrint"_s, DefaultPrintAALevel);
}
