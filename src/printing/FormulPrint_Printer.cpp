// The print frame's printer: the lists, the choice, the set-up dialog, the
// recovery after a driver failure and the watch on the installed printers.
#include <QApplication>
#include "foundation/UCommand.h"
#include <QComboBox>
#include <QTimer>
#include <QToolButton>

#include "platform/Printers.h"
#include "platform/Questions.h"
#include "printing/FormulPrint_Frame.h"
#include "printing/PrinterSelect_Form.h"
#include "printing/PrinterSetup_Form.h"
#include "printing/UFormulPrinterSheet.h"
#include "printing/UPrintSettingMan.h"

using namespace Qt::StringLiterals;

namespace {
const QString kCaution = u"Uwaga !"_s;

bool IsLandscape()
{
    return Printers::Current().Orientation() == QPageLayout::Landscape;
}
}

// Returns a reference to a function-local static, so assigning to the result swaps the dialog for
// every frame. An empty function is allowed too: b_PrinterParamClick tests for it before calling.
std::function<bool(QWidget* Owner)>& TFrame_FormulPrint::PrinterSetupDialog()
{
    static std::function<bool(QWidget*)> dialog = [](QWidget* Owner) {
        return ShowPrinterSetup(Owner, Printers::Current());
    };
    return dialog;
}

// Both lists take the names in the order of Printers::Names(), so a row in a list is also a
// printer index. The blockers keep clear() and addItems() from looking like a choice made by the
// user; with no printer the index is negative and both lists stand empty-handed.
void TFrame_FormulPrint::FillPrinterLists()
{
    const QStringList names = Printers::Names();
    const QSignalBlocker b1(c_PrinterList);
    const QSignalBlocker b2(c_PrinterList2);
    c_PrinterList->clear();
    c_PrinterList->addItems(names);
    c_PrinterList2->clear();
    c_PrinterList2->addItems(names);
    c_PrinterList->setCurrentIndex(Printers::Index());
    c_PrinterList2->setCurrentIndex(Printers::Index());
}

void TFrame_FormulPrint::FillPrinterList()
{
    // Read before clear(), which loses it. The choice is kept by name, not by row.
    const QString shown = c_PrinterList->currentText();
    const QStringList names = Printers::Names();
    c_PrinterList->clear();
    c_PrinterList->addItems(names);
    if (!shown.isEmpty() && names.contains(shown)) {
        // With A, B, C listed and B shown, removing A moves B from row 1 to row 0, so the printer
        // index has to follow the name.
        if (Printers::Index() != names.indexOf(shown))
            Printers::SetIndex(int(names.indexOf(shown)));
        if (FManager->PrinterName.isEmpty())
            FManager->PrinterName = shown;
    }
    c_PrinterList2->clear();
    c_PrinterList2->addItems(names);
    SelectCurrentPrinter();
}

// Carries the choice from Printers to the frame: list rows first, then the stored name, which
// becomes empty when there is no printer. Settings are reloaded only for a printer that passed
// ValidatePrinter.
void TFrame_FormulPrint::SelectCurrentPrinter()
{
    c_PrinterList->setCurrentIndex(Printers::Index());
    c_PrinterList2->setCurrentIndex(Printers::Index());
    FManager->PrinterName = Printers::Index() >= 0 ? Printers::Current().Name() : QString();
    if (!ValidatePrinter())
        return;
    ReloadSettings();
}

// True leaves a valid printer chosen, but with its own defaults plus the frame's copy count.
// Callers that want stored settings must put them on afterwards, as ApplyStoredDevMode and
// RecoverPrinter do. False means no printer, or a choice the user declined.
bool TFrame_FormulPrint::ValidatePrinter()
{
    if (Printers::Index() < 0)
        return false;
    // The printer starts again from its own settings; the profile's go on top.
    Printers::SetIndex(Printers::Index());
    // The loop has two ways out: a valid printer or a declined dialog. The lists and the stored
    // name follow each new choice.
    while (!Printers::Current().IsValid()) {
        Questions::ask(u"Wybrana drukarka jest nieaktywna !\nWybierz inną drukarkę."_s, kCaution,
                       Questions::Button::Ok, Questions::Button::Ok, Questions::Kind::Error);
        if (!SelectPrinterDialog(window())) {
            FillPrinterLists();
            return false;
        }
        Printers::SetIndex(Printers::Index());
        FillPrinterLists();
        FManager->PrinterName = Printers::Current().Name();
    }
    Printers::Current().SetCopies(GetCopies());
    return true;
}

bool TFrame_FormulPrint::RecoverPrinter()
{
    Questions::ask(u"Wystapił nieznany problem z inicjalizacją sterownika drukarki ! \nWybierz inną drukarkę."_s,
                   kCaution, Questions::Button::Ok, Questions::Button::Ok, Questions::Kind::Error);
    // The printer that failed stays chosen in the list: taking it again tries it once more.
    if (!SelectPrinterDialog(window())) {
        FillPrinterLists();
        return false;
    }
    FillPrinterLists();
    if (!ValidatePrinter())
        return false;
    // The check left the driver's defaults: the stored settings and the orientation go on again.
    if (!FManager->DevModeText.isEmpty())
        ApplyPrinterSettingsText(Printers::Current(), FManager->DevModeText);
    Printers::Current().SetCopies(GetCopies());
    const int orientation = FOrientation;
    // SetOrientation returns early when both the remembered and the printer's orientation already
    // match. Clearing the remembered one forces the preview and the pages to be laid out again
    // even then.
    FOrientation = -1;
    SetOrientation(orientation);
    ApplyPrinter();
    RefitSimpleView();
    return true;
}

void TFrame_FormulPrint::ApplyPrinter()
{
    RelayoutPreview();
    // Settings are reloaded only when the printer's name differs from the stored one.
    if (Printers::Index() >= 0 && Printers::Current().Name() != FManager->PrinterName) {
        FManager->PrinterName = Printers::Current().Name();
        ReloadSettings();
    }
}

void TFrame_FormulPrint::c_PrinterListClick()
{
    // The list already shows the new row here, while Printers still holds the old one. Answer 1
    // puts the list back, 2 saves the profile while the old printer is still chosen, and other
    // answers switch without saving.
    const int chosen = c_PrinterList->currentIndex();
    if (chosen == Printers::Index())
        return;
    const int answer = AskSaveProfile();
    if (answer == 1) {
        c_PrinterList->setCurrentIndex(Printers::Index());
        return;
    }
    if (answer == 2)
        SaveCurrentProfile();
    Printers::SetIndex(chosen);
    c_PrinterList2->setCurrentIndex(chosen);
    if (ValidatePrinter())
        ApplyPrinter();
}

void TFrame_FormulPrint::SetOrientation(int O)
{
    // Values other than 0 and 1 leave the buttons alone. The buttons are set before the printer
    // test, so they follow the request even when there is no printer.
    if (O == 0 || O == 1) {
        b_Portrait->setChecked(O == 0);
        b_Portrait2->setChecked(O == 0);
        b_Landscape->setChecked(O == 1);
        b_Landscape2->setChecked(O == 1);
    }
    if (Printers::Index() < 0)
        return;
    TPrinterDevice& printer = Printers::Current();
    const int current = printer.Orientation() == QPageLayout::Landscape ? 1 : 0;
    // Both values are compared because ValidatePrinter can reset the printer behind the remembered
    // value: with 1 remembered and the printer back at portrait (0), landscape must be set again.
    if (O == FOrientation && O == current)
        return;
    FOrientation = O;
    printer.SetOrientation(O == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    RelayoutPreview();
    RefreshPages();
}

void TFrame_FormulPrint::b_PrinterParamClick()
{
    if (Printers::Index() < 0) {
        Questions::message(u"Nie ma drukarki, której parametry można ustawić."_s, u"UWAGA !"_s,
                           Questions::Kind::Warning);
        return;
    }
    if (!PrinterSetupDialog() || !PrinterSetupDialog()(window()))
        return;
    // The dialog may have changed the printer itself. While the list row still matches, only the
    // new settings are taken over; otherwise the whole switch is made. The relayout is repeated
    // here since SetOrientation does nothing when the orientation stayed the same.
    if (c_PrinterList->currentIndex() == Printers::Index()) {
        SetOrientation(IsLandscape() ? 1 : 0);
        RelayoutPreview();
        FormulPrinterSheet1->ApplyScales(true);
        RefreshPages();
    } else {
        SelectCurrentPrinter();
    }
}

void TFrame_FormulPrint::ShowFormDevMode(bool Value)
{
    // The button goes first: ShowMenuChecks copies the menu's check mark from it.
    b_IndividualPrinterParam->setChecked(Value);
    ShowMenuChecks();
}

void TFrame_FormulPrint::SetFormDevModeFlag(bool Value)
{
    FManager->SetFormDevMode(Value);
    ShowFormDevMode(Value);
    FManager->LoadDevMode();
    ApplyStoredDevMode();
    RelayoutPreview();
}

void TFrame_FormulPrint::ApplyStoredDevMode()
{
    // Validation returns the printer to its defaults, so nothing of the earlier settings remains
    // under the stored text. With no text the defaults stay.
    if (!ValidatePrinter())
        return;
    if (FManager->DevModeText.isEmpty())
        return;
    ApplyPrinterSettingsText(Printers::Current(), FManager->DevModeText);
    Printers::Current().SetCopies(GetCopies());
}

void TFrame_FormulPrint::PrintersChanged()
{
    // Names are compared in order. Even with equal names the current index may have moved, so the
    // selection is still brought up to date.
    const QStringList names = Printers::Names();
    bool same = names.size() == c_PrinterList->count();
    for (int i = 0; same && i < names.size(); ++i)
        same = names[i] == c_PrinterList->itemText(i);
    if (!same)
        FillPrinterList();
    else
        SelectCurrentPrinter();
}

void TFrame_FormulPrint::CheckPrinters()
{
    // Not in the middle of a job, nor under an open dialog.
    if (FPrinting || !isVisible() || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    // A skipped tick loses nothing: the next one asks again.
    if (Printers::Refresh())
        PrintersChanged();
}

void TFrame_FormulPrint::startPrinterWatch()
{
    // The timer is only prepared here. showEvent starts it and hideEvent stops it, so the check
    // every 2000 ms runs while the frame is shown.
    PrinterWatch = new QTimer(this);
    PrinterWatch->setObjectName(u"PrinterWatch"_s);
    PrinterWatch->setInterval(2000);
    connectCommand(PrinterWatch, &QTimer::timeout, this, [this] { CheckPrinters(); });
}
