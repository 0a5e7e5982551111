// Building a new set of forms and changing the forms of the open set in the tax-return
// window: the wizard chooses, OtworzFormularze turns its list into open documents.
#include "pitwindow/PITWindow_Form.h"
#include "foundation/UCommand.h"

#include <QAction>
#include <QDir>
#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTimer>

#include <exception>

#include "formengine/UAliases.h"
#include "formengine/UFormUtils.h"
#include "formengine/UFormulCalc.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "foundation/TStringList.h"
#include "foundation/controls/UQORForm.h"
#include "platform/Questions.h"
#include "docwindow/FormulWindow_Frame.h"
#include "pitwindow/UDocumentList.h"
#include "docwindow/UFormulWindowController.h"
#include "docwindow/USaveSet.h"
#include "pitwindow/UShortCaption.h"

using namespace Qt::StringLiterals;

namespace {

const QString kCaption = u"UWAGA !"_s;

// The rental PIT-28 is the business form with "N" in field "1006" under the plain alias.
QString documentAlias(const QString& Symbol)
{
    if (Symbol == u"PIT28N_13"_s)
        return u"PIT28_13"_s;
    if (Symbol == u"PIT28N_13_M"_s)
        return u"PIT28_13_M"_s;
    return Symbol;
}

QString rentalSymbol(const QString& Alias)
{
    if (Alias == u"PIT28_13"_s)
        return u"PIT28N_13"_s;
    if (Alias == u"PIT28_13_M"_s)
        return u"PIT28N_13_M"_s;
    return QString();
}

bool isRental(const TFormulData* Data)
{
    const TFormulField* f = Data->FindField(u"1006"_s);
    return f && f->GetValueText().trimmed() == u"N"_s;
}

bool sameDefinition(const QString& ProjectSymbol, const TFormulData* Data)
{
    return ProjectSymbol.isEmpty() || ProjectSymbol.compare(Data->FormSymbol(), Qt::CaseInsensitive) == 0;
}

// The entry of the list that stands for an open document: its alias and its definition.
int entryOf(const TDocumentList& List, const TFormulData* Data)
{
    const QString alias = Data->GetAlias();
    for (const QString& symbol : {alias, rentalSymbol(alias)}) {
        if (symbol.isEmpty())
            continue;
        for (int i = List.IndexOfSymbol(symbol); i >= 0; i = List.IndexOfSymbol(symbol, i + 1))
            if (sameDefinition(List.GetProjectSymbol(i), Data))
                return i;
    }
    return -1;
}

// True when the entry is linked to an entry that stands for Main.
bool linkedTo(const TDocumentList& List, int Entry, const TFormulData* Main)
{
    for (int k = 0; k < List.GetLinkCount(Entry); ++k) {
        const int link = List.GetLink(Entry, k);
        if (link >= 0 && link < List.Count() && documentAlias(List.GetSymbol(link)) == Main->GetAlias())
            return true;
    }
    return false;
}

// The documents aside, found by address without a search; one gone since is found no more,
// nor another made later at its address.
class TAsideSet {
public:
    explicit TAsideSet(const TAsideDocuments& Aside)
    {
        for (const QPointer<TFormulData>& d : Aside)
            if (d)
                m_Documents.insert(d.data(), d);
    }
    bool holds(const TFormulData* Doc) const
    {
        const auto it = m_Documents.constFind(Doc);
        return Doc && it != m_Documents.cend() && it.value() == Doc;
    }

private:
    QHash<const TFormulData*, QPointer<TFormulData>> m_Documents;
};

bool attachedToAside(const TFormulData* Doc, const TAsideSet& Aside)
{
    for (int m = 0; m < Doc->MainDataCount(); ++m)
        if (Aside.holds(Doc->GetMainData(m)))
            return true;
    return false;
}

// Whether an open document stays when the set is changed to the list: it has its entry
// (an attachment whose main forms all go waits for the main form its entry links to), or
// the change is not the document's, or not that of every main form it is attached to.
bool staysInSet(const TDocumentList& List, const TFormulData* Doc, const TAsideSet& Aside)
{
    return Aside.holds(Doc) || entryOf(List, Doc) >= 0 || attachedToAside(Doc, Aside);
}

// The return a document stands with: its first main form when it is an attachment.
TFormulData* returnOf(TFormulData* Doc)
{
    return Doc && Doc->MainDataCount() > 0 ? Doc->GetMainData(0) : Doc;
}

// What a change of the set leaves out of the wizard's sight. A set holding one return of a
// kind per taxpayer is shown whole. One holding the returns of several taxpayers under one
// alias (their sets read into one window) shows the active return's taxpayer: the return of
// the active tab, the main forms linked with it (one of each alias) and what is attached to
// these. The other taxpayers' forms stay as they are.
TAsideDocuments documentsAside(TFrame_FormulWindow& Frame)
{
    TFormulWindowController& c = Frame.Controller();
    // The window's documents all outlive this call: held by address only within it.
    QList<TFormulData*> mains;
    QSet<const TFormulData*> isMain;
    QSet<QString> aliases;
    bool shared = false;
    for (int i = 0; i < c.DocumentCount(); ++i)
        if (TFormulData* d = c.GetDocument(i); !d->Unopened() && d->MainDataCount() == 0) {
            mains << d;
            isMain.insert(d);
            const QString alias = d->GetAlias().toUpper();
            shared = shared || aliases.contains(alias);
            aliases.insert(alias);
        }
    if (!shared)
        return {};
    TFormulData* active = returnOf(Frame.ActiveDocument());
    if (!isMain.contains(active))
        active = mains.front();
    QSet<const TFormulData*> shown{active};
    QSet<QString> taken{active->GetAlias().toUpper()};
    active->ForEachRelated(TFormulData::rLinked, [&](TFormulData* d) {
        if (isMain.contains(d) && !taken.contains(d->GetAlias().toUpper())) {
            shown.insert(d);
            taken.insert(d->GetAlias().toUpper());
        }
        return false;
    });
    TAsideDocuments aside;
    for (int i = 0; i < c.DocumentCount(); ++i) {
        TFormulData* d = c.GetDocument(i);
        bool inSight = shown.contains(d);
        for (int m = 0; m < d->MainDataCount() && !inSight; ++m)
            inSight = shown.contains(d->GetMainData(m));
        if (!inSight && !d->Unopened())
            aside << d;
    }
    return aside;
}

// Definitions are named by a bare symbol: a name from a saved set never leads anywhere else.
bool isBareSymbol(const QString& Symbol)
{
    static const QRegularExpression bare(u"^[A-Za-z0-9_]+$"_s);
    return bare.match(Symbol).hasMatch();
}

// The user's definitions folder holds it, else the built-in copy.
QString definitionFile(const QString& Symbol)
{
    const QString name = Symbol + u".AFDef"_s;
    const QString dir = GetDefinitionsDir(false);
    if (!dir.isEmpty())
        for (const QString& f : QDir(dir).entryList(QDir::Files))
            if (f.compare(name, Qt::CaseInsensitive) == 0)
                return QDir(dir).filePath(f);
    return name;
}

struct TFilingMode {
    int Code = 1;
    QString Pattern;
};

TFilingMode filingMode(bool Joint, bool Deceased, bool SingleParent, bool Separately, bool Separation)
{
    TFilingMode m;
    if (SingleParent)
        m.Code = 2;
    if (Joint)
        m.Code = 3;
    if (Deceased)
        m.Code = 6;
    if (Separately)
        m.Code = 4;
    if (Separation)
        m.Code = 5;
    m.Pattern = Deceased ? u"0001"_s : Joint ? u"001"_s : SingleParent ? u"00001"_s : u"01"_s;
    return m;
}

// Field "6" of the return, the switch group itself (not one of its boxes): the one the user
// can type into when there are several.
TFormulField* filingBoxes(TFormulData* Data)
{
    TFormulField* found = nullptr;
    for (TFormulField* f : Data->Fields()) {
        if (f->Symbol() != u"6"_s || !f->SubSymbol().isEmpty())
            continue;
        if (!f->ReadOnly() && !f->Hidden())
            return f;
        if (!found)
            found = f;
    }
    return found;
}

// The filing mode the documents hold (0 when none says).
int currentFilingMode(const QList<TFormulData*>& Documents)
{
    int mode = 0;
    for (TFormulData* d : Documents) {
        const TFormulField* f = d->FindField(u"1005"_s);
        if (!f)
            continue;
        bool ok = false;
        const int value = f->GetValueText().trimmed().toInt(&ok);
        if (!ok)
            continue;
        // Field "6" holds the filing boxes of PIT-36 and PIT-37 only (a PIT/O's is a first name).
        const bool hasBoxes = d->FormSymbol() == u"PIT36_12"_s || d->FormSymbol() == u"PIT37_12"_s;
        const TFormulField* boxes = hasBoxes && (value == 3 || value == 6) ? filingBoxes(d) : nullptr;
        // An attachment after the return copies "3" for both joint modes: it does not undo
        // what the return's boxes said.
        if (value == 3 && !boxes && mode == 6)
            continue;
        mode = value;
        if (boxes) {
            const QString pattern = boxes->GetValueText().trimmed();
            if (pattern == u"001"_s)
                mode = 3;
            else if (pattern == u"0001"_s)
                mode = 6;
        }
    }
    return mode;
}

void shortCaption(TFormulData* Data, const TFilingMode& Mode)
{
    if (const auto& caption = PITWindowServices().SetShortCaptionByAlias)
        caption(Data, Mode.Code == 3 || Mode.Code == 6, Mode.Code == 4 || Mode.Code == 5);
}

// Puts back what a scope changed, on every way out.
template <class F>
struct TOnExit {
    F Action;
    ~TOnExit() { Action(); }
};
template <class F>
TOnExit(F) -> TOnExit<F>;


// One run of turning the wizard's list into open documents.
struct TOpening {
    TForm_PITWindow& Window;
    TFrame_FormulWindow& Frame;
    TFormulWindowController& Set;
    TFormulCalcManager& Calcs;
    TDocumentList& Documents;
    bool Modify;
    TFilingMode Mode;
    // Documents the change leaves as they are.
    TAsideSet Aside;
    // Documents made from a definition in this run.
    QList<QPointer<TFormulData>> Made;
    // A document was made or found.
    bool Any = false;
    // The main form the next main form links to.
    TFormulData* PreviousMain = nullptr;
};

// The set as it stands, to be put back when the new one cannot be built.
struct TSetBefore {
    TStringList Lines;
    QString FileName;
    QString Title;
    bool Changed = false;
    bool ReadOnly = false;
};

void rememberSet(TOpening& O, TSetBefore& Before)
{
    O.Set.SaveAllToLines(Before.Lines);
    Before.FileName = O.Set.DataFileName();
    Before.Title = O.Frame.FormulData1().Title();
    Before.Changed = O.Set.IsSetChanged();
    Before.ReadOnly = O.Window.ReadOnly();
}

// Half a set is no set: the window gets back what it held.
void putBackSet(TOpening& O, const TSetBefore& Before)
{
    O.Frame.CloseAllDocuments();
    O.Window.SetReadOnly(Before.ReadOnly);
    if (Before.Lines.Count() > 0) {
        try {
            O.Set.ReloadSet(Before.Lines.ToStringList());
        } catch (const std::exception&) {
        }
    }
    O.Set.SetDataFileName(Before.FileName);
    O.Frame.FormulData1().SetTitle(Before.Title);
    O.Set.SetSetChanged(Before.Changed);
    for (int k = 0; k < O.Documents.Count(); ++k)
        O.Documents.SetFormulData(k, nullptr);
    O.Set.StructureChanged();
    O.Frame.OrderTabs();
}

// The calculation objects of the documents the run changes.
QList<TCustomFormulCalc*> changedCalcs(const TOpening& O)
{
    QList<TCustomFormulCalc*> calcs;
    for (TCustomFormulCalc* calc : O.Calcs.Calcs())
        if (!O.Aside.holds(calc->FormulData()))
            calcs << calc;
    return calcs;
}

// The identification typed so far goes to whatever forms the set gets.
void takeTypedIdentification(const TOpening& O, TStringList& Linked)
{
    for (TCustomFormulCalc* calc : changedCalcs(O)) {
        TStringList values;
        calc->GetLinkedValues(values, false);
        for (int k = 0; k < values.Count(); ++k)
            if (!values.ValueFromIndex(k).isEmpty())
                Linked.SetValue(values.Names(k), values.ValueFromIndex(k));
    }
}

// Attachments leave the main forms they are no longer chosen for, and main forms that are
// not chosen any more let their attachments go. The wizard showed only the documents it
// knows: one kept unopened stays as it is.
void detachUnchosenAttachments(TOpening& O)
{
    for (int d = O.Set.DocumentCount() - 1; d >= 0; --d) {
        TFormulData* doc = O.Set.GetDocument(d);
        if (!doc || doc->Unopened() || doc->MainDataCount() == 0 || O.Aside.holds(doc))
            continue;
        const int entry = entryOf(O.Documents, doc);
        if (entry < 0 && !attachedToAside(doc, O.Aside)) {
            O.Calcs.DetachForm(doc, nullptr);
            continue;
        }
        for (int m = doc->MainDataCount() - 1; m >= 0; --m)
            if (TFormulData* main = doc->GetMainData(m);
                main && !O.Aside.holds(main) && (entry < 0 || !linkedTo(O.Documents, entry, main)))
                O.Calcs.DetachForm(doc, main);
    }
    for (int d = O.Set.DocumentCount() - 1; d >= 0; --d) {
        TFormulData* doc = O.Set.GetDocument(d);
        if (doc && !doc->Unopened() && doc->MainDataCount() == 0 && !staysInSet(O.Documents, doc, O.Aside))
            O.Calcs.DetachSubForms(doc);
    }
}

// What is not chosen closes.
void closeUnchosenDocuments(TOpening& O)
{
    QList<QPointer<TFormulData>> open;
    for (int d = 0; d < O.Set.DocumentCount(); ++d)
        open << O.Set.GetDocument(d);
    for (qsizetype d = open.size() - 1; d >= 0; --d) {
        TFormulData* doc = open[d];
        if (doc && !doc->Unopened() && O.Set.IndexOfDocument(doc) >= 0 && !staysInSet(O.Documents, doc, O.Aside))
            O.Frame.CloseDocument(doc, false);
    }
}

// A definition made into a new document of the set; null when it cannot be read.
TFormulData* loadNewDocument(TOpening& O, const QString& Symbol)
{
    if (!isBareSymbol(Symbol))
        return nullptr;
    const int count = O.Set.DocumentCount();
    const QString definitions = GetDefinitionsDir(false);
    TFormulData* doc = nullptr;
    try {
        // Always added: the documents kept from the set stay with their data.
        doc = O.Set.LoadDefinition(definitionFile(Symbol), nullptr, true, false, true);
    } catch (const std::exception&) {
        doc = nullptr;
    }
    SetDefinitionsDir(definitions);
    if (doc && doc->Fields().Count() == 0)
        doc = nullptr;
    // Whatever else the loader made of the definition goes with it.
    for (int i = O.Set.DocumentCount() - 1; i >= count; --i)
        if (O.Set.GetDocument(i) != doc)
            O.Frame.CloseDocument(O.Set.GetDocument(i), false);
    if (doc)
        O.Made << doc;
    return doc;
}

// The document of the set with the alias (and the definition, when given) that the run changes.
TFormulData* findOpenDocument(const TOpening& O, const QString& Alias, const QString& Symbol)
{
    for (int i = 0; i < O.Set.DocumentCount(); ++i) {
        TFormulData* d = O.Set.GetDocument(i);
        if (!O.Aside.holds(d) && d->GetAlias().compare(Alias, Qt::CaseInsensitive) == 0
            && (Symbol.isEmpty() || d->FormSymbol().compare(Symbol, Qt::CaseInsensitive) == 0))
            return d;
    }
    return nullptr;
}

// The main form of entry I, kept from the set or made; false (after saying so) when its
// definition cannot be read.
bool openMainForm(TOpening& O, int I)
{
    const QString symbol = O.Documents.GetSymbol(I);
    const QString project = O.Documents.GetProjectSymbol(I);
    const QString alias = documentAlias(symbol);
    TFormulData* doc = O.Modify ? findOpenDocument(O, alias, QString()) : nullptr;
    if (doc)
        doc->SetChanged(true);
    else
        doc = loadNewDocument(O, project);
    O.Documents.SetFormulData(I, doc);
    if (!doc) {
        Questions::message(u"Nie znalazłem projektu dla: "_s + symbol + u" !"_s, kCaption, Questions::Kind::Error);
        return false;
    }
    O.Any = true;
    doc->SetAlias(alias.isEmpty() ? doc->FormSymbol() : alias);
    if (TCustomFormulCalc* calc = O.Calcs.CalcOfData(doc))
        calc->SetAliasSymbol(doc->GetAlias());
    if (O.PreviousMain && O.PreviousMain != doc)
        doc->AddLinkedData(O.PreviousMain);
    O.PreviousMain = doc;
    shortCaption(doc, O.Mode);
    if (symbol == u"PIT28_13"_s || symbol == u"PIT28_13_M"_s)
        doc->SetFieldValue(u"1006"_s, QString(), QString());
    else if (symbol == u"PIT28N_13"_s || symbol == u"PIT28N_13_M"_s)
        doc->SetFieldValue(u"1006"_s, QString(), u"N"_s);
    if (project == u"PIT36_12"_s || project == u"PIT37_12"_s)
        if (TFormulField* boxes = filingBoxes(doc))
            boxes->SetValue(O.Mode.Pattern);
    return true;
}

// The attachment of entry I, kept from the set or made, attached to the main forms its
// links name; a definition that cannot be read is said and skipped.
void openAttachment(TOpening& O, int I)
{
    const QString symbol = O.Documents.GetSymbol(I);
    const QString project = O.Documents.GetProjectSymbol(I);
    TFormulData* doc = nullptr;
    for (int k = 0; k < O.Documents.GetLinkCount(I); ++k) {
        const int link = O.Documents.GetLink(I, k);
        // Links point back to earlier entries only.
        TFormulData* main = link < I ? O.Documents.GetFormulDataOrNil(link) : nullptr;
        if (k == 0) {
            const TAliases* aliases = main ? main->Aliases() : nullptr;
            QString definition = project;
            if (definition.isEmpty() && aliases)
                definition = aliases->GetAliasTarget(symbol);
            doc = O.Modify && !definition.isEmpty() ? findOpenDocument(O, symbol, definition) : nullptr;
            if (doc)
                doc->SetChanged(true);
            else if (!definition.isEmpty())
                doc = loadNewDocument(O, definition);
            if (!doc) {
                QString name = aliases ? aliases->GetAliasDescription(symbol) : QString();
                if (name.isEmpty())
                    name = symbol;
                Questions::message(u"Nie znalazłem formularza: "_s + name + u" !"_s, kCaption,
                                   Questions::Kind::Error);
            }
            O.Documents.SetFormulData(I, doc);
        }
        if (doc && main)
            O.Calcs.AttachForm(doc, symbol, false, main);
        if (main)
            O.PreviousMain = main;
    }
    if (doc) {
        O.Any = true;
        shortCaption(doc, O.Mode);
    }
}

// The filing mode goes into every form, then the whole set is calculated.
void calculateWithFilingMode(TOpening& O)
{
    for (TCustomFormulCalc* calc : changedCalcs(O))
        calc->SetFieldText(u"1005"_s, QString(), QString::number(O.Mode.Code));
    O.Calcs.BeginRecalc();
    const TOnExit end{[&O] { O.Calcs.EndRecalc(); }};
    for (int i = 0; i < O.Set.DocumentCount(); ++i)
        if (TFormulData* d = O.Set.GetDocument(i); d->MainDataCount() == 0)
            if (TCustomFormulCalc* calc = O.Calcs.CalcOfData(d))
                calc->Calculate(TCalcSender(static_cast<QObject*>(&O.Window)), false, false, true, false);
}

// A changed set builds its field links anew; the values linked from the payer's data and
// from the forms typed before are taken, then the set is calculated again.
void calculateOpenedSet(TOpening& O, const TStringList& Linked)
{
    if (O.Modify)
        for (int i = 0; i < O.Set.DocumentCount(); ++i)
            if (TFormulData* d = O.Set.GetDocument(i); d->MainDataCount() == 0)
                if (TCustomFormulCalc* calc = O.Calcs.CalcOfData(d))
                    calc->ClearFieldLinks();
    calculateWithFilingMode(O);
    if (Linked.Count() > 0) {
        bool taken = false;
        for (TCustomFormulCalc* calc : changedCalcs(O))
            taken = calc->SetLinkedValues(Linked) || taken;
        if (taken || O.Modify)
            calculateWithFilingMode(O);
    } else if (O.Modify) {
        calculateWithFilingMode(O);
    }
}

// The new documents start unchanged, and attachments stand right behind their returns, in
// the order of the return's aliases.
void finishOpening(TOpening& O)
{
    if (O.Any)
        O.Frame.FormulData1().SetTitle(NewReturnsTitle());
    for (const QPointer<TFormulData>& d : std::as_const(O.Made))
        if (d)
            d->SetChanged(false);
    O.Set.StructureChanged();
    O.Frame.OrderTabs();
}

}   // namespace

bool TForm_PITWindow::FilingModeChosenInWizard(const TFormulField* Field) const
{
    const TFormulData* data = Field ? Field->FormulData() : nullptr;
    if (!data || Field->Symbol() != u"6"_s || !PITWindowServices().RunNewReturnWizard
        || (data->FormSymbol() != u"PIT36_12"_s && data->FormSymbol() != u"PIT37_12"_s))
        return false;
    const TFormulField* group = Field->GroupField() ? Field->GroupField() : Field;
    if (group->SwitchCount() == 0)
        return false;
    for (int i = 0; i < group->SwitchCount(); ++i)
        if (!group->GetSwitch(i)->ReadOnly())
            return false;
    return true;
}

bool TForm_PITWindow::NewReturnSet()
{
    const auto wizard = PITWindowServices().RunNewReturnWizard;
    if (!wizard)
        return false;
    TFrame_FormulWindow& frame = Frame();
    const auto resume = frame.ResumeEditingAtEnd();
    if (!frame.EditorsCanClose())
        return false;
    if (QuerySaveBeforeReplacing(frame) == 2)
        return false;
    TStringList payer;
    TDocumentList documents;
    bool alone = false, jointly = false, jointly6a = false, singleParent = false, separately = false,
         separation = false;
    QPointer<TForm_PITWindow> self = this;
    if (!wizard(this, &documents, false, alone, jointly, jointly6a, singleParent, separately, separation, &payer)
        || !self)
        return false;
    TFormulWindowController& c = frame.Controller();
    c.SetCalcAllErrors(false);
    if (!OtworzFormularze(&documents, false, jointly, jointly6a, singleParent, separately, separation, &payer))
        return false;
    c.SetSetChanged(false);
    c.ClearUndo();
    frame.ScheduleMenuUpdate(false);
    return true;
}

bool TForm_PITWindow::FormulWindowmenu_AddClick()
{
    const auto wizard = PITWindowServices().RunNewReturnWizard;
    if (!wizard || ReadOnly())
        return false;
    TFrame_FormulWindow& frame = Frame();
    TFormulWindowController& c = frame.Controller();
    const auto resume = frame.ResumeEditingAtEnd();
    if (c.DocumentCount() == 0 || !frame.EditorsCanClose())
        return false;

    // A document kept unopened, its form being unknown, is not the wizard's to show, nor
    // is another taxpayer's.
    const TAsideDocuments asideList = documentsAside(frame);
    const TAsideSet aside(asideList);
    TDocumentList documents;
    QList<TFormulData*> shown;
    for (int i = 0; i < c.DocumentCount(); ++i) {
        TFormulData* d = c.GetDocument(i);
        if (d->Unopened() || aside.holds(d))
            continue;
        shown << d;
        const QString alias = d->GetAlias();
        const QString rental = rentalSymbol(alias);
        documents.Add(!rental.isEmpty() && isRental(d) ? rental : alias, d->FormSymbol());
    }
    const int mode = currentFilingMode(shown);
    bool alone = mode != 2 && mode != 3 && mode != 4 && mode != 5 && mode != 6;
    bool singleParent = mode == 2, jointly = mode == 3, jointly6a = mode == 6, separately = mode == 4,
         separation = mode == 5;
    TStringList payer;
    QPointer<TForm_PITWindow> self = this;
    if (!wizard(this, &documents, true, alone, jointly, jointly6a, singleParent, separately, separation, &payer)
        || !self)
        return false;
    // Only what closes a document asks about the typing it would take along.
    bool closing = false;
    for (TFormulData* d : std::as_const(shown))
        closing = closing || !staysInSet(documents, d, aside);
    if (closing && QuerySaveBeforeReplacing(frame) == 2)
        return false;
    QAction* item = frame.Command(u"menu_Add"_s);
    const QString label = item ? item->text() : u"Zmień zeznanie i załączniki"_s;
    const bool ok = c.StructuralStep(label, [&] {
        c.SetCalcAllErrors(false);
        return OtworzFormularze(&documents, true, jointly, jointly6a, singleParent, separately, separation, &payer,
                                asideList);
    });
    frame.ScheduleMenuUpdate(false);
    return ok;
}

bool TForm_PITWindow::OtworzFormularze(TDocumentList* Documents, bool Modify, bool Joint, bool Deceased,
                                       bool SingleParent, bool Separately, bool Separation,
                                       const TStringList* PayerData, const TAsideDocuments& Aside)
{
    if (!Documents)
        return false;
    const TWaitCursor wait;
    setEnabled(false);
    const QPointer<TForm_PITWindow> self = this;
    const TOnExit enable{[self] {
        if (self)
            self->setEnabled(true);
    }};
    TFrame_FormulWindow& frame = Frame();
    TOpening opening{*this, frame, frame.Controller(), frame.Controller().CalcManager(), *Documents, Modify,
                     filingMode(Joint, Deceased, SingleParent, Separately, Separation), TAsideSet(Aside), {}, false,
                     nullptr};
    TStringList linked;
    if (PayerData)
        linked.Assign(*PayerData);

    TSetBefore before;
    rememberSet(opening, before);
    if (!Modify) {
        frame.CloseAllDocuments();
        // A set shown for reading only has gone; the new one is for typing into.
        if (before.ReadOnly)
            SetReadOnly(false);
    } else {
        takeTypedIdentification(opening, linked);
        detachUnchosenAttachments(opening);
        closeUnchosenDocuments(opening);
    }
    for (int i = 0; i < Documents->Count(); ++i) {
        if (Documents->GetLinkCount(i) > 0) {
            openAttachment(opening, i);
        } else if (!openMainForm(opening, i)) {
            putBackSet(opening, before);
            return false;
        }
    }
    calculateOpenedSet(opening, linked);
    finishOpening(opening);
    QTimer::singleShot(0, this, GuardCommand([this] { Frame().FocusView(); }));
    return true;
}
