/*
 * Edits one form field in place: a memo, a check box or a custom control is laid over or under the
 * field's rectangle and its contents travel to and from the field. SetField loads the value and
 * picks the control, PlaceControl positions it on the scroll box's viewport, and Commit hands the
 * text or tick to StoreValue, which converts it by field kind and reports the change to the
 * manager. Custom controls are driven through published Qt properties, some read just for what
 * their getters do. FStoring and FLoading keep storing and loading from setting each other off.
 */
#include "formview/UFormulEditor.h"
#include "foundation/UCommand.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UScaler.h"
#include "formengine/USourceElements.h"
#include "formview/FormulField_Frame.h"
#include "formview/UFormulElements.h"
#include "formview/UFormulPanel.h"
#include "formview/UFormulScrollBox.h"
#include "foundation/UApliParams.h"
#include "foundation/UArithEval.h"
#include "foundation/controls/UAutoComplement.h"
#include "platform/Codec1250.h"
#include "platform/QORError.h"
#include "platform/Questions.h"

using namespace Qt::StringLiterals;

namespace {

// Custom error kind: the text the user typed could not be computed.
constexpr std::uint8_t ekCustom = 9;

// Room left between an editor brought into view and the view's edge.
constexpr int kViewMargin = 12;

// Frees a widget the editor made unless Qt's parent already did.
template <class T> void freeWidget(QPointer<T>& W)
{
    // If Qt already deleted the widget, the QPointer is null and nothing is freed. Otherwise the
    // pointer is emptied first and the widget dies at the end of the scope, so code run by its
    // destruction finds null here.
    std::unique_ptr<T> gone(W.data());
    W.clear();
}

QChar fieldDecimalSeparator(const TFormulField* F)
{
    // The source element's separator comes first, then the document's, then a comma.
    if (const TSourceElement* e = F->SourceElement(); e && !e->DecimalSeparator.isNull())
        return e->DecimalSeparator;
    if (const TFormulData* d = F->FormulData(); d && !d->DecimalSeparator().isNull())
        return d->DecimalSeparator();
    return u',';
}

// Gives 0 when there is no field or no element, so callers that divide by it raise it to at least
// 1.
int fieldMaxLines(const TFormulField* F)
{
    const TSourceElement* e = F ? F->SourceElement() : nullptr;
    return e ? e->MaxLines : 0;
}

// Set on the memo to what its field holds, typed or pasted: an amount or a number takes
// digits, either decimal separator, blanks between thousands and the arithmetic it may be
// typed as; a text of digits alone (a KRS number) digits only. Other signs are refused.
const char* const kCharFilter = "CharFilter";
enum TCharFilter : int { cfAny = 0, cfAmount, cfDigits };

bool takesChar(int Filter, QChar C)
{
    // Signs that do not print pass here, so Backspace and Enter are not blocked by a filter.
    // Pasting into a digits field drops them separately.
    if (!C.isPrint() || (C >= u'0' && C <= u'9'))
        return true;
    // With cfAmount a minus passes; with cfDigits it is refused, as is a blank.
    return Filter == cfAmount && QStringView(u", .+-*/^()").contains(C);
}

// A text's length as the field stores it: a line break is CR LF there.
int storedLength(const QString& Text)
{
    // "ab", a break and "cd" are 5 characters in the memo but count as 6.
    // QTextCursor::selectedText marks breaks with the paragraph separator instead of a line feed,
    // so both signs are counted.
    return int(Text.size() + Text.count(u'\n') + Text.count(QChar::ParagraphSeparator));
}

// The longest start of Text whose stored length is at most Room.
QString storedPrefix(const QString& Text, int Room)
{
    // Expects breaks as a single line feed. For "ab", a break and "cd", room for 4 gives "ab" with
    // the break, while room for 3 gives "ab" alone: a break that does not fit whole is left out.
    int used = 0;
    qsizetype n = 0;
    for (; n < Text.size(); ++n) {
        used += Text[n] == u'\n' ? 2 : 1;
        if (used > Room)
            break;
    }
    return Text.left(n);
}

bool publishes(const QObject* O, const char* Name)
{
    // Looks at declared properties alone, so a custom control supports a feature simply by
    // declaring a property of that name.
    return O && O->metaObject()->indexOfProperty(Name) >= 0;
}

// The published property read as a Boolean; False when the control has none.
bool readPublished(QObject* O, const char* Name)
{
    // Reading runs the property's getter. LoadValue, UpdateToolbar and HelpExec use this to make a
    // custom control do something, not just to learn a value.
    return publishes(O, Name) && O->property(Name).toBool();
}

void writePublished(QObject* O, const char* Name, const QVariant& Value)
{
    // Without this check, setProperty would quietly attach a dynamic property to a control that
    // does not declare the name.
    if (publishes(O, Name))
        O->setProperty(Name, Value);
}

bool controlModified(QWidget* C)
{
    // A null control falls through both casts, which accept null, and comes out as not modified.
    if (auto* m = qobject_cast<TEditorMemo*>(C))
        return m->Modified();
    if (auto* e = qobject_cast<QLineEdit*>(C))
        return e->isModified();
    return readPublished(C, "Modified");
}

}   // namespace

// --- TEditorMemo -----------------------------------------------------------------------

TEditorMemo::TEditorMemo(QWidget* Parent) : QPlainTextEdit(Parent)
{
    setObjectName(u"Memo"_s);
    setFrameShape(QFrame::NoFrame);
    setLineWidth(0);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With no margin, frame or scroll bars the text gets the full rectangle that PlaceControl
    // sets, so it lies where the form shows the field.
    document()->setDocumentMargin(0);
    setTabChangesFocus(false);
    SetWordWrap(false);
    QFont f(u"Arial"_s);
    setFont(f);
}

TEditorMemo::~TEditorMemo()
{
    if (OnDestroy)
        OnDestroy();
}

bool TEditorMemo::WordWrap() const
{
    return lineWrapMode() != QPlainTextEdit::NoWrap;
}

void TEditorMemo::SetWordWrap(bool Value)
{
    setLineWrapMode(Value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

bool TEditorMemo::Modified() const
{
    return document()->isModified();
}

void TEditorMemo::SetModified(bool Value)
{
    document()->setModified(Value);
}

int TEditorMemo::LineCount() const
{
    // Counts paragraphs, not wrapped rows: a long text without breaks is one line however many
    // rows it fills, and an empty memo is one line too.
    return document()->blockCount();
}

QString TEditorMemo::LinesText() const
{
    // Qt hands out line feeds, while fields store CR LF; LoadValue and SetEditText convert the
    // other way.
    return toPlainText().split(u'\n').join(u"\r\n"_s);
}

bool TEditorMemo::TakesKey(int Key, Qt::KeyboardModifiers)
{
    // An open drop-down closes on Enter and Esc.
    return (Key == Qt::Key_Escape || Key == Qt::Key_Return || Key == Qt::Key_Enter) && DropDownOpen && DropDownOpen();
}

int TEditorMemo::room() const
{
    if (FMaxLength <= 0)
        return std::numeric_limits<int>::max();
    // The selected text is given back, since typing or pasting replaces it: with a limit of 10, 8
    // characters present and 3 of them selected, there is room for 5. A loaded text longer than
    // the limit gives 0, not a negative number.
    return std::max(0, FMaxLength - storedLength(toPlainText()) + storedLength(textCursor().selectedText()));
}

void TEditorMemo::keyPressEvent(QKeyEvent* Event)
{
    // The checks run in a fixed order: key-down hook, key-press hook, character filter, length.
    // Once one refuses, the later ones are skipped and the memo does not see the key.
    bool accepted = true;
    if (OnKeyDownHook)
        OnKeyDownHook(Event, accepted);
    // Every key that types something, control characters (Backspace, paste) included.
    if (accepted && !Event->text().isEmpty() && OnKeyPressHook)
        OnKeyPressHook(Event, accepted);
    const int filter = property(kCharFilter).toInt();
    // Ctrl and Alt combinations are commands, not typed text. What a paste command brings in is
    // filtered in insertFromMimeData instead.
    if (accepted && filter != cfAny && !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        for (const QChar c : Event->text())
            if (!takesChar(filter, c))
                accepted = false;
    // A full field takes no more characters; keys that delete or move still work.
    if (accepted && FMaxLength > 0 && !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // Enter's text is a control character, so it is recognised by its key and costs two
        // characters. With 9 of 10 used, a letter still fits but Enter is refused.
        const bool lineBreak = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
        const QString typed = Event->text();
        const bool printable = !typed.isEmpty() && typed.at(0).isPrint();
        if ((lineBreak || printable) && (lineBreak ? 2 : storedLength(typed)) > room())
            accepted = false;
    }
    if (!accepted) {
        // Marking the refused key as accepted keeps Qt from passing it on to the parent widget.
        Event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(Event);
}

void TEditorMemo::insertFromMimeData(const QMimeData* Source)
{
    const int filter = property(kCharFilter).toInt();
    // Qt's own paste is used just when there is nothing to limit, filter or convert, or no text at
    // all. Otherwise the text is inserted as plain text by the code below.
    if (!Source || !Source->hasText()
        || (FMaxLength <= 0 && filter == cfAny && Codec1250::encodable(Source->text()))) {
        QPlainTextEdit::insertFromMimeData(Source);
        return;
    }
    QString text = Source->text();
    if (filter != cfAny)
        text.removeIf([filter](QChar c) { return !takesChar(filter, c) || (filter == cfDigits && !c.isPrint()); });
    // The data files keep only what their code page holds: the field shows at once what
    // it will keep, and the user is told.
    const Codec1250::Unencodable lost = Codec1250::unencodable(text);
    if (!lost.isEmpty())
        text = Codec1250::toUnicode(Codec1250::fromUnicode(text));
    if (FMaxLength <= 0) {
        insertPlainText(text);
    } else {
        // Breaks become single line feeds before measuring; a CR LF left in place would count as
        // three characters. A text that is too long is cut to the room left, not refused, and
        // insertPlainText replaces the selection that room() has already given back.
        text.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
        insertPlainText(storedPrefix(text, room()));
    }
    if (!lost.isEmpty())
        Questions::message(u"Wklejony tekst zawierał znaki, których nie można zapisać w danych formularza (%1). "
                           u"W ich miejsce wpisano znak \"?\"."_s.arg(lost.text()),
                           u"Uwaga !"_s, Questions::Kind::Warning);
}

int FieldTextLimit(const TFormulField* F)
{
    // A result of 0 means no limit, which is what a missing element and kinds other than text get.
    const TSourceElement* e = F && F->Kind() == fkText ? F->SourceElement() : nullptr;
    if (!e)
        return 0;
    if (e->MaxChars > 0)
        return e->MaxChars;
    // Turned boxes run their text along their height.
    const bool turned = e->Angle == 900 || e->Angle == 2700;
    // Both ends belong to the box, hence the added 1: X1 = 100 and X2 = 299 give a length of 200.
    const int length = turned ? std::abs(e->Y2 - e->Y1) + 1 : std::abs(e->X2 - e->X1) + 1;
    // Without an explicit MaxChars the limit is estimated at one character per five units of
    // length, times the lines: a length of 200 with three lines allows 120. Both factors are at
    // least 1, so a tiny box or a MaxLines of 0 still takes a character.
    return std::max(1, length / 5) * std::max(1, e->MaxLines);
}

// --- TEditorCheckBox ----------------------------------------------------------------------

TEditorCheckBox::TEditorCheckBox(QWidget* Parent) : TSizeCheckBox(Parent)
{
    setObjectName(u"CheckBox"_s);
}

TEditorCheckBox::~TEditorCheckBox()
{
    if (OnDestroy)
        OnDestroy();
}

// --- TFormulEditor ----------------------------------------------------------------------------

TFormulEditor::TFormulEditor()
{
    // The memo and the check box start without a parent and get one when a panel is set. They are
    // reused from field to field and belong to the editor, which frees them in its destructor.
    FMemo = new TEditorMemo;
    FMemo->hide();
    FMemo->OnKeyPressHook = [this](QKeyEvent* E, bool& A) { MemoKeyPress(E, A); };
    FMemo->OnKeyDownHook = [this](QKeyEvent* E, bool& A) { MemoKeyDown(E, A); };
    SetColours(Qt::yellow);

    FCheckBox = new TEditorCheckBox;
    FCheckBox->hide();
    FCheckBox->resize(13, 13);
    // SetColours above ran before the check box existed and skipped it, so it gets its colour
    // here.
    FCheckBox->SetColor(Qt::yellow);
    FCheckBox->OnClick = [this](TSizeCheckBox*) { CheckBoxClick(); };

    LoadAutoCompleteDictionary();
    FAutoComplement = std::make_unique<TAutoComplement>();
    FAutoComplement->SetKey(QString());
    FAutoComplement->SetControl(FMemo);
    // Lets the memo's TakesKey claim Enter and Esc while the list of suggestions is showing.
    FMemo->DropDownOpen = [this] {
        return FAutoComplement && FAutoComplement->DropDown() && FAutoComplement->DropDown()->isVisible();
    };
}

TFormulEditor::~TFormulEditor()
{
    for (const auto& c : std::as_const(FViewConnections))
        disconnect(c);
    // Goes before the widgets: it works on the memo, and the destroyed signal of a custom control
    // freed below ends in UpdateAutoComplete, which returns at once when this is null.
    FAutoComplement.reset();
    if (TFormulPanel* p = Panel())
        p->OnAfterScale = FSavedAfterScale;
    // The editor owns a custom control it was given, so it is freed along with the built-in ones.
    if (FControl && !IsBuiltIn(FControl)) {
        QPointer<QWidget> custom = FControl;
        freeWidget(custom);
    }
    freeWidget(FMemo);
    freeWidget(FCheckBox);
    freeWidget(FToolbar);
    FControl.clear();
}

TFormulPanel* TFormulEditor::Panel() const
{
    // The manager is asked on each use whether the stored panel is still alive. The result can be
    // null although FPanel is set, and callers must check for it.
    return FManager ? FManager->LivePanel(FPanel) : nullptr;
}

QWidget* TFormulEditor::ViewSurface() const
{
    TFormulScrollBox* box = FManager ? FManager->FormulScrollBox() : nullptr;
    // Controls are children of the scroll box's viewport, not of the panel, so a field rectangle
    // has to be moved by PanelOrigin before it is used for a geometry.
    return box && Panel() ? box->viewport() : nullptr;
}

QPoint TFormulEditor::PanelOrigin() const
{
    const TFormulPanel* p = Panel();
    return p ? QPoint(p->Left(), p->Top()) : QPoint();
}

TFormulField* TFormulEditor::Field() const
{
    return FField;
}

void TFormulEditor::SetCurrentField(TFormulField* F)
{
    FCurrentField = F;
}

TFormulField* TFormulEditor::GetCurrentField() const
{
    // The tool bar works on this field. It can differ from the edited one after SetCurrentField,
    // until SetField makes them the same again.
    return FCurrentField ? FCurrentField : FField;
}

void TFormulEditor::SetColours(const QColor& Colour)
{
    if (FMemo) {
        QPalette p = FMemo->palette();
        p.setColor(QPalette::Base, Colour);
        FMemo->setPalette(p);
    }
    if (FCheckBox)
        FCheckBox->SetColor(Colour);
}

void TFormulEditor::SetField(TFormulField* F)
{
    // Setting the same field again does not reload it; LoadValue has to be called for that.
    if (F == FField)
        return;
    FField = F;
    FCurrentField = F;
    // LoadValue comes first because it picks the control, and both the tool bar and the completer
    // are set up for the control that is current.
    LoadValue();
    UpdateToolbar();
    if (F) {
        QColor colour = Qt::white;
        const TFormulData* doc = F->FormulData();
        // Grey marks a calculated field, even one in the tab queue. Yellow marks a field of a
        // writable document that is in the queue, under its own sub-symbol or under the bare
        // symbol; the rest stay white.
        if (F->CalcAssigned())
            colour = Qt::lightGray;
        else if (doc && !doc->ReadOnly() && doc->IndexInTabsQueue(F->Symbol(), F->SubSymbol()) >= 0)
            colour = Qt::yellow;
        else if (doc && !doc->ReadOnly() && doc->IndexInTabsQueue(F->Symbol(), QString()) >= 0)
            colour = Qt::yellow;
        SetColours(colour);
    }
    UpdateAutoComplete();
}

void TFormulEditor::ParentControls(QWidget* Parent)
{
    for (QWidget* w : {static_cast<QWidget*>(FMemo.data()), static_cast<QWidget*>(FCheckBox.data()),
                       FControl.data()}) {
        if (w && w->parentWidget() != Parent) {
            // Qt hides a widget when its parent changes, so its state is read beforehand and the
            // current control is shown again afterwards. isVisibleTo also answers yes when just
            // the parent is hidden.
            const bool visible = w->isVisibleTo(w->parentWidget() ? w->parentWidget() : w);
            w->setParent(Parent);
            if (visible && w == FControl && FVisible)
                w->show();
        }
    }
}

void TFormulEditor::SetPanel(TFormulPanel* P)
{
    if (P != FPanel) {
        // The old panel gets back the callback it had before this editor hooked in, provided it
        // still lives.
        if (TFormulPanel* old = Panel())
            old->OnAfterScale = FSavedAfterScale;
        FSavedAfterScale = nullptr;
        for (const auto& c : std::as_const(FViewConnections))
            disconnect(c);
        FViewConnections.clear();
        FPanel = P;
        if (P) {
            FSavedAfterScale = P->OnAfterScale;
            // The callback is kept by the panel, which may outlive the editor; the guarded pointer
            // turns a late call into nothing.
            QPointer<TFormulEditor> self(this);
            P->OnAfterScale = [self](TFormulPanel* Sender) {
                if (self)
                    self->PanelAfterScale(Sender);
            };
            if (TFormulScrollBox* box = FManager ? FManager->FormulScrollBox() : nullptr) {
                // The pages move when the view scrolls; the control goes with them.
                FViewConnections.append(connectCommand(box->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                                                       &TFormulEditor::FollowView));
                FViewConnections.append(connectCommand(box->verticalScrollBar(), &QScrollBar::valueChanged, this,
                                                       &TFormulEditor::FollowView));
            }
        }
    }
    // Done even when the panel is unchanged, so a control chosen since the last call is moved onto
    // the view too.
    if (P && FControl)
        ParentControls(ViewSurface());
    UpdateToolbar();
}

void TFormulEditor::FollowView()
{
    // FFieldRect is relative to the panel, so placing the same rectangle again with the panel's
    // present origin is enough to follow a scroll.
    if (FControl && Panel() && FFieldRect.isValid())
        PlaceControl(FFieldRect);
}

void TFormulEditor::SetControl(QWidget* C)
{
    if (C == FControl)
        return;
    // Otherwise the later destruction of the old custom control would clear FControl while it
    // already points to the new one. The old control is not freed here.
    if (FControl && !IsBuiltIn(FControl))
        disconnect(FControl, nullptr, this, nullptr);
    FControl = C;
    // The tool bar goes with the built-in controls; a custom one is asked to refresh its own in
    // UpdateToolbar.
    if (!C || !IsBuiltIn(C))
        FreeToolbar();
    if (C && !IsBuiltIn(C)) {
        // A custom control can be deleted from elsewhere; the completer must then be switched off,
        // as there is nothing left to edit in.
        connect(C, &QObject::destroyed, this, [this] {
            FControl.clear();
            UpdateAutoComplete();
        });
        if (Panel())
            ParentControls(ViewSurface());
    }
    UpdateAutoComplete();
}

void TFormulEditor::SetReadOnly(bool Value)
{
    FReadOnly = Value;
    if (FMemo)
        FMemo->setReadOnly(Value);
    if (FControl && !IsBuiltIn(FControl))
        writePublished(FControl, "ReadOnly", Value);
}

void TFormulEditor::SetVisible(bool Value)
{
    FVisible = Value;
    // Showing a widget without a parent would open it as a window of its own, so it stays hidden
    // until it has been put on the view.
    if (FControl)
        FControl->setVisible(Value && FControl->parentWidget());
    if (FToolbar && FToolbar->Buttons() != 0)
        FToolbar->setVisible(Value && FToolbar->parentWidget());
}

void TFormulEditor::SetFocus()
{
    try {
        if (!FControl || !FControl->isVisible() || !FControl->isEnabled())
            return;
        // A frame takes the focus into its first row: typing must reach a field.
        if (auto* frame = qobject_cast<TFrame_FormulField*>(FControl.data())) {
            frame->SetFocus();
            return;
        }
        if (FControl->focusPolicy() == Qt::NoFocus)
            return;
        FControl->setFocus(Qt::OtherFocusReason);
        if (FControl == FMemo) {
            // A single line is selected whole, so the first key typed replaces it. With several
            // lines the caret goes to the start and nothing is selected, so a key does not wipe a
            // long text.
            QTextCursor c = FMemo->textCursor();
            c.movePosition(QTextCursor::Start);
            if (FMemo->LineCount() == 1)
                c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            FMemo->setTextCursor(c);
        }
    } catch (...) {
    }
}

bool TFormulEditor::IsFocused() const
{
    if (!FControl || !FControl->parentWidget() || !FControl->isVisible())
        return false;
    QWidget* focus = QApplication::focusWidget();
    // Focus on a child counts as well, as in a custom frame whose rows hold the actual inputs.
    return focus && (focus == FControl || FControl->isAncestorOf(focus));
}

bool TFormulEditor::IsControlVisible() const
{
    return FControl && FControl->isVisible();
}

void TFormulEditor::Detach()
{
    // Lets go of the field without committing or freeing: unsaved text stays in the control, which
    // is merely hidden. A caller that wants the text stored must commit first.
    FField = nullptr;
    FCurrentField = nullptr;
    FVisible = false;
    for (QWidget* w : {FControl.data(), static_cast<QWidget*>(FToolbar.data())})
        if (w)
            w->hide();
}

// --- Loading --------------------------------------------------------------------------------

void TFormulEditor::LoadValue()
{
    // Storing can notify listeners that ask for a reload; without this check, the reload could
    // overwrite the text that is just being stored.
    if (FStoring || !FField || (FManager && FManager->StoringFrameValues()))
        return;
    if (FControl && !IsBuiltIn(FControl)) {
        readPublished(FControl, "UpdateValues");
        return;
    }
    if (FField->Kind() == fkSwitch) {
        SetControl(FCheckBox);
        // While FLoading is set CheckBoxClick returns at once, so showing the stored state is not
        // taken for a click by the user.
        QScopedValueRollback loading(FLoading, true);
        FCheckBox->SetChecked(FField->GetChecked());
        return;
    }
    SetControl(FMemo);
    FMemo->SetWordWrap(fieldMaxLines(FField) > 1);
    // The memo is shared by fields of different kinds, so wrapping, limit and filter are all set
    // anew with each load.
    FMemo->SetMaxLength(FieldTextLimit(FField));
    const std::uint8_t kind = FField->Kind();
    const TSourceElement* element = FField->SourceElement();
    FMemo->setProperty(kCharFilter, kind == fkAmount || kind == fkNumber || kind == fkNumber2 ? cfAmount
                                    : kind == fkText && element && element->DigitsOnly    ? cfDigits
                                                                                          : cfAny);
    QString text;
    switch (FField->Kind()) {
    case fkAmount:
    case fkNumber:
    case fkNumber2:
    case fkDate:
        // What was typed is shown again for editing: a field entered as "2+3" comes back as "2+3",
        // not as 5. Without a formula the value's text is used.
        text = FField->GetFormula().isEmpty() ? FField->GetValueText() : FField->GetFormula();
        break;
    default:
        text = FField->GetValueText();
        break;
    }
    // Stored line breaks are CR LF.
    text.replace(u"\r\n"_s, u"\n"_s);
    // A reload that changes nothing keeps the caret and the selection: the keys typed next
    // replace what they would have replaced.
    if (FMemo->toPlainText() != text) {
        FMemo->setPlainText(text);
        // setPlainText puts the caret at the start; someone already typing in the memo continues
        // at the end instead.
        if (FMemo->parentWidget() && FMemo->hasFocus())
            FMemo->moveCursor(QTextCursor::End);
    }
    // Loaded text counts as unmodified, and Commit then skips it.
    FMemo->SetModified(false);
}

// --- Placing ----------------------------------------------------------------------------------

void TFormulEditor::PlaceControl(QRect R)
{
    // R is relative to the panel. It is kept even when there is no control yet, for later
    // scrolling and scaling.
    FFieldRect = R;
    if (!FControl)
        return;
    const QPoint origin = PanelOrigin();
    if (FControl == FCheckBox) {
        // The box is a square as high as the field, centred in it: for a field 40 wide and 14 high
        // at left 100, the offset is (40 - 14 + 1) / 2 = 13, so the box starts at 113.
        QRect b = R;
        b.setWidth(b.height());
        const int left = R.left() + (R.width() - b.width() + 1) / 2;
        const int top = R.top() + (R.height() - b.height() + 1) / 2;
        FCheckBox->setGeometry(QRect(QPoint(left, top) + origin, b.size()));
    } else if (FControl == FMemo) {
        const QRect b = R.adjusted(0, 0, 0, 1);
        FMemo->setGeometry(b.translated(origin));
        QFont font = FMemo->font();
        if (const TFormulData* doc = FField ? FField->FormulData() : nullptr) {
            if (!doc->FontName().isEmpty())
                font.setFamily(doc->FontName());
            font.setBold(doc->FontStyle() & 1);
            font.setItalic(doc->FontStyle() & 2);
        }
        int height = 0;
        TFormulPanel* panel = Panel();
        TFormulElement* element = panel && FField ? panel->FindElement(FField->SourceElement()) : nullptr;
        if (auto* label = dynamic_cast<TFormulFieldLabel*>(element)) {
            height = std::abs(label->GetFontHeight());
            // The label may not have worked out its font yet, so it is updated once and asked
            // again. Its height may be negative, hence the absolute value.
            if (height == 0) {
                label->UpdateControl();
                height = std::abs(label->GetFontHeight());
            }
        }
        if (height == 0)
            height = R.height() / std::max(1, fieldMaxLines(FField));
        if (height > 0)
            font.setPixelSize(height);
        FMemo->setFont(font);
        if (FAutoComplement)
            FAutoComplement->UpdatePosition();
    } else {
        const QRect before = FControl->geometry();
        // A custom control goes under the field, not over it. QRect::bottom is the last row inside
        // the rectangle, so adding 1 gives the first row below.
        FControl->move(origin + QPoint(R.left(), R.bottom() + 1));
        if (FControl->geometry() != before)
            FControl->updateGeometry();
    }
    PlaceToolbar();
}

void TFormulEditor::PlaceToolbar()
{
    if (!FToolbar || FToolbar->Buttons() == 0 || !FControl)
        return;
    const QRect g = FControl->geometry();
    // Leaves one free row: with the control's last row at 99, the bar starts at 101.
    FToolbar->move(g.left(), g.bottom() + 2);
    FToolbar->raise();
}

void TFormulEditor::SetControlScale(double ScaleY, double ScaleX)
{
    if (!FControl || IsBuiltIn(FControl))
        return;
    writePublished(FControl, "ScaleX", ScaleX);
    writePublished(FControl, "ScaleY", ScaleY);
    // Qt sends no resize event when the size stays the same, so one is sent by hand to make the
    // control lay itself out at the new scale.
    QResizeEvent resize(FControl->size(), FControl->size());
    QCoreApplication::sendEvent(FControl, &resize);
}

void TFormulEditor::PanelAfterScale(TFormulPanel* Sender)
{
    // The callback that was on the panel before this editor hooked in runs first, so its owner
    // still hears about scaling.
    if (FSavedAfterScale)
        FSavedAfterScale(Sender);
    TFormulPanel* panel = Panel();
    if (!panel || !FField)
        return;
    QRect r;
    if (!panel->GetElementRect(FField->SourceElement(), r))
        return;
    SetControlScale(panel->ScaleY(), panel->ScaleX());
    FFieldRect = r;
    if (FManager)
        FManager->UpdateEditorBounds();
    // The view moves its pages after scaling them: follow once it has.
    QTimer::singleShot(0, this, GuardCommand([this] { FollowView(); }));
}

// --- Keys and the switch ------------------------------------------------------------------------

bool TFormulEditor::EditReadOnly()
{
    // FReadOnly decides just when there is no manager. Otherwise the manager is asked afresh each
    // time, so a change of rights takes effect at the next key or click.
    if (!FManager)
        return FReadOnly;
    return !FManager->MayEdit() || FManager->FieldReadOnly(FField, false);
}

void TFormulEditor::MemoKeyPress(QKeyEvent* Event, bool& Accepted)
{
    if (!FField)
        return;
    if (EditReadOnly()) {
        Accepted = false;
        return;
    }
    const QString t = Event->text();
    if ((FField->Kind() == fkAmount || FField->Kind() == fkNumber) && (t == u","_s || t == u"."_s)) {
        // Either key gives the field's own separator: with a comma expected, a typed point inserts
        // a comma and the original key is refused. This insertion goes round the checks in
        // keyPressEvent, but these kinds have no length limit and their filter takes both signs.
        const QChar sep = fieldDecimalSeparator(FField);
        if (t.at(0) != sep) {
            FMemo->insertPlainText(QString(sep));
            Accepted = false;
        }
    }
    ScrollIntoView();
}

void TFormulEditor::MemoKeyDown(QKeyEvent* Event, bool& Accepted)
{
    // Delete can arrive without text, and MemoKeyPress is called for keys with text alone, so the
    // read-only check is needed here too.
    if (FField && Event->key() == Qt::Key_Delete && EditReadOnly())
        Accepted = false;
}

void TFormulEditor::ScrollIntoView()
{
    TFormulScrollBox* box = FManager ? FManager->FormulScrollBox() : nullptr;
    if (!box || !FControl || FControl->parentWidget() != box->viewport())
        return;
    QRect g = FControl->geometry();
    if (!IsBuiltIn(FControl) && Panel() && FFieldRect.isValid()) {
        // Where the frame belongs, under the field: the view may have pushed it
        // aside to keep it inside.
        const QRect field = FFieldRect.translated(PanelOrigin());
        g = field.united(QRect(QPoint(field.left(), field.bottom() + 1), FControl->size()));
    }
    // The markers under the field (its tool bar) belong to it.
    if (IsBuiltIn(FControl) && FToolbar && !FToolbar->isHidden() && FToolbar->parentWidget() == FControl->parentWidget())
        g = g.united(FToolbar->geometry());
    // Clear of the edge, where the view has room for it.
    QRect v = box->viewport()->rect();
    // The margin shrinks when space is short: a view 400 wide and an area 390 wide leave (400 -
    // 390) / 2 = 5 on each side, and a wider area leaves 0.
    const int mx = std::clamp((v.width() - g.width()) / 2, 0, kViewMargin);
    const int my = std::clamp((v.height() - g.height()) / 2, 0, kViewMargin);
    v.adjust(mx, my, -mx, -my);
    // The top and left edges win when the area is larger than the view.
    int dy = 0;
    // In a view with rows 0 to 199, an area at 150 to 449 first asks for 250, which would put its
    // top at -100, so the next test makes it 150 and the top lands on row 0.
    if (g.bottom() > v.bottom())
        dy = g.bottom() - v.bottom();
    if (g.top() - dy < v.top())
        dy = g.top() - v.top();
    int dx = 0;
    if (g.right() > v.right())
        dx = g.right() - v.right();
    if (g.left() - dx < v.left())
        dx = g.left() - v.left();
    if (dy != 0)
        box->SetVertPosition(box->VertPosition() + dy);
    if (dx != 0)
        box->SetHorzPosition(box->HorzPosition() + dx);
}

void TFormulEditor::CheckBoxClick()
{
    if (FLoading || !FField)
        return;
    if (EditReadOnly()) {
        // The box has already changed its own tick by now, so the field's state is put back, with
        // FLoading keeping this from counting as another click. An empty value shows as unticked.
        QScopedValueRollback loading(FLoading, true);
        bool on = false;
        if (!FField->GetValueText().isEmpty())
            on = FField->GetChecked();
        FCheckBox->SetChecked(on);
        return;
    }
    // StoreValue goes by this flag to decide whether to tell the manager; a click that ends in the
    // stored state does not set it.
    FModified = FField->GetChecked() != FCheckBox->Checked();
    Commit();
    FModified = false;
}

void TFormulEditor::ToggleSwitch()
{
    // A click on a switch the user may not change leaves it as it is.
    if (FControl != FCheckBox || !FCheckBox || !FField || EditReadOnly())
        return;
    {
        // The tick is flipped with FLoading set, so a click callback raised by it does not commit;
        // the single commit follows below.
        QScopedValueRollback loading(FLoading, true);
        FCheckBox->SetChecked(!FCheckBox->Checked());
    }
    FModified = true;
    Commit();
}

// --- Committing -------------------------------------------------------------------------------------

bool TFormulEditor::Commit(QWidget* Control)
{
    // True means that editing may go on or close, so having nothing to store counts as success.
    if (!FField)
        return true;
    QScopedValueRollback storing(FStoring, true);
    QWidget* c = Control ? Control : FControl.data();
    // A control without a parent is not on the view, as after CloseControl, and holds nothing
    // worth storing.
    if (!c || !c->parentWidget())
        return true;
    if (c == FMemo) {
        // Text the user did not touch is not stored again, so merely visiting a field leaves its
        // value and formula alone.
        if (!FMemo->Modified())
            return true;
        const bool result = StoreValue(FField, FMemo->LinesText(), FMemo);
        RememberText();
        return result;
    }
    if (c == FCheckBox)
        return StoreValue(FField, FCheckBox->Checked(), FCheckBox);
    // Nothing is taken from a custom control here; StoreSubFieldValue is the way in for its
    // values.
    return true;
}

void TFormulEditor::ForcedChange(TFormulField* F)
{
    // Announces a change by hand. The formula is cleared here, so a caller that wants to keep what
    // was typed must set it afterwards, as StoreValue does.
    F->SetFormula(QString());
    F->SetShownText(F->GetValueText());
    F->SetModified(true);
    F->Changed();
}

bool TFormulEditor::StoreArithmetic(TFormulField* F, const QString& Text, bool Amount)
{
    // Cleared text empties the field and its error; it does not go to the evaluator or become
    // zero.
    if (Text.trimmed().isEmpty()) {
        F->SetErrorKind(ekNone);
        F->SetValue(QString());
        ForcedChange(F);
        return true;
    }
    // The field's own separator goes to the evaluator; nothing process-wide changes.
    const QChar sep = fieldDecimalSeparator(F);
    try {
        // Cleared first so that the test further down tells whether this store marked the field.
        F->SetModified(false);
        if (Amount) {
            const Currency sum = EvaluateArithmeticCurrency(Text, sep);
            // Past the field's range the sum is not taken: the text stays as typed and is
            // refused as such, so that its message stays after every recalculation.
            Currency rounded;
            // RoundAmount serves as the range test; SetAmount is given the sum as computed.
            if (F->RoundAmount(sum, rounded))
                F->SetAmount(sum);
            else
                F->SetValue(Text);
        } else {
            F->SetNumber(EvaluateArithmetic(Text, sep));
        }
        // A result equal to the old value may leave the field unmarked, for instance when 5 is
        // replaced by "2+3". The change is then announced by hand.
        if (!F->Modified())
            ForcedChange(F);
    } catch (const EQORError& e) {
        // Read before SetValue, which may set an error of its own. The typed text stays in the
        // field for the user to correct, and the evaluator's message is added just when the field
        // had no error before.
        const std::uint8_t before = F->ErrorKind();
        try {
            F->SetValue(Text);
        } catch (...) {
        }
        if (before == ekNone) {
            F->SetErrorKind(ekCustom);
            F->SetErrorText(e.text());
        }
    }
    return true;
}

bool TFormulEditor::StoreValue(TFormulField* F, const QVariant& Value, QWidget* Control)
{
    if (!F)
        return true;
    // Returns true even when the text cannot be computed: such an error is recorded on the field
    // as a kind and a message, not reported to the caller.
    F->SetErrorSender(F);
    switch (F->Kind()) {
    case fkText: {
        // However it came into the editor, no more than the field takes.
        const int limit = FieldTextLimit(F);
        QString text = Value.toString();
        // The test counts a CR LF as three, which does no more than lead into this branch, where
        // the text is measured with single line feeds. With a limit of 6, "ab", CR LF and "cd"
        // counts as 7 but comes out whole.
        if (limit > 0 && storedLength(text) > limit) {
            text.replace(u"\r\n"_s, u"\n"_s);
            text = storedPrefix(text, limit).replace(u"\n"_s, u"\r\n"_s);
        }
        F->SetValue(text);
        break;
    }
    case fkAmount:
    case fkNumber:
    case fkNumber2:
        StoreArithmetic(F, Value.toString(), F->Kind() == fkAmount);
        // Set after StoreArithmetic, because ForcedChange clears the formula. Typed text is kept
        // for the next edit, while a value passed as a number has none.
        if (Value.typeId() == QMetaType::QString)
            F->SetFormula(Value.toString());
        else
            F->SetFormula(QString());
        break;
    case fkDate:
        F->SetValue(Value.toString());
        F->SetFormula(Value.toString());
        break;
    case fkSwitch:
        F->SetErrorKind(ekNone);
        F->SetValue(Value.toBool());
        break;
    default:
        F->SetErrorKind(ekNone);
        F->SetValue(Value.toString());
        break;
    }
    // The change counts if the editor's flag, the given control or the current control says so; a
    // load that was merely stored back does not reach the manager. The field is named before
    // DoChangeValue so that it is known during that call.
    if (FModified || controlModified(Control) || controlModified(FControl)) {
        if (FManager) {
            FManager->SetLastChangedField(F);
            FManager->DoChangeValue();
        }
    }
    return true;
}

bool TFormulEditor::StoreSubFieldValue(const QVariant& Value, const QString& Symbol, const QString& SubSymbol)
{
    TFormulData* doc = FField ? FField->FormulData() : nullptr;
    if (!doc)
        return false;
    // The sub-field is created if the document does not have it yet. False is returned just when
    // there is no document or no field can be had.
    TFormulField* f = doc->FindOrCreateField(Symbol, SubSymbol, FField, true);
    if (!f)
        return false;
    return StoreValue(f, Value, FControl);
}

bool TFormulEditor::CloseControl()
{
    if (!FControl)
        return true;
    if (!IsBuiltIn(FControl) && publishes(FControl, "StopEdit")) {
        // Reading StopEdit is what ends the editing, and its answer becomes the result.
        const bool result = FControl->property("StopEdit").toBool();
        // The frame goes whatever it answered.
        QPointer<QWidget> custom = FControl;
        // Emptied before the frame is freed, so nothing that runs during its destruction finds it
        // as the current control.
        FControl.clear();
        freeWidget(custom);
        return result;
    }
    // If the commit refuses, the control stays open with the text in it.
    if (IsModified() && !Commit())
        return false;
    for (QWidget* w : {FControl.data(), static_cast<QWidget*>(FMemo.data()), static_cast<QWidget*>(FCheckBox.data())})
        if (w) {
            w->hide();
            // Without a parent the built-in controls are not deleted along with the view and can
            // be used for the next field. The current control may be in the list twice, which does
            // no harm.
            w->setParent(nullptr);
        }
    return true;
}

bool TFormulEditor::IsModified() const
{
    return FModified || controlModified(FControl);
}

void TFormulEditor::SetModified(bool Value)
{
    // Sets both the editor's flag and the control's own, since IsModified looks at both.
    FModified = Value;
    if (FControl == FMemo)
        FMemo->SetModified(Value);
    else if (auto* e = qobject_cast<QLineEdit*>(FControl.data()))
        e->setModified(Value);
    else if (FControl)
        writePublished(FControl, "Modified", Value);
}

// --- Text ------------------------------------------------------------------------------------------

QString TFormulEditor::GetEditText() const
{
    return FControl == FMemo && FMemo ? FMemo->LinesText() : QString();
}

void TFormulEditor::SetEditText(const QString& Text)
{
    if (!FMemo || FControl != FMemo)
        return;
    QString t = Text;
    t.replace(u"\r\n"_s, u"\n"_s);
    if (FMemo->toPlainText() != t) {
        // setPlainText leaves the document unmodified, so the mark is set afterwards; without it
        // Commit would skip the new text.
        FMemo->setPlainText(t);
        SetModified(true);
    }
}

void TFormulEditor::SelectAllText()
{
    if (FMemo && FControl == FMemo)
        FMemo->selectAll();
}

// --- Tool bar and help ------------------------------------------------------------------------------------

TToolbarButtons TFormulEditor::GetToolbarButtons()
{
    return FManager ? FManager->GetToolbarButtons(GetCurrentField()) : TToolbarButtons(0);
}

void TFormulEditor::FreeToolbar()
{
    freeWidget(FToolbar);
    // With no bar under the memo, the completer's list goes back to directly below it.
    if (FAutoComplement)
        FAutoComplement->SetOffset(QPoint(0, 0));
}

void TFormulEditor::UpdateToolbar()
{
    if (FControl && !IsBuiltIn(FControl)) {
        readPublished(FControl, "UpdateToolbar");
        return;
    }
    if (!FControl)
        return;
    const TToolbarButtons set = GetToolbarButtons();
    if (set == 0) {
        // The bar is freed, not hidden, when the field has no buttons, and is made again when one
        // needs it.
        FreeToolbar();
        return;
    }
    if (!FToolbar) {
        FToolbar = new TFrame_FieldToolbar;
        // Guards the click callback in case the bar is clicked after the editor is gone.
        QPointer<TFormulEditor> self(this);
        FToolbar->SetOnClick([self](TFrame_FieldToolbar* Sender, int Tag) {
            if (self)
                self->ToolbarClick(Sender, Tag);
        });
    }
    if (QWidget* surface = ViewSurface(); surface && FToolbar->parentWidget() != surface)
        FToolbar->setParent(surface);
    // Control, field and buttons are set before UpdateButtons, so the refresh works with the
    // current field.
    FToolbar->SetControl(FControl);
    FToolbar->SetField(GetCurrentField());
    FToolbar->SetButtons(set);
    FToolbar->UpdateButtons();
    FToolbar->setVisible(FVisible && FControl->isVisible() && FToolbar->parentWidget());
    PlaceToolbar();
    // The completer's list is moved down by the bar's height so that the two do not overlap.
    if (FAutoComplement)
        FAutoComplement->SetOffset(QPoint(0, FToolbar->height()));
}

void TFormulEditor::ToolbarClick(TFrame_FieldToolbar* Sender, int Tag)
{
    if (FManager && GetCurrentField())
        FManager->ExecToolbarButton(Sender, Tag, GetCurrentField());
}

bool TFormulEditor::HelpExec()
{
    if (!FControl)
        return false;
    // A custom control answers for itself whether it gave help. For the built-in ones, help exists
    // just when the field's buttons include it.
    if (!IsBuiltIn(FControl))
        return readPublished(FControl, "HelpExec");
    if (!HasToolbarButton(GetToolbarButtons(), tbHelp))
        return false;
    ToolbarClick(FToolbar, tbHelp);
    return true;
}

// --- Auto-complete ----------------------------------------------------------------------------------

void TFormulEditor::UpdateAutoComplete()
{
    if (!FAutoComplement)
        return;
    if (!FField || !FControl) {
        FAutoComplement->SetEnable(false);
        return;
    }
    TStringList symbols;
    symbols.SetCommaText(FField->SymbolList());
    // The first symbol of the list is the key under which suggestions are kept: "A,B" gives "A".
    FAutoComplement->SetKey(symbols.Count() > 0 ? symbols.Strings(0) : QString());
    FAutoComplement->SetOneText(true);
    // The completer is tied to the memo, so it is off for a check box or a custom control, and for
    // fields without symbols.
    FAutoComplement->SetEnable(!FField->SymbolList().isEmpty() && FAutoComplement->Control() == FControl);
    FAutoComplement->SetOffset(FToolbar && FToolbar->isVisible() ? QPoint(0, FToolbar->height()) : QPoint(0, 0));
}

void TFormulEditor::RememberText()
{
    if (!FAutoComplement || !FField || FField->SymbolList().isEmpty() || FAutoComplement->Control() != FControl)
        return;
    if (!FAutoComplement->Enable())
        return;
    const QVariant autoSave = ApliParams()->GetParam(u"AutoSave"_s);
    if (!autoSave.isValid() || !autoSave.toBool())
        return;
    const int count = ApliParams()->GetParam(u"AutoSaveCount"_s).toInt();
    const QString text = FMemo->LinesText();
    // Texts have to be longer than the count: with 3, "abc" is passed over and "abcd" is kept. If
    // the parameter reads as 0, any text but an empty one is kept.
    if (text.size() <= count)
        return;
    // The entry is added and marked as last used before the list is reloaded, then the dictionary
    // is saved at once instead of waiting for the program to end.
    FAutoComplement->SetLastUse(FAutoComplement->AddEntry(text));
    FAutoComplement->Reload();
    SaveAutoCompleteDictionary();
}

namespace {
bool g_dictionaryLoaded = false;
const QString kDictSection = u"Dict"_s;
const QString kDictValue = u"1"_s;
}   // namespace

void LoadAutoCompleteDictionary()
{
    if (g_dictionaryLoaded)
        return;
    // Set before reading, so the dictionary is loaded once per process however many editors are
    // made. A missing value also counts as loaded, which lets the first save go through.
    g_dictionaryLoaded = true;
    TApliParams* params = ApliParams();
    params->SetSectionStore(kDictSection, 0);
    const QVariant text = params->ReadSectionValue(kDictSection, kDictValue);
    if (text.isValid())
        SetAutoComplementCommaText(text.toString());
}

void SaveAutoCompleteDictionary()
{
    // Never loaded means nothing to keep: writing now would wipe the stored texts.
    if (!g_dictionaryLoaded)
        return;
    TApliParams* params = ApliParams();
    params->SetSectionStore(kDictSection, 0);
    // The whole dictionary is written as one comma text, the form in which
    // LoadAutoCompleteDictionary reads it back.
    params->WriteSectionValue(kDictSection, kDictValue, GetAutoComplementCommaText());
}
