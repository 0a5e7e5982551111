/*
 * Lets the user edit the list of zooms, the zoom an opened document gets, the default zoom and the
 * vertical stretch. The constructor builds the controls, loads them from the settings and connects
 * the signals last; from then on UpdateEnabling follows the radio buttons and the list handlers
 * record their edits in ListChanged. Nothing reaches the settings until OnUse, which writes the
 * zooms clamped and the list if it was changed. The numbers that stand for the radio buttons are
 * spelled out both in the constructor and in OnUse and must agree.
 */
#include "options/ScaleParams_Frame.h"
#include "foundation/UCommand.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/controls/USpinFloatEdit.h"
#include "platform/Questions.h"
#include "docwindow/FormulWindow_Frame.h"
#include "options/UParamsPages.h"

using namespace Qt::StringLiterals;

namespace {
// Serves twice: as the registered default of ScaleDefs and as the fallback when the stored list is
// blank.
const QString kDefaultScaleDefs = u"30,50,100,125,150,200,300,400"_s;

// Makes a percentage edit for 10 to 1000 with one decimal and steps of 10. It starts at 100 and is
// filled from the settings later.
TSpinFloatEdit* percentEdit(QWidget* Parent, const QString& Name)
{
    auto* e = new TSpinFloatEdit(Parent);
    e->setObjectName(Name);
    e->SetMin(10);
    e->SetMax(1000);
    e->SetDecimal(1);
    e->Increment = 10;
    e->SetSuffix(u" %"_s);
    e->SetValue(100);
    SideBySideSpinButtons(e);
    return e;
}

QRadioButton* radio(QWidget* Parent, const QString& Name, const QString& Text)
{
    auto* r = new QRadioButton(Text, Parent);
    r->setObjectName(Name);
    return r;
}

// A missing, unreadable or stored zero zoom is shown as 100, because 0 lies below the edit's
// minimum of 10.
double shownScale(const QString& Name)
{
    const double v = ParamDouble(Name, 0);
    return v == 0 ? 100 : v;
}

// Repeats the range set in percentEdit, so a change to one limit has to be made in both places. A
// value of 5 would be stored as 10 and 2000 as 1000.
double clampedScale(const TSpinFloatEdit* Edit)
{
    return std::clamp(double(Edit->Value()), 10.0, 1000.0);
}
}   // namespace

// Works on text with a point and swaps in the comma at the end, so the test for ".0" has to come
// first. For example 33.333 rounds to 33.3 and gives "33,3", while 125 becomes "125.0" and then
// "125".
QString ScaleListText(double Value)
{
    QString text = QString::number(std::round(Value * 10) / 10, 'f', 1);
    if (text.endsWith(u".0"_s))
        text.chop(2);
    return text.replace(u'.', u',');
}

TFrame_ScaleParams::TFrame_ScaleParams(QWidget* Owner) : TParamsFrame(Owner)
{
    setObjectName(u"Frame_ScaleParams"_s);
    if (auto* dialog = qobject_cast<TForm_ApliParams*>(Owner))
        AddParamsPage(dialog, this, u"Skalowanie"_s);
    auto* layout = new QHBoxLayout(this);

    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(new QLabel(u"Lista skal\nrysunków w %:"_s, this));
    l_Scale = new QListWidget(this);
    l_Scale->setObjectName(u"l_Scale"_s);
    l_Scale->setMaximumWidth(110);
    listColumn->addWidget(l_Scale, 1);
    auto* listButtons = new QGridLayout;
    const auto button = [this](const QString& Name, const QString& Text) {
        auto* b = new QPushButton(Text, this);
        b->setObjectName(Name);
        // Without this a focused button of the list would become the dialog's default and take the
        // Enter key.
        b->setAutoDefault(false);
        return b;
    };
    b_Add = button(u"b_Add"_s, u"&Dodaj"_s);
    b_Del = button(u"b_Del"_s, u"&Usuń"_s);
    b_up = button(u"b_up"_s, u"▲"_s);
    b_down = button(u"b_down"_s, u"▼"_s);
    listButtons->addWidget(b_Add, 0, 0);
    listButtons->addWidget(b_Del, 1, 0);
    listButtons->addWidget(b_up, 0, 1);
    listButtons->addWidget(b_down, 1, 1);
    listColumn->addLayout(listButtons);
    layout->addLayout(listColumn);

    auto* right = new QVBoxLayout;
    p_DocScale = new QGroupBox(u"Skala otwieranego dokumentu:"_s, this);
    p_DocScale->setObjectName(u"p_DocScale"_s);
    auto* doc = new QGridLayout(p_DocScale);
    sd_Adjust = radio(p_DocScale, u"sd_Adjust"_s, u"Dopasowanie do okna"_s);
    sd_other = radio(p_DocScale, u"sd_other"_s, u"Inna:"_s);
    sd_eOther = percentEdit(p_DocScale, u"sd_eOther"_s);
    sd_LastUse = radio(p_DocScale, u"sd_LastUse"_s, u"Ostatnia"_s);
    sd_LastUseDoc = radio(p_DocScale, u"sd_LastUseDoc"_s, u"Ostatnia wzoru dokumentu"_s);
    doc->addWidget(sd_Adjust, 0, 0, 1, 2);
    doc->addWidget(sd_other, 1, 0);
    doc->addWidget(sd_eOther, 1, 1);
    doc->addWidget(sd_LastUse, 2, 0, 1, 2);
    doc->addWidget(sd_LastUseDoc, 3, 0, 1, 2);
    right->addWidget(p_DocScale);

    p_BeginScale = new QGroupBox(u"Skala domyślna:"_s, this);
    p_BeginScale->setObjectName(u"p_BeginScale"_s);
    auto* begin = new QGridLayout(p_BeginScale);
    bs_adjust = radio(p_BeginScale, u"bs_adjust"_s, u"Dopasowanie do okna"_s);
    bs_other = radio(p_BeginScale, u"bs_other"_s, u"Inna:"_s);
    bs_eOther = percentEdit(p_BeginScale, u"bs_eOther"_s);
    begin->addWidget(bs_adjust, 0, 0, 1, 2);
    begin->addWidget(bs_other, 1, 0);
    begin->addWidget(bs_eOther, 1, 1);
    right->addWidget(p_BeginScale);

    auto* aspect = new QGridLayout;
    aspect->addWidget(new QLabel(u"Rozciągnięcie pionowe:"_s, this), 0, 0, 1, 2);
    aspect->addWidget(new QLabel(u"na ekranie:"_s, this), 1, 0);
    e_AspectRatio = percentEdit(this, u"e_AspectRatio"_s);
    aspect->addWidget(e_AspectRatio, 1, 1);
    e_AspectRatioPrint = percentEdit(this, u"e_AspectRatioPrint"_s);
    // This edit is in no layout and would otherwise show up in the frame's corner. It still
    // carries the setting AspectRatioPrinter from loading to OnUse.
    e_AspectRatioPrint->hide();
    right->addLayout(aspect);
    right->addStretch(1);
    layout->addLayout(right, 1);

    // Loading.
    e_AspectRatio->SetValue(ParamDouble(u"AspectRatio"_s, 100));
    e_AspectRatioPrint->SetValue(ParamDouble(u"AspectRatioPrinter"_s, 100));
    // ParamText gives back a stored empty string as it is, so the blank test below catches both a
    // missing and an emptied list.
    QString defs = ParamText(u"ScaleDefs"_s, QString());
    if (defs.trimmed().isEmpty())
        defs = kDefaultScaleDefs;
    TStringList items;
    items.SetCommaText(defs);
    for (int i = 0; i < items.Count(); ++i)
        l_Scale->addItem(ScaleTextToLocal(items[i]));
    (ParamInt(u"BeginScaleId"_s, 0) == 1 ? bs_other : bs_adjust)->setChecked(true);
    // Radio buttons with the same parent exclude each other, so checking one is enough. An unknown
    // number falls back to fitting the window.
    switch (ParamInt(u"BeginDocScaleId"_s, 0)) {
    case 1: sd_other->setChecked(true); break;
    case 2: sd_LastUse->setChecked(true); break;
    case 3: sd_LastUseDoc->setChecked(true); break;
    default: sd_Adjust->setChecked(true); break;
    }
    bs_eOther->SetValue(shownScale(u"BeginScale"_s));
    sd_eOther->SetValue(shownScale(u"BeginDocScale"_s));
    // Called by hand because the radio buttons are not connected yet while the settings are
    // loaded.
    UpdateEnabling();

    connectCommand(b_Add, &QPushButton::clicked, this, &TFrame_ScaleParams::b_AddClick);
    connectCommand(b_Del, &QPushButton::clicked, this, &TFrame_ScaleParams::b_DelClick);
    connectCommand(b_up, &QPushButton::clicked, this, &TFrame_ScaleParams::b_upClick);
    connectCommand(b_down, &QPushButton::clicked, this, &TFrame_ScaleParams::b_downClick);
    // One choice toggles two buttons, the one going off and the one going on, so UpdateEnabling
    // runs twice. That does no harm, since it reads the current states and keeps nothing.
    for (QRadioButton* r : {sd_Adjust, sd_other, sd_LastUse, sd_LastUseDoc, bs_adjust, bs_other})
        connectCommand(r, &QRadioButton::toggled, this, &TFrame_ScaleParams::UpdateEnabling);
}

void TFrame_ScaleParams::UpdateEnabling()
{
    // The default applies only where there is no last zoom to take.
    p_BeginScale->setEnabled(sd_LastUse->isChecked() || sd_LastUseDoc->isChecked());
    // While the group is disabled the edit inside stays disabled too; this flag takes effect when
    // the group is enabled again.
    bs_eOther->setEnabled(bs_other->isChecked());
    sd_eOther->setEnabled(sd_other->isChecked());
}

void TFrame_ScaleParams::b_AddClick()
{
    double value = 0;
    // A zoom of 0 counts as no answer, just like a cancelled dialog.
    if (!ParamsAskNewScale(value, b_Add) || value == 0)
        return;
    const QString text = ScaleListText(value);
    // Duplicates are found by the text shown, not by the number: 33.33 and 33.3 both give "33,3".
    // The row already there is selected and the list does not count as changed.
    const QList<QListWidgetItem*> found = l_Scale->findItems(text, Qt::MatchExactly);
    if (!found.isEmpty()) {
        l_Scale->setCurrentItem(found.first());
        return;
    }
    l_Scale->addItem(text);
    l_Scale->setCurrentRow(l_Scale->count() - 1);
    ListChanged = true;
}

void TFrame_ScaleParams::b_DelClick()
{
    const int row = l_Scale->currentRow();
    // A list can have a current row that is not selected, so both are checked before anything is
    // deleted.
    if (row < 0 || !l_Scale->item(row)->isSelected()) {
        Questions::message(u"Wskaż w spisie skalę do usunięcia !"_s, u"Informacja"_s, Questions::Kind::Information);
        l_Scale->setFocus();
        return;
    }
    // takeItem hands the item over to the caller, who has to delete it.
    delete l_Scale->takeItem(row);
    ListChanged = true;
}

// Moves the current row by Delta and does nothing at either end of the list. The test for a
// negative row is needed by itself: with no current row and Delta 1 the target would be 0, which
// looks valid.
void TFrame_ScaleParams::moveSelected(int Delta)
{
    const int row = l_Scale->currentRow();
    const int to = row + Delta;
    if (row < 0 || to < 0 || to >= l_Scale->count())
        return;
    QListWidgetItem* item = l_Scale->takeItem(row);
    l_Scale->insertItem(to, item);
    // Taking the item out moved the current row elsewhere; setting it back lets repeated clicks
    // carry the same zoom on.
    l_Scale->setCurrentRow(to);
    ListChanged = true;
}

void TFrame_ScaleParams::b_upClick() { moveSelected(-1); }

void TFrame_ScaleParams::b_downClick() { moveSelected(1); }

bool TFrame_ScaleParams::OnUse()
{
    TApliParams* params = ApliParams();
    params->SetParam(u"AspectRatio"_s, double(e_AspectRatio->Value()));
    params->SetParam(u"AspectRatioPrinter"_s, double(e_AspectRatioPrint->Value()));
    params->SetParam(u"BeginScale"_s, clampedScale(bs_eOther));
    params->SetParam(u"BeginScaleId"_s, bs_other->isChecked() ? 1 : 0);
    params->SetParam(u"BeginDocScale"_s, clampedScale(sd_eOther));
    // Stays 0 for fitting the window, the same meaning the constructor's default branch gives it.
    int docId = 0;
    if (sd_other->isChecked())
        docId = 1;
    else if (sd_LastUse->isChecked())
        docId = 2;
    else if (sd_LastUseDoc->isChecked())
        docId = 3;
    params->SetParam(u"BeginDocScaleId"_s, docId);
    // A list the user did not touch is not written, so the setting keeps its stored value or its
    // registered default.
    if (ListChanged) {
        TStringList items;
        for (int i = 0; i < l_Scale->count(); ++i)
            items.Add(l_Scale->item(i)->text());
        params->SetParam(u"ScaleDefs"_s, items.CommaText());
    }
    return true;
}

void RegisterScaleParamsPage()
{
    RegisterParamsPage<TFrame_ScaleParams>();
    TApliParams* params = ApliParams();
    params->SetParamDefault(u"ScaleDefs"_s, kDefaultScaleDefs);
    params->SetParamDefault(u"AspectRatio"_s, 100);
    params->SetParamDefault(u"AspectRatioPrinter"_s, 100);
    // ScaleStep has no control on this page; just its default is set here.
    params->SetParamDefault(u"ScaleStep"_s, 15);
}
