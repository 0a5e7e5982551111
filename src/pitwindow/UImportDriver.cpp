/*
 * Carries data from an imported return into the set of documents held by a tax-return window.
 * RunImportInPITWindow drives the whole command: it settles open editors and unsaved changes, runs
 * the importer's dialog, opens the documents the importer made, and then hands the controller to
 * ApplyImportResults. That function writes the identification lines and housing amounts,
 * recalculates, and leaves a labelled undo step. The two share the importer object, whose check
 * boxes and filing mode decide what goes where, and the program's report, which must be begun
 * before the dialog runs.
 */
#include "pitwindow/UImportDriver.h"

#include "formengine/UFormUtils.h"
#include "formengine/UFormulCalc.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"
#include "foundation/TStringList.h"
#include "foundation/UQORUtils.h"
#include "docwindow/UFormulWindowController.h"
#include "imports/UImport2007.h"
#include "imports/UImportDate.h"

#include <QCheckBox>

#include <optional>

using namespace Qt::StringLiterals;

// One text for two places: ApplyImportResults puts it into the report and RunImportInPITWindow
// shows it as a message.
QString ImportNeedsPitDText()
{
    return u"Są kwoty do przeniesienia. Jeśli odliczasz wydatki mieszkaniowe dołącz załącznik PIT/D i ponów import."_s;
}

int ImportFilingMode(TFormulWindowController& C)
{
    // There is no break, so a later document overrides an earlier one, while a blank field leaves
    // the value alone: fields holding 1, blank and 4 give 4.
    int mode = 0;
    for (int i = 0; i < C.DocumentCount(); ++i)
        if (const TFormulField* f = C.GetDocument(i)->FindField(u"1005"_s); f && !f->GetValueText().trimmed().isEmpty())
            mode = f->GetInteger();
    return mode;
}

namespace {

// The comparison is exact and the first match wins. Callers read null as "the set has no such
// document".
TFormulData* docByAlias(TFormulWindowController& C, const QString& Alias)
{
    for (int i = 0; i < C.DocumentCount(); ++i)
        if (C.GetDocument(i)->Alias() == Alias)
            return C.GetDocument(i);
    return nullptr;
}

// Identification lines start with "1_" for the first person or "2_" for the second. This works on
// a copy of the importer's lines and moves them between the two persons according to both filing
// modes and the user's check boxes.
QStringList adjustedLines(const TForm_Import2006& Imp, int Source, int Current)
{
    QStringList lines = Imp.FPayerData;
    // Lines without the wanted prefix are dropped and the rest are renamed, so keeping "2_" as
    // "1_" turns "2_X" into "1_X" and loses any "1_" line. Both prefixes must be two characters
    // long because of mid(2).
    auto keepAs = [&](QStringView from, QStringView to) {
        QStringList out;
        for (const QString& l : lines)
            if (l.startsWith(from))
                out << to.toString() + l.mid(2);
        lines = out;
    };
    // A set without a filing mode gives 0, which is neither joint nor alone, so the filter on "2_"
    // lines further down does not apply to it.
    const bool srcJoint = Source >= 3 && Source <= 6;
    const bool curJoint = Current >= 3 && Current <= 6;
    const bool curAlone = Current == 1 || Current == 2;
    if ((Source == 1 || Source == 2) && Imp.c_DaneZony->isChecked())
        keepAs(u"1_", u"2_");
    else if (srcJoint && curJoint && Imp.c_ZamienDane->isChecked()) {
        // Both renames happen in one pass with else-if. Two passes would turn the lines just
        // renamed to "2_" back into "1_".
        for (QString& l : lines)
            if (l.startsWith(u"1_"))
                l.replace(0, 2, u"2_"_s);
            else if (l.startsWith(u"2_"))
                l.replace(0, 2, u"1_"_s);
    } else if (srcJoint && curAlone && Imp.c_ZDanychMal->isChecked())
        keepAs(u"2_", u"1_");
    // A person filing alone has no second person. This has to follow the renaming above, which may
    // just have turned the spouse's "2_" lines into "1_".
    if (curAlone) {
        QStringList out;
        for (const QString& l : lines)
            if (!l.startsWith(u"2_"))
                out << l;
        lines = out;
    }
    return lines;
}

} // namespace

// Nothing is recalculated and no undo step is added unless something was written; the importer's
// notes are reported in either case.
TImportOutcome ApplyImportResults(TFormulWindowController& C, TForm_Import2006& Imp, const QString& ItemCaption)
{
    TImportOutcome out;
    const QString label = u"Import "_s + ItemCaption;
    // The state before the import is kept (what was typed just before is a step of its
    // own), so that one undo takes the whole import away; taken only when something is
    // written.
    bool before = false;
    auto beforeWriting = [&] {
        // The flag makes later calls do nothing, so the identification lines and up to two PIT/D
        // documents share one saved state.
        if (!before)
            C.AddUndo(QString());
        before = true;
    };
    const int current = ImportFilingMode(C);
    // A source without a filing mode is handled as mode 1, a single taxpayer.
    const int source = Imp.FSourceMode == 0 ? 1 : Imp.FSourceMode;
    TFormulCalcManager& calcs = C.CalcManager();

    for (const QString& note : Imp.NotesShown())
        AddReportLine(note);

    const QStringList lines = adjustedLines(Imp, source, current);
    if (!lines.isEmpty()) {
        beforeWriting();
        TStringList list;
        for (const QString& l : lines)
            list.Add(l);
        // The whole list goes to each document that has a calculation; a document without one is
        // passed over.
        for (int i = 0; i < C.DocumentCount(); ++i)
            if (TCustomFormulCalc* calc = calcs.CalcOfData(C.GetDocument(i)))
                calc->SetLinkedValues(list);
        AddReportLine(u"Przeniesiono dane identyfikacyjne:"_s);
        for (const QString& l : lines)
            AddReportLine(PayerValueText(l));
        out.Written = true;
    }

    using H = TForm_Import2006;
    auto sum = [&](std::initializer_list<int> idx) {
        Currency s;
        for (int i : idx)
            s = s + Imp.FHousing[i];
        return s;
    };
    // The t totals are the taxpayer's and the s totals the spouse's; the number is the PIT/D item
    // they go to. Each adds up three FHousing entries.
    const Currency t39 = sum({H::h28T39, H::h36T39, H::h37T39}), t48 = sum({H::h28T48, H::h36T48, H::h37T48});
    const Currency s39 = sum({H::h28S39, H::h36S39, H::h37S39}), s48 = sum({H::h28S48, H::h36S48, H::h37S48});
    // A missing document or one without a calculation is skipped before anything happens: no undo
    // state, no report line and no Written flag. Text must end where the item numbers are to
    // follow.
    auto putInto = [&](TFormulData* PitD, Currency A39, Currency A48, const QString& Text) {
        TCustomFormulCalc* calc = PitD ? calcs.CalcOfData(PitD) : nullptr;
        if (!calc)
            return;
        beforeWriting();
        calc->SetAmount(39, A39.toLongDouble());
        calc->SetAmount(48, A48.toLongDouble());
        AddReportLine(Text + u"39 i 48."_s);
        out.Written = true;
    };
    TFormulData* jointPitD = docByAlias(C, u"PITD"_s);
    TFormulData* ownPitD = docByAlias(C, u"PITD_P"_s);
    TFormulData* spousePitD = docByAlias(C, u"PITD_M"_s);
    // Each spouse's own PIT/D takes that spouse's amounts; what a joint return gave is both
    // spouses' at once, and neither PIT/D can tell whose part of it is whose.
    const bool ownPitDs = Imp.FHousingTotal >= Currency::fromRaw(10) && !jointPitD && ownPitD && spousePitD;
    // With t39 = 100 and s39 = 50, item 39 becomes 100 in PITD_P and 50 in PITD_M.
    if (ownPitDs && source == 4 && current == 4) {
        putInto(ownPitD, t39, t48, u"Przeniesiono kwoty z rozliczenia podatnika do jego PIT/D do poz. "_s);
        putInto(spousePitD, s39, s48, u"Przeniesiono kwoty z rozliczenia małżonka do jego PIT/D do poz. "_s);
    } else if (ownPitDs && (source == 3 || source == 6)) {
        // The refusal is only reported. NeedsPitD stays false, because the set does have PIT/D and
        // the message asking for one would mislead.
        AddReportLine(u"Kwot ze wspólnego rozliczenia małżonków nie przeniesiono do PIT/D: zestaw ma osobne PIT/D "
                      u"podatnika i małżonka, a plik nie mówi, która część kwot jest czyja."_s);
    } else if (Imp.FHousingTotal >= Currency::fromRaw(10)) {
        // The shared PITD wins over the taxpayer's own when both are present.
        TFormulData* pitd = jointPitD ? jointPitD : ownPitD;
        if (!pitd && !spousePitD) {
            AddReportLine(ImportNeedsPitDText());
            out.NeedsPitD = true;
        } else if (pitd) {
            // Stays empty when no case below fits, and then PIT/D is left as it was. For source
            // mode 4 with t39 = 100 and s39 = 50, a set filed alone gets 50 if c_ZDanychMal is
            // checked and 100 if not, while a set in mode 3 or 4 gets 150.
            std::optional<std::pair<Currency, Currency>> put;
            QString text;
            const bool curAlone = current == 1 || current == 2;
            if (source == 3) {
                put = {{t39 + s39, t48 + s48}};
                text = u"Przeniesiono kwoty ze wspólnego rozliczenia małżonków do PIT/D do poz. "_s;
            } else if (source == 4 && curAlone && Imp.c_ZDanychMal->isChecked()) {
                put = {{s39, s48}};
                text = u"Przeniesiono kwoty z rozliczenia małżonka do PIT/D do poz. "_s;
            } else if (source == 4 && curAlone) {
                put = {{t39, t48}};
                text = u"Przeniesiono kwoty z rozliczenia podatnika do PIT/D do poz. "_s;
            } else if (source == 4 && (current == 3 || current == 4)) {
                put = {{t39 + s39, t48 + s48}};
                text = u"Przeniesiono kwoty z rozliczenia podatnika i małżonka do PIT/D do poz. "_s;
            } else if (source == 1 || source == 2) {
                put = {{t39, t48}};
                text = u"Przeniesiono kwoty rozliczenia podatnika do PIT/D do poz. "_s;
            }
            if (put)
                putInto(pitd, put->first, put->second, text);
        }
    }

    // What was written goes through the calculations like typed data, and is one step.
    if (out.Written) {
        calcs.RecalcAll(nullptr, false, false, nullptr, true, false);
        // Added after the recalculation, so that the labelled step covers the computed values too.
        C.AddUndo(label);
        // Captions and the status line show the data the import brought.
        C.RefreshDocuments(true);
    }
    return out;
}

// ---- The tax-return window's command

#include "foundation/controls/UQORForm.h"
#include "platform/Questions.h"
#include "docwindow/FormulWindow_Frame.h"
#include "pitwindow/PITWindow_Form.h"
#include "docwindow/UMainFormFormul.h"
#include "docwindow/USaveSet.h"

#include <QAction>
#include <QPointer>
#include <QTabBar>

#include <memory>

TForm_PITWindow* RunImportInPITWindow(TForm_PITWindow* Window, TForm_Import2006* Importer, const QString& ItemCaption)
{
    // Ownership is taken first, so each early return below also deletes the importer.
    std::unique_ptr<TForm_Import2006> imp(Importer);
    // The window can be destroyed while the dialog is open, and this pointer then turns null.
    // After Run the code goes through it and no longer through Window or frame.
    QPointer<TForm_PITWindow> window = Window;
    TFrame_FormulWindow& frame = Window->Frame();
    const auto resume = frame.ResumeEditingAtEnd();
    if (!frame.EditorsCanClose())
        return nullptr;
    // Answer 2 stops the import before anything is changed; other answers let it go on.
    if (QuerySaveBeforeReplacing(frame) == 2)
        return nullptr;
    const bool hasDocs = frame.Controller().DocumentCount() > 0;
    // The report is started before the dialog, so lines added while it runs belong to this import.
    ClearReport();
    BeginReport();
    // With no documents there is nothing to import into, so the box is checked and locked, leaving
    // a new set as the only choice.
    imp->c_NewFormul->setChecked(true);
    imp->c_NewFormul->setEnabled(hasDocs);
    imp->SetTargetFilingMode(quint8(ImportFilingMode(frame.Controller())));
    imp->OnShowSource = [](const QString& FileName) {
        // Shown for reading only: last year's file is never saved over.
        if (TForm_PITWindow* shown = OpenDataFileInPITWindow(FileName))
            shown->SetReadOnly(true);
    };
    // A false result with an empty FError ends the command without a message.
    if (!imp->Run()) {
        if (!imp->FError.isEmpty())
            Questions::message(imp->FError, u"UWAGA !"_s, Questions::Kind::Error);
        return nullptr;
    }
    if (!window)
        return nullptr;
    const TWaitCursor wait;
    // Stays the original window unless the new set is opened elsewhere.
    QPointer<TForm_PITWindow> target = window;
    if (imp->FDocs && imp->FDocs->Count() > 0) {
        TStringList lines;
        imp->FDocs->WriteBlocks(lines);
        // A window that holds a set, or that shows the source for reading since the user
        // looked at it from the dialog, keeps it: the new set gets a window of its own.
        if (window->Frame().Controller().DocumentCount() == 0 && !window->ReadOnly()) {
            try {
                // A failed load is reported but does not end the import; the steps below go on
                // with the documents the controller holds.
                window->Frame().Controller().LoadDataFile(QString(), false, &lines, false, true, true);
            } catch (const std::exception& e) {
                AddReportLine(ExceptionMessageText(e));
            }
            if (!window)
                return nullptr;
            window->Frame().Controller().StructureChanged();
        } else {
            // The reference to the present window is dropped first, so that the set opens in a
            // window of its own.
            ClearPITWindowReference();
            target = OpenBeginDataInPITWindow(lines);
        }
        if (!target)
            return nullptr;
        TFrame_FormulWindow& tf = target->Frame();
        // The service may be unset, and the captions then stay as loaded. Modes 3 and 6 count as
        // joint and 4 as separate; for other modes both flags are false.
        if (const auto& caption = PITWindowServices().SetShortCaptionByAlias) {
            const bool joint = imp->FSourceMode == 3 || imp->FSourceMode == 6;
            const bool separate = imp->FSourceMode == 4;
            for (int i = 0; i < tf.Controller().DocumentCount(); ++i)
                caption(tf.Controller().GetDocument(i), joint, separate);
        }
        // Must precede the loop below, which copies the tab texts into the report.
        tf.RefreshTabCaptions();
        if (QTabBar* tabs = tf.TabControl())
            for (int i = 0; i < tabs->count(); ++i)
                AddReportLine(u"Utworzono: "_s + tabs->tabText(i));
    }
    // A set shown for reading only is never changed.
    if (target->ReadOnly())
        return target;
    const TImportOutcome outcome = ApplyImportResults(target->Frame().Controller(), *imp, ItemCaption);
    if (outcome.NeedsPitD)
        Questions::message(ImportNeedsPitDText(), u"UWAGA !"_s, Questions::Kind::Information);
    // Tested again because the window may have been closed while the message was up; null is
    // returned then.
    if (target) {
        target->Frame().UpdateErrorPanel();
        target->Frame().Controller().ScheduleMenuUpdate();
    }
    return target;
}

TForm_PITWindow* TForm_PITWindow::RunImport(const std::function<TForm_Import2006*(QWidget* Owner)>& ImporterClass)
{
    // The importer is created with this window as its owner, but the called function deletes it
    // when the import ends.
    return RunImportInPITWindow(this, ImporterClass(this), ImportMenuItemCaption(*this));
}

QString ImportMenuItemCaption(TForm_PITWindow& Window)
{
    // Searched by object name among the frame's descendants. The fallback keeps the undo label
    // from ending right after "Import ".
    if (const QAction* item = Window.Frame().findChild<QAction*>(u"FormulWindowmenu_ImpFormulQOR"_s))
        return item->text();
    return u"Z Zefo 2006"_s;
}
