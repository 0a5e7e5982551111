/*
 * Lists the check messages of one document and its related documents, and turns a click on a line
 * back into a live document and field. A rebuild runs from RefreshErrors through AddDocumentErrors
 * for a document to AddErrorItem for a line. The lines keep a document ID and a field symbol,
 * which FormulErrProc resolves anew before it calls the program's handler. Changes reported by the
 * data link restart a short timer, so a burst of them ends in one rebuild.
 */
#include "formview/UFormulErrPanel.h"
#include "foundation/UCommand.h"

#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>

#include "formengine/UErrorList.h"
#include "formengine/UFieldBuilder.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulDataList.h"
#include "formengine/UFormulField.h"

using namespace Qt::StringLiterals;

TFormulErrActionHandler FormulErrorHandler;

TFormulErrActionHandler MakeFormulErrorHandler(std::function<void(TFormulData* Data)> ShowDocument,
                                               std::function<void(TFormulField* Field)> GoToField)
{
    // Both functions are captured by copy, so the handler does not depend on the caller's
    // arguments staying alive. Either may be empty and is then skipped.
    return [ShowDocument, GoToField](QObject*, const QString&, int Action, TFormulData* Data, TFormulField* Field) {
        if (Action != 0)
            return;
        try {
            // A field takes precedence over Data: its own document is shown first, so the editor
            // moves within a document already on view.
            if (Field) {
                if (ShowDocument)
                    ShowDocument(Field->FormulData());
                if (GoToField)
                    GoToField(Field);
            } else if (Data && ShowDocument) {
                ShowDocument(Data);
            }
        } catch (...) {
            // A click that cannot reach its place does nothing.
        }
    };
}

namespace {
// Climbs the parent chain from Sender itself, so a click may come from a child widget at any
// depth. Gives nullptr when Sender is null or no panel lies above it.
TFormulErrPanel* panelOf(QObject* Sender)
{
    for (QObject* o = Sender; o; o = o->parent())
        if (auto* panel = qobject_cast<TFormulErrPanel*>(o))
            return panel;
    return nullptr;
}

// A linked field goes by the number of the field it is linked to, both in the line's text and in
// the sort key.
QString fieldNumber(const TFormulField* Field)
{
    return Field->LinkedTo() ? Field->LinkedTo()->GetNumberText() : Field->GetNumberText();
}
}

void FormulErrProc(QObject* Sender, const QString& Id, std::uint8_t Action, const TArrayParams& Params)
{
    TFormulErrActionHandler& handler = FormulErrorHandler;
    // Both parameters are read by index below, so a shorter list must stop here.
    if (!handler || Params.size() < 2)
        return;
    const TFormulErrPanel* panel = panelOf(Sender);
    // The document may have been closed or reloaded since the line was made: look it up.
    TFormulData* data = panel ? panel->FindDocument(Params[0].toString()) : nullptr;
    if (!data)
        return;
    TFormulField* field = nullptr;
    // An empty symbol marks a message of the document itself; the handler then gets a null field.
    if (const QString full = Params[1].toString(); !full.isEmpty()) {
        QString symbol, subSymbol;
        SplitFullSymbol(full, symbol, subSymbol);
        field = data->FindField(symbol, subSymbol);
        // A symbol the document no longer has ends the click. Passing a null field on would make
        // it look like a document message.
        if (!field)
            return;
    }
    handler(Sender, Id, Action, data, field);
}

// A larger kind weighs more when AddDocumentErrors places a field's note. Types not named here
// give 0, which still makes a line; only type 0 gives none.
int FormulErrKind(int ErrType)
{
    switch (ErrType) {
    case 0: return -1;
    case 1: case 2: case 3: case 4: case 9: return 3;
    case 5: case 8: return 2;
    case 7: case 12: return 1;
    default: return 0;
    }
}

TFormulErrPanel::TFormulErrPanel(QWidget* Parent)
    : TErrPanel(Parent), m_link(std::make_unique<TDataLink>()), m_refresh(new QTimer(this))
{
    // The procedure is registered by name, so a second panel finds it there and does not add it
    // again.
    if (!ErrorProcList() || !ErrorProcList()->FindProc(u"FormulErrProc"_s))
        RegisterErrorProc(FormulErrProc, u"FormulErrProc"_s);
    m_refresh->setInterval(100);
    connectCommand(m_refresh, &QTimer::timeout, this, &TFormulErrPanel::RefreshTimer);
    m_link->SetOnChange([this](TDataLink*) { RestartRefresh(); });
}

TFormulErrPanel::~TFormulErrPanel()
{
    // The document must let go of the link before m_link frees it. m_data is a QPointer, so it
    // reads null if the document was destroyed first.
    if (m_data)
        m_data->RemoveDataLink(m_link.get());
}

void TFormulErrPanel::SetFormulData(TFormulData* Value)
{
    if (Value == m_data)
        return;
    if (m_data) {
        // The old document gives up the link and its connections before the new one gets them, so
        // changes in the old one no longer trigger a refresh here.
        m_data->RemoveDataLink(m_link.get());
        disconnect(m_data, nullptr, this, nullptr);
    }
    m_data = Value;
    if (Value) {
        Value->AddDataLink(m_link.get());
        connect(Value, &QObject::destroyed, this, [this] { SetFormulData(nullptr); });
    }
}

// Leaves a running countdown alone, so repeated calls cannot put the rebuild off; RestartRefresh,
// in contrast, begins the 100 ms again at each call.
void TFormulErrPanel::RefreshLater()
{
    if (!m_refresh->isActive())
        m_refresh->start();
}

void TFormulErrPanel::RestartRefresh()
{
    m_refresh->stop();
    m_refresh->start();
}

void TFormulErrPanel::RefreshTimer()
{
    // A QTimer repeats unless told otherwise, so it is stopped by hand to give one rebuild per
    // start.
    m_refresh->stop();
    RefreshErrors();
}

// Searches from near to far: the panel's document, its main documents each with their
// sub-documents, its own sub-documents, its linked ones, then its data list. IDs match without
// regard to case, and the first match wins.
TFormulData* TFormulErrPanel::FindDocument(const QString& ID) const
{
    TFormulData* doc = m_data;
    if (!doc || ID.isEmpty())
        return nullptr;
    const auto same = [&](TFormulData* d) { return d && d->ID().compare(ID, Qt::CaseInsensitive) == 0; };
    if (same(doc))
        return doc;
    for (int m = 0; m < doc->MainDataCount(); ++m) {
        TFormulData* main = doc->GetMainData(m);
        if (same(main))
            return main;
        if (main)
            for (int s = 0; s < main->SubDataCount(); ++s)
                if (same(main->GetSubData(s)))
                    return main->GetSubData(s);
    }
    for (int s = 0; s < doc->SubDataCount(); ++s)
        if (same(doc->GetSubData(s)))
            return doc->GetSubData(s);
    for (int l = 0; l < doc->LinkedDataCount(); ++l)
        if (same(doc->GetLinkedData(l)))
            return doc->GetLinkedData(l);
    return doc->DataList() ? doc->DataList()->FindByID(ID) : nullptr;
}

void TFormulErrPanel::RefreshErrors()
{
    TErrListBox* list = ListBox();
    // Built anew, shown by difference: an Enter that changes no message repaints none.
    list->BeginUpdate();
    try {
        if (TFormulData* doc = m_data) {
            // One width serves all documents and only grows, so numbers listed later are padded at
            // least as wide as earlier ones.
            int w = 0;
            // The panel's own messages come first and without a caption, hence without a bracketed
            // prefix.
            AddDocumentErrors(doc, {}, w);
            for (int m = 0; m < doc->MainDataCount(); ++m) {
                TFormulData* main = doc->GetMainData(m);
                if (!main)
                    continue;
                AddDocumentErrors(main, main->GetCaption(true), w);
                for (int s = 0; s < main->SubDataCount(); ++s)
                    if (TFormulData* sub = main->GetSubData(s); sub && sub != doc)
                        AddDocumentErrors(sub, sub->GetCaption(true), w);
            }
            for (int s = 0; s < doc->SubDataCount(); ++s)
                if (TFormulData* sub = doc->GetSubData(s))
                    AddDocumentErrors(sub, sub->GetCaption(true), w);
            for (int l = 0; l < doc->LinkedDataCount(); ++l)
                if (TFormulData* linked = doc->GetLinkedData(l))
                    AddDocumentErrors(linked, linked->GetCaption(true), w);
        }
    } catch (...) {
        // BeginUpdate needs its EndUpdate on the failing path too. ErrorsRefreshed is not sent
        // then.
        list->EndUpdate();
        UpdateButtons();
        throw;
    }
    list->EndUpdate();
    UpdateButtons();
    Q_EMIT ErrorsRefreshed();
}

void TFormulErrPanel::AddDocumentErrors(TFormulData* Data, const QString& Caption, int& W)
{
    const QString prefix = Caption.isEmpty() ? QString() : u'[' + Caption + u']';
    const QString docID = Data->ID();
    const TErrorList& own = Data->Errors();
    for (int i = 0; i < own.Count(); ++i)
        AddErrorItem(docID + u'_' + QString::number(i), docID, nullptr, own.GetErrType(i), own.GetText(i), prefix);

    std::vector<std::pair<QString, TFormulField*>> fields;
    const TFormulFieldList& all = Data->Fields();
    for (int i = 0; i < all.Count(); ++i) {
        TFormulField* f = all[i];
        // Read without making: a field's message list is made only when a message comes.
        if (f && (f->ErrorKind() != 0 || std::as_const(*f).Errors().Count() > 0)) {
            fields.emplace_back(QString(), f);
            // W must be final before any key is padded, hence the separate loop below. Numbers "7"
            // and "12" give W = 2 and the keys " 7" and "12", so 7 comes first.
            W = std::max(W, int(fieldNumber(f).size()));
        }
    }
    for (auto& [key, f] : fields)
        key = fieldNumber(f).rightJustified(W, u' ');
    // Padded numbers sort by value: shorter ones first.
    std::stable_sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    for (const auto& [key, f] : fields) {
        const QString id = docID + u'/' + f->GetFullSymbol() + u'/';
        const TErrorList& errs = std::as_const(*f).Errors();
        // The field's note follows its first line as listed: the first of its weightiest kind.
        const QString note = m_fieldNote ? m_fieldNote(f) : QString();
        // The line that takes the note: -2 for none, -1 for the field's own message, otherwise an
        // index into errs. With an own type 5 (kind 2) and list types 7, 1, 2 (kinds 1, 3, 3) it
        // ends at 1, since only a strictly greater kind moves it.
        int noted = -2;
        if (!note.isEmpty()) {
            int top = FormulErrKind(f->ErrorKind());
            noted = top >= 0 ? -1 : -2;
            for (int j = 0; j < errs.Count(); ++j)
                if (const int kind = FormulErrKind(errs.GetErrType(j)); kind > top) {
                    top = kind;
                    noted = j;
                }
        }
        const auto withNote = [&](const QString& Text, int J) { return J == noted ? Text + u' ' + note : Text; };
        // A field without an error of its own has type 0 here, and AddErrorItem drops that line.
        // The listed messages number their Ids from 1, leaving the bare Id to this one.
        AddErrorItem(id, docID, f, f->ErrorKind(), withNote(f->GetErrorMessage(), -1), prefix);
        for (int j = 0; j < errs.Count(); ++j)
            AddErrorItem(id + QString::number(j + 1), docID, f, errs.GetErrType(j), withNote(errs.GetText(j), j),
                         prefix);
    }
}

void TFormulErrPanel::AddErrorItem(const QString& Id, const QString& DocID, TFormulField* Field, int Type,
                                   const QString& Text, const QString& Prefix)
{
    const int kind = FormulErrKind(Type);
    if (kind < 0)
        return;
    const QString line = Field ? Prefix + u"(Poz."_s + fieldNumber(Field) + u") "_s + Text : Prefix + Text;
    // Names, not objects: a line outlives reloads of the definition and closed documents.
    const TArrayParams params{DocID, Field ? Field->GetFullSymbol() : QString()};
    ListBox()->AddErrParams(Id, line, params, FormulErrProc, std::uint8_t(kind));
}
