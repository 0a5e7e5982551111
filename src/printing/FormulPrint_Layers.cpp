// The print frame's layers and drawing corrections.
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>

#include "formengine/UFormulData.h"
#include "formengine/ULayers.h"
#include "foundation/UResourceMan.h"
#include "foundation/controls/UQORCheckedComboBox.h"
#include "printing/FormulPrint_Frame.h"
#include "printing/UFormulPrinterSheet.h"
#include "printing/UPrintSettingMan.h"

using namespace Qt::StringLiterals;

// --- Layers and corrections ------------------------------------------------------------------

void TFrame_FormulPrint::FillLayerLists()
{
    // Filling the lists may report changes; the flag makes LayersChanged ignore them, so
    // half-filled lists never reach the sheet or the manager.
    LayersFilling = true;
    QStringList names;
    if (TFormulData* doc = GetFormulData())
        for (int i = 0; i < doc->Layers().Count(); ++i)
            names << doc->Layers().GetLayerName(i);
    c_Layers->SetItems(names);
    c_Layers2->SetItems(names);
    LayersFilling = false;
    SetLayerChecks(FManager ? FManager->LayersText : QString());
}

// Text holds number=state pairs. Only an explicit 0 unchecks a layer: "1=1,2=0" turns off layer 2
// alone, and empty text checks everything.
void TFrame_FormulPrint::SetLayerChecks(const QString& Text)
{
    TFormulData* doc = GetFormulData();
    if (!doc)
        return;
    // The earlier value is put back at the end, not plain false, so a caller that already muted
    // the lists stays muted.
    const bool filling = LayersFilling;
    LayersFilling = true;
    TStringList values;
    values.SetCommaText(Text);
    for (TQORCheckedComboBox* list : {c_Layers, c_Layers2})
        for (int i = 0; i < list->Items().Count(); ++i) {
            const int number = doc->Layers().FindLayer(list->Items()[i]);
            list->SetChecked(i, Text.isEmpty() || values.Values(QString::number(number)) != u"0"_s);
        }
    LayersFilling = filling;
}

// Empty text stands for every layer on, which SetLayerChecks reads the same way. With layer 3 on
// and 5 off the pairs are 3=1 and 5=0; the numbers come from FindLayer, not from list positions.
QString TFrame_FormulPrint::LayersTextOf(TQORCheckedComboBox* List) const
{
    TFormulData* doc = GetFormulData();
    if (!doc)
        return QString();
    TStringList items;
    bool anyOff = false;
    for (int i = 0; i < List->Items().Count(); ++i) {
        const bool on = List->GetChecked(i);
        anyOff = anyOff || !on;
        items.Add(QString::number(doc->Layers().FindLayer(List->Items()[i])) + (on ? u"=1"_s : u"=0"_s));
    }
    return anyOff ? items.CommaText() : QString();
}

QString TFrame_FormulPrint::GetLayersText() const
{
    return LayersTextOf(c_Layers);
}

QString TFrame_FormulPrint::GetLayers2Text() const
{
    return LayersTextOf(c_Layers2);
}

void TFrame_FormulPrint::c_LayersChange()
{
    LayersChanged(c_Layers);
}

void TFrame_FormulPrint::c_Layers2Change()
{
    // The layers must be switched before the panels refresh their field labels; pages without a
    // panel are skipped.
    LayersChanged(c_Layers2);
    const TPagesList& pages = FormulPrinterSheet1->GetPagesList();
    for (int i = 0; i < pages.Count(); ++i)
        if (TSheetPagePanel* panel = FormulPrinterSheet1->PagePanel(pages.GetPage(i)))
            panel->UpdateFieldLabels();
}

void TFrame_FormulPrint::LayersChanged(TQORCheckedComboBox* List)
{
    TFormulData* doc = GetFormulData();
    if (LayersFilling || !doc)
        return;
    for (int i = 0; i < List->Items().Count(); ++i) {
        const int number = doc->Layers().FindLayer(List->Items()[i]);
        if (List->GetChecked(i))
            FormulPrinterSheet1->AddActiveLayer(number);
        else
            FormulPrinterSheet1->RemoveActiveLayer(number);
    }
    // Read from the list that changed, since the other one still shows the old checks until
    // SetLayerChecks below copies them over.
    FManager->LayersText = LayersTextOf(List);
    FormulPrinterSheet1->ApplyActiveLayers();
    FormulPrinterSheet1->update();
    // The other list follows.
    SetLayerChecks(FManager->LayersText);
    // Which corrections fit depends on the active layers, so the choice is rebuilt after they
    // change. The refill blocks signals, hence the direct call that applies the resulting choice.
    FillCorrectionLists();
    c_CorrectsClick();
}

void TFrame_FormulPrint::LoadCorrections()
{
    TFormulData* doc = GetFormulData();
    if (!doc)
        return;
    TStringList lines;
    const QString project = doc->GetVariable(u"ProjectFileName"_s).toString();
    if (!project.isEmpty()) {
        const QFileInfo info(project);
        // Only the last suffix is replaced: "Plan.v2.abc" looks for "Plan.v2.AFCor" in the same
        // folder. A file on disk goes before a resource of that name.
        const QString file = info.path() + u'/' + info.completeBaseName() + u".AFCor"_s;
        if (QFileInfo::exists(file)) {
            lines.LoadFromFile(file);
        } else if (ResourceExistsForFile(file)) {
            QStringList resource;
            if (LoadResourceToStrings(file, resource))
                lines.AddStrings(resource);
        }
    }
    TLayersCorrects& corrections = FormulPrinterSheet1->GetCorrections();
    corrections.LoadFromStrings(lines);
    if (doc->GetCorrections().Count() > 0) {
        // The file's correction of a name replaces the definition's of that name.
        TLayersCorrects own;
        own.LoadFromStrings(doc->GetCorrections());
        for (int i = 0; i < corrections.Count(); ++i)
            own.EraseSection(corrections.GetName(i));
        TStringList rest;
        own.GetStrings(rest);
        lines.AddStrings(rest);
        // The first load served to learn which names the file defines; this one takes the file's
        // lines together with the document's remaining sections.
        corrections.LoadFromStrings(lines);
    }
}

void TFrame_FormulPrint::FillCorrectionLists()
{
    TLayersCorrects& corrections = FormulPrinterSheet1->GetCorrections();
    const QSignalBlocker b1(c_Corrects);
    const QSignalBlocker b2(c_Corrects2);
    c_Corrects->clear();
    // Item data is the correction's index plus one, 0 meaning none. Skipped corrections therefore
    // don't shift the mapping: offering indexes 0 and 2 gives data 1 and 3.
    c_Corrects->addItem(u"- bez korekty -"_s, 0);
    const TActiveLayers* printed = FormulPrinterSheet1->ActiveLayers();
    for (int i = 0; i < corrections.Count(); ++i) {
        const TIntegerList& ids = corrections.GetLayerIDs(i);
        if (ids.Count() == 0)
            continue;
        // A correction is offered only if it covers every active layer: with 1 and 2 active,
        // layers 1,2,5 fit but 1 alone does not. With no active layers, any correction that lists
        // layers fits.
        bool all = true;
        if (printed)
            for (int k = 0; k < printed->Count() && all; ++k)
                all = ids.IndexOf(printed->Items(k)) >= 0;
        if (all)
            c_Corrects->addItem(corrections.GetCaption(i), i + 1);
    }
    // The remembered name is looked up by the active layers; if that correction isn't offered now,
    // the choice falls back to the first entry, no correction.
    const QString stored = FManager ? FManager->GetCorrectionFor(FormulPrinterSheet1->GetActiveLayersText()) : QString();
    int chosen = 0;
    for (int k = 1; k < c_Corrects->count(); ++k)
        if (corrections.GetName(c_Corrects->itemData(k).toInt() - 1) == stored && !stored.isEmpty())
            chosen = k;
    c_Corrects->setCurrentIndex(chosen);
    const bool enabled = c_Corrects->count() > 1;
    c_Corrects->setEnabled(enabled);
    l_Corrects->setEnabled(enabled);
    c_Corrects2->clear();
    // Copied with the item data, so one index selects the same correction in both lists.
    for (int k = 0; k < c_Corrects->count(); ++k)
        c_Corrects2->addItem(c_Corrects->itemText(k), c_Corrects->itemData(k));
    c_Corrects2->setCurrentIndex(chosen);
    c_Corrects2->setEnabled(enabled);
    l_Corrects2->setEnabled(enabled);
}

QString TFrame_FormulPrint::GetSelectedCorrection() const
{
    // No current item counts as 0, no correction. Only c_Corrects is read, so a choice made in
    // c_Corrects2 has to be carried over first.
    const int object = c_Corrects->currentIndex() >= 0 ? c_Corrects->currentData().toInt() : 0;
    if (object <= 0)
        return QString();
    return FormulPrinterSheet1->GetCorrections().GetName(object - 1);
}

void TFrame_FormulPrint::c_CorrectsClick()
{
    const QString name = GetSelectedCorrection();
    FormulPrinterSheet1->SelectCorrection(name);
    // Stored under the same layers text that FillCorrectionLists looks up, so the choice returns
    // when these layers are active again.
    if (FManager)
        FManager->SetCorrectionFor(name, FormulPrinterSheet1->GetActiveLayersText());
}

