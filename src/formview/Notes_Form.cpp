/*
 * Edits the notes attached to a formula document and to its fields, one target at a time in a
 * single memo. The target is a field, the document itself when m_field is null, or a read-only
 * digest of all notes when m_allNotesView is set. LoadNote fills the memo from the current target
 * and StoreNote writes it back, guided by the modified flag of the memo's document. StoreNote
 * writes to whatever m_field points at when it runs, so it has to come before a change of target.
 * Closing with unsaved text asks first, while the cancel button drops the text at once.
 */
#include "formview/Notes_Form.h"
#include "foundation/UCommand.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formview/UFormulEditor.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/controls/UPlacement.h"
#include "platform/Questions.h"

using namespace Qt::StringLiterals;

namespace {
const QString kAllNotes = u"Wszystkie notatki"_s;
const QString kToDocument = u"Do dokumentu"_s;
// Filled with the field's symbol: "A1" gives "Do poz.A1: ".
const QString kToField = u"Do poz.%1: "_s;

// Items with a note are bold and underlined, yellow while selected.
class TargetDelegate : public QStyledItemDelegate {
public:
    // Keeps a plain pointer to the form, which must outlive the delegate; it does, as the delegate
    // is a child of the form's combo box.
    TargetDelegate(TForm_Notes* Form, QObject* Parent) : QStyledItemDelegate(Parent), m_form(Form) {}

    void paint(QPainter* P, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        const bool selected = Option.state & QStyle::State_Selected;
        const bool note = m_form->TargetHasNote(Index.row());
        // The view paints its items with one shared painter, so the font and pen set here must be
        // undone by restore().
        P->save();
        P->fillRect(Option.rect, selected ? Option.palette.highlight() : Option.palette.base());
        QFont font = Option.font;
        font.setBold(note);
        font.setUnderline(note);
        P->setFont(font);
        P->setPen(selected ? (note ? QColor(Qt::yellow) : Option.palette.highlightedText().color())
                           : Option.palette.text().color());
        P->drawText(Option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, Index.data().toString());
        P->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        // Every row is 16 pixels high whatever the font; the width is left to the base class.
        return QSize(QStyledItemDelegate::sizeHint(Option, Index).width(), 16);
    }

private:
    TForm_Notes* m_form;
};
}

TForm_Notes::TForm_Notes(QWidget* Owner) : TQORForm(Owner, Qt::Tool)
{
    setObjectName(u"Form_Notes"_s);
    setWindowTitle(u"Notatka"_s);
    setMinimumSize(350, 160);
    setSizeGripEnabled(true);

    auto* label = new QLabel(u"Notatka do:"_s, this);
    m_targets = new QComboBox(this);
    m_targets->setObjectName(u"l_Fields"_s);
    m_targets->setMaxVisibleItems(20);
    // The combo box takes no ownership of a delegate, hence the parent given here.
    m_targets->setItemDelegate(new TargetDelegate(this, m_targets));
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(u"m_Notatka"_s);
    // Lets eventFilter see keys before the memo handles them.
    m_memo->installEventFilter(this);
    m_ok = new QPushButton(u"&Zapamiętaj"_s, this);
    m_cancel = new QPushButton(u"&Anuluj"_s, this);
    m_clear = new QPushButton(u"&Wyczyść"_s, this);
    // Buttons in a dialog are auto-default unless told otherwise, and Enter in the target list
    // could then press one.
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    m_clear->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(m_targets, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    buttons->addWidget(m_clear);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_memo, 1);
    layout->addLayout(buttons);

    connectCommand(m_ok, &QPushButton::clicked, this, &TForm_Notes::OKBtnClick);
    connectCommand(m_cancel, &QPushButton::clicked, this, &TForm_Notes::reject);
    connectCommand(m_clear, &QPushButton::clicked, this, &TForm_Notes::ClearBtnClick);
    // The activated signal comes from the user's choice alone, so setCurrentIndex in LoadNote does
    // not lead back into l_FieldsClick.
    connectCommand(m_targets, &QComboBox::activated, this, &TForm_Notes::l_FieldsClick);
    connectCommand(m_memo, &QPlainTextEdit::textChanged, this, &TForm_Notes::UpdateClearButton);

    m_placement = new TFormPlacement(this);
    m_placement->SetUseRegistry(true);
    m_placement->SetIniFileName(ApliParams()->GetKeyPath());
    m_placement->SetIniSection(u"NotesForm\\"_s);
    m_placement->SetPlacementOptions(jfpLocation);
    m_placement->Loaded();
}

TForm_Notes::~TForm_Notes() = default;

void TForm_Notes::SetEditor(TFormulEditor* Editor)
{
    m_editor = Editor;
}

// The memo shows "\n"; notes keep the CR LF of the stored data.
void TForm_Notes::SetMemoText(const QString& Text)
{
    QString text = Text;
    text.replace(u"\r\n"_s, u"\n"_s);
    // With signals blocked textChanged does not reach UpdateClearButton, so callers that load a
    // note refresh the button themselves.
    const QSignalBlocker block(m_memo);
    m_memo->setPlainText(text);
    SetModified(false);
}

QString TForm_Notes::MemoText() const
{
    // Reverses the conversion in SetMemoText: "a\nb" is stored as "a\r\nb".
    return m_memo->toPlainText().replace(u'\n', u"\r\n"_s);
}

bool TForm_Notes::Modified() const
{
    return m_memo->document()->isModified();
}

void TForm_Notes::SetModified(bool Value)
{
    m_memo->document()->setModified(Value);
}

void TForm_Notes::SetFormulData(TFormulData* Data)
{
    // The same pointer keeps the present list and field, so fields added to that data since do not
    // appear.
    if (Data == m_data)
        return;
    m_data = Data;
    m_field = nullptr;
    FillTargets();
}

void TForm_Notes::FillTargets()
{
    m_targets->clear();
    m_targetFields.clear();
    if (!m_data)
        return;
    TStringList names;
    m_data->GetFieldNames(names);
    m_targets->addItem(kAllNotes);
    m_targets->addItem(kToDocument);
    for (int i = 0; i < names.Count(); ++i) {
        m_targets->addItem(names[i]);
        // An object that is not a TFormulField still adds a null entry, which keeps row n of the
        // list matched to m_targetFields[n - 2].
        m_targetFields.append(dynamic_cast<TFormulField*>(names.Objects(i)));
    }
}

TFormulField* TForm_Notes::TargetField(int Index) const
{
    // Rows 0 and 1 are the two fixed entries. With four fields, rows 2 to 5 give entries 0 to 3;
    // anything else, including -1 for no selection, gives nullptr.
    return Index >= 2 && Index - 2 < m_targetFields.size() ? m_targetFields[Index - 2] : nullptr;
}

bool TForm_Notes::TargetHasNote(int Index) const
{
    // Row 0 has no field behind it and so falls through to false.
    if (Index == 1)
        return m_data && !m_data->Note().isEmpty();
    const TFormulField* f = TargetField(Index);
    return f && !f->Note().isEmpty();
}

void TForm_Notes::UpdateMemoState()
{
    m_memo->setReadOnly(m_allNotesView || m_readOnly);
    UpdateClearButton();
}

void TForm_Notes::UpdateClearButton()
{
    m_clear->setEnabled(!m_allNotesView && !m_readOnly && !m_memo->toPlainText().isEmpty());
}

// Changes what may be edited, not the text shown; the memo follows when LoadNote next runs.
void TForm_Notes::SetAllNotesView(bool Value)
{
    m_allNotesView = Value;
    UpdateMemoState();
}

void TForm_Notes::SetReadOnly(bool Value)
{
    m_readOnly = Value;
    UpdateMemoState();
}

void TForm_Notes::SetField(TFormulField* Field)
{
    // Until m_shown is set, even an unchanged field is loaded, so a first call with nullptr still
    // brings up the document's note. Later, choosing the same field again leaves unsaved typing
    // alone.
    if (Field == m_field && m_shown)
        return;
    StoreNote();
    m_field = Field;
    LoadNote();
    m_shown = true;
    UpdateClearButton();
}

QString TForm_Notes::AllNotesText() const
{
    QString text;
    if (m_data && !m_data->Note().isEmpty())
        text = kToDocument + u": "_s + m_data->Note();
    for (const TFormulField* f : m_targetFields) {
        if (!f || f->Note().isEmpty())
            continue;
        if (!text.isEmpty())
            text += u"\r\n"_s;
        // The symbol is put in before the note is appended, so a "%1" inside a note stays as
        // written.
        text += kToField.arg(f->GetFullSymbol()) + f->Note();
    }
    return text;
}

void TForm_Notes::LoadNote()
{
    // Leaves the memo empty and unmodified when there is neither a field nor data to load from.
    SetMemoText(QString());
    if (m_field)
        SetMemoText(m_field->Note());
    else if (m_allNotesView)
        SetMemoText(AllNotesText());
    else if (m_data)
        SetMemoText(m_data->Note());

    // Field entry 3 selects row 5. A field missing from the list gives -1 + 2 = 1, which would
    // pass for the document row, so it is turned into -1 and the selection stays as it was.
    int select = -1;
    if (m_field)
        select = int(m_targetFields.indexOf(m_field)) + 2;
    if (select < 2)
        select = m_field ? -1 : (m_allNotesView ? 0 : 1);
    if (select >= 0 && select < m_targets->count())
        m_targets->setCurrentIndex(select);
}

void TForm_Notes::StoreNote()
{
    // A read-only form writes nothing, and an untouched memo does not rewrite its note.
    if (!Modified() || m_readOnly)
        return;
    if (m_field)
        m_field->SetNote(MemoText());
    else if (m_data)
        m_data->SetNote(MemoText());
    SetModified(false);
}

void TForm_Notes::l_FieldsClick(int Index)
{
    // Rows 0 and 1 both mean a null field, so SetField may return early without storing. The text
    // is saved here, before LoadNote below replaces it.
    if (Index == 0 || Index == 1)
        StoreNote();
    m_allNotesView = Index == 0;
    UpdateMemoState();
    SetField(TargetField(Index));
    // Moving between rows 0 and 1 leaves m_field null, which SetField takes for no change; the
    // memo has to be reloaded explicitly.
    if (!m_field)
        LoadNote();
    UpdateClearButton();
}

void TForm_Notes::OKBtnClick()
{
    StoreNote();
    done(QDialog::Accepted);
}

void TForm_Notes::reject()
{
    // Dropping the flag keeps a later SetField from storing the abandoned text.
    SetModified(false);
    done(QDialog::Rejected);
}

void TForm_Notes::ClearBtnClick()
{
    m_memo->clear();
    // Clearing resets the document's modified flag; without setting it again StoreNote would skip
    // the empty text and the old note would survive.
    SetModified(true);
}

void TForm_Notes::closeEvent(QCloseEvent* Event)
{
    if (!Modified()) {
        TQORForm::closeEvent(Event);
        return;
    }
    switch (Questions::ask(u"Czy zapisać zmienioną notatkę ?"_s, u"Uwaga !"_s,
                           Questions::Button::Yes | Questions::Button::No | Questions::Button::Cancel,
                           Questions::Button::Cancel, Questions::Kind::Question)) {
    case Questions::Button::Yes:
        StoreNote();
        setResult(QDialog::Accepted);
        Event->accept();
        break;
    case Questions::Button::No:
        SetModified(false);
        setResult(QDialog::Rejected);
        Event->accept();
        break;
    default:
        // Cancel leaves the window open with the text still unsaved.
        Event->ignore();
        break;
    }
}

bool TForm_Notes::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == m_memo && Event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(Event);
        if (key->key() == Qt::Key_Escape) {
            // Goes through closeEvent, so changed text is asked about; the key is consumed even if
            // the user then keeps the window open.
            close();
            return true;
        }
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Keys without text, such as arrows, and Ctrl combinations such as Ctrl+C pass, so the
        // digest can be scrolled and copied. Typing a letter brings the hint to pick a target,
        // unless the whole form is read-only.
        if (!enter && m_allNotesView && !m_readOnly && !key->text().isEmpty()
            && !(key->modifiers() & Qt::ControlModifier)) {
            Questions::message(u"Aby edytować notatkę w \"Notatka do\" wybierz konkretne pole lub cały formularz."_s,
                               u"UWAGA !"_s, Questions::Kind::Information);
            return true;
        }
    }
    return TQORForm::eventFilter(Watched, Event);
}
