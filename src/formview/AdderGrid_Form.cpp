/*
 * Shows a small table of descriptions and amounts whose total belongs to one form field, and
 * stores the rows back in that field as one comma text. Typed text goes from the cell editor
 * through AmountTextChanged into m_values, from which the sum and the painted amounts are taken,
 * while storing uses the cell texts themselves. Rows count from 1 in the form and from 0 in the
 * grid, so calls between them shift by one. An open editor holds text the cells do not have yet,
 * so storing, clearing, printing and closing call EndEdit first. m_done marks a window whose
 * outcome is settled, so that closing it asks nothing more.
 */
#include "formview/AdderGrid_Form.h"
#include "foundation/UCommand.h"

#include <algorithm>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "formengine/UFormulField.h"
#include "formview/UFormulEditManager.h"
#include "formview/UFormulEditor.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/UArithEval.h"
#include "foundation/UQORHTMLGenerator.h"
#include "foundation/controls/ClickAtOnce.h"
#include "foundation/controls/UPlacement.h"
#include "platform/QORError.h"
#include "platform/Questions.h"

using namespace Qt::StringLiterals;

TAdderPrintProc& AdderPrintProc()
{
    // Empty until the program assigns a printing procedure through the returned reference;
    // b_PrintClick tests it before calling.
    static TAdderPrintProc proc;
    return proc;
}

namespace {

const QString kBadAmount = u"Kwota: %1 jest nieprawidłowa. Należy poprawić lub usunąć !"_s;
const QString kTooManyEntries =
    u"Lista kwot tego pola ma %1 pozycji, a sumator mieści %2. Lista jest pokazana tylko do odczytu, "
    "aby żadna pozycja nie została utracona."_s;
constexpr int kGrey = 15790320;

// The amount column: the value as a formatted number while the cell is not the current one,
// the text as typed in the current cell; every keystroke updates the row's value.
// A cell's editor is always open, so the Esc that closes the window reaches it
// first: the delegate hands it to the grid instead of only ending the cell's edit.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(TAdderGrid* Grid) : QStyledItemDelegate(Grid), m_grid(Grid) {}

    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        // The editor is remembered so that the grid can end an edit itself through CellEditor. The
        // view deletes editors on its own, which the QPointer notices; it is mutable because this
        // method is const.
        m_editor = QStyledItemDelegate::createEditor(Parent, Option, Index);
        return m_editor;
    }
    QWidget* Editor() const { return m_editor; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape) {
            // The base class would close the editor and drop its text. Here the editor stays open
            // while the grid closes the window, so closeEvent can still commit what was typed and
            // ask about it.
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(m_grid, &esc);
            return true;
        }
        // Enter ends the cell's edit at once: keys typed straight after it start a cell afresh
        // instead of going on in an editor that is only about to close.
        if (const int key = Event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(Event)->key() : 0;
            key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (auto* editor = qobject_cast<QWidget*>(Watched); editor && editor == m_editor) {
                // The commit has to come before the close, which takes the editor away with its
                // text. EnterDone comes last, so the move to the next row starts from a cell
                // already stored. Returning true keeps the base class from handling the same Enter
                // again.
                Q_EMIT commitData(editor);
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
                m_grid->EnterDone();
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(Watched, Event);
    }

    TAdderGrid* m_grid;

private:
    mutable QPointer<QWidget> m_editor;
};

class AmountDelegate : public CellDelegate {
public:
    AmountDelegate(TForm_AdderGrid* Form, TAdderGrid* Grid) : CellDelegate(Grid), m_form(Form) {}

    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        QWidget* editor = CellDelegate::createEditor(Parent, Option, Index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            const int row = Index.row() + 1;
            // textEdited comes from typing, not from the view filling the editor, so opening a
            // cell does not recalculate. The row is fixed when the editor is made, counted from 1
            // as AmountTextChanged expects.
            connectCommand(line, &QLineEdit::textEdited, m_form,
                             [form = m_form, row](const QString& text) { form->AmountTextChanged(row, text); });
        }
        return editor;
    }

    void paint(QPainter* P, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        QStyledItemDelegate::paint(P, Option, Index);
        // The current cell keeps the base painting, which shows the text as typed: "12+3" stays
        // "12+3" there and is drawn as its formatted value once another cell is current.
        if (Index == m_grid->currentIndex())
            return;
        const int row = Index.row() + 1;
        const std::optional<Currency> value = m_form->RowValue(row);
        const Currency v = value.value_or(Currency());
        P->save();
        P->fillRect(Option.rect, Option.palette.base());
        // An untouched cell stays blank, while a typed "0" is drawn as a formatted zero. A text
        // that cannot be read has the value zero and is drawn as zero too.
        if (!(v.isZero() && m_form->AmountText(row).isEmpty())) {
            P->setPen(v < Currency() ? QColor(255, 0, 0) : Option.palette.text().color());
            P->drawText(Option.rect.adjusted(0, 2, -2, 0), Qt::AlignRight | Qt::AlignVCenter, m_form->FormatValue(v));
        }
        P->restore();
    }

private:
    TForm_AdderGrid* m_form;
};

QTableWidgetItem* ensureItem(QTableWidget* grid, int row, int column)
{
    // A cell never filled has no item, and item() then returns null. The table takes ownership of
    // the item made here.
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    return item;
}
}

// ---- grid

TAdderGrid::TAdderGrid(int Rows, int Columns, TForm_AdderGrid* Form)
    : QTableWidget(Rows, Columns, Form), m_form(Form)
{
    setObjectName(u"tabela"_s);
}

QWidget* TAdderGrid::CellEditor() const
{
    if (const auto* amount = dynamic_cast<AmountDelegate*>(itemDelegateForColumn(2)))
        if (QWidget* e = amount->Editor())
            return e;
    if (const auto* text = dynamic_cast<CellDelegate*>(itemDelegateForColumn(1)))
        return text->Editor();
    return nullptr;
}

void TAdderGrid::EndEdit()
{
    // The state is asked first because a closed editor is deleted only later: until then the
    // delegate may still point at it, and its text would be committed a second time.
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget* editor = CellEditor()) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TAdderGrid::MoveTo(int Row, int Column, QItemSelectionModel::SelectionFlags Selection)
{
    // The cell's editor opens with the first key typed, not on the way in.
    const EditTriggers triggers = editTriggers();
    // CurrentChanged is one of AllEditTriggers and would open the editor as soon as the cell
    // becomes current. The former triggers are put back afterwards, so a read-only grid stays
    // without any.
    setEditTriggers(triggers & ~CurrentChanged);
    selectionModel()->setCurrentIndex(model()->index(Row, Column), Selection);
    setEditTriggers(triggers);
}

void TAdderGrid::EnterDone()
{
    // Amounts are typed down the column, one Enter after another.
    const QModelIndex current = currentIndex();
    // In the last row, or in the description column, Enter leaves the current cell where it is.
    if (current.column() == 2 && current.row() + 1 < rowCount())
        MoveTo(current.row() + 1, 2, QItemSelectionModel::ClearAndSelect);
}

void TAdderGrid::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_Escape) {
        m_form->close();
        Event->accept();
        return;
    }
    // Keys that carry text, and Delete, are swallowed when the manager is read-only. Tab carries
    // text as well and is let through by name; arrow keys carry none, so moving about still works.
    // Enter is swallowed here, before the branch below sees it.
    if (m_form->ManagerReadOnly() && Event->key() != Qt::Key_Tab && Event->key() != Qt::Key_Backtab
        && (Event->key() == Qt::Key_Delete || !Event->text().isEmpty())) {
        Event->accept();
        return;
    }
    if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) && state() != EditingState
        && currentIndex().column() == 2) {
        EnterDone();
        Event->accept();
        return;
    }
    QTableWidget::keyPressEvent(Event);
}

void TAdderGrid::focusInEvent(QFocusEvent* Event)
{
    // The row numbers take no focus, so the view would find no cell of its own to start in:
    // the keyboard starts in the first free amount, where a number typed at once belongs, so
    // that the rows already listed are added to, never typed over. A click makes its own cell
    // the current.
    if (!currentIndex().isValid() && Event->reason() != Qt::MouseFocusReason)
        MoveTo(m_form->FirstFreeRow() - 1, 2, QItemSelectionModel::NoUpdate);
    QTableWidget::focusInEvent(Event);
}

// ---- window

TForm_AdderGrid::TForm_AdderGrid(QWidget* Owner) : TQORForm(Owner, Qt::Tool)
{
    setObjectName(u"Form_AdderGrid"_s);
    setWindowTitle(u"Sumator kwot dla pola"_s);
    m_baseCaption = windowTitle();
    setMinimumSize(430, 180);
    setSizeGripEnabled(true);

    m_grid = new TAdderGrid(kEntryRows, 3, this);
    m_grid->setHorizontalHeaderLabels({u"Lp."_s, u"Opis"_s, u"Kwota"_s});
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->setColumnWidth(0, 34);
    m_grid->setColumnWidth(1, 204);
    m_grid->setColumnWidth(2, 100);
    m_grid->setTabKeyNavigation(true);
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_grid->setItemDelegateForColumn(1, new CellDelegate(m_grid));
    m_grid->setItemDelegateForColumn(2, new AmountDelegate(this, m_grid));
    for (int r = 0; r < kEntryRows; ++r) {
        auto* number = new QTableWidgetItem(QString::number(r + 1));
        // The row's number takes no focus: Tab from an amount goes on to the next row's
        // description. It still reads as plain text.
        number->setFlags(Qt::NoItemFlags);
        number->setBackground(palette().button());
        number->setForeground(palette().buttonText());
        m_grid->setItem(r, 0, number);
    }
    // Keeps m_values in step with texts that reach a cell by a commit or by SetRow. LoadRows and
    // ClearBtnClick block the grid's signals and must therefore set the values and the sum
    // themselves.
    connectCommand(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == 2)
            AmountTextChanged(item->row() + 1, item->text());
    });
    connectCommand(m_grid, &QTableWidget::currentCellChanged, this, &TForm_AdderGrid::CurrentCellChanged);
    // The window opens with the keyboard in the table.
    m_grid->setFocus();

    auto* sumCaption = new QLabel(u"Suma:"_s, this);
    m_sumLabel = new QLabel(u"0"_s, this);
    m_sumLabel->setObjectName(u"l_Suma"_s);
    QFont bold = m_sumLabel->font();
    bold.setBold(true);
    m_sumLabel->setFont(bold);
    m_sumLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_ok = new QPushButton(u"&Zapamiętaj"_s, this);
    m_cancel = new QPushButton(u"&Anuluj"_s, this);
    m_clear = new QPushButton(u"&Wyczyść"_s, this);
    m_print = new QPushButton(u"&Drukuj"_s, this);
    m_ok->setDefault(false);
    m_ok->setAutoDefault(false);
    connectCommand(m_ok, &QPushButton::clicked, this, &TForm_AdderGrid::OKBtnClick);
    connectCommand(m_cancel, &QPushButton::clicked, this, &TForm_AdderGrid::CancelBtnClick);
    connectCommand(m_clear, &QPushButton::clicked, this, &TForm_AdderGrid::ClearBtnClick);
    connectCommand(m_print, &QPushButton::clicked, this, &TForm_AdderGrid::b_PrintClick);
    auto* atOnce = new TClickAtOnce(this);
    for (QPushButton* button : {m_ok, m_cancel, m_clear, m_print})
        button->installEventFilter(atOnce);

    auto* sumRow = new QHBoxLayout;
    sumRow->addWidget(sumCaption);
    sumRow->addStretch();
    sumRow->addWidget(m_sumLabel);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_clear);
    buttons->addStretch();
    buttons->addWidget(m_print);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(sumRow);
    layout->addLayout(buttons);

    m_placement = new TFormPlacement(this);
    m_placement->SetUseRegistry(true);
    m_placement->SetIniFileName(ApliParams()->GetKeyPath());
    m_placement->SetIniSection(u"AdderGrid\\"_s);
    m_placement->Loaded();
}

TForm_AdderGrid::~TForm_AdderGrid() = default;

void TForm_AdderGrid::SetEditor(TFormulEditor* Editor)
{
    m_editor = Editor;
}

bool TForm_AdderGrid::ManagerReadOnly() const
{
    // Without an editor or a manager the document counts as writable.
    TFormulEditManager* manager = m_editor ? m_editor->Manager() : nullptr;
    return manager && manager->GetReadOnly();
}

void TForm_AdderGrid::SetField(TFormulField* Field)
{
    m_field = Field;
    setWindowTitle(Field ? m_baseCaption + u' ' + Field->GetNumberText() : m_baseCaption);
    // Meant for a window whose rows are still empty: LoadRows clears no rows, so those the new
    // list does not reach would keep their former content.
    LoadRows(Field ? Field->AdderData() : QString());
}

void TForm_AdderGrid::SetReadOnly(bool Value)
{
    // The manager's state wins over a false passed in, provided SetEditor was called before.
    // LoadRows locks a list that is too long through this method, so a later call with false would
    // lift that lock; call it before SetField, not after.
    m_readOnly = Value || ManagerReadOnly();
    m_clear->setEnabled(!m_readOnly);
    m_grid->setEditTriggers(m_readOnly ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
}

Currency TForm_AdderGrid::ParseAmount(const QString& Text, bool& Error)
{
    Error = false;
    QString text = Text;
    // Blanks that group digits go and a comma becomes a point: "1 234,50" is evaluated as
    // "1234.50". Text of blanks alone counts as zero without an error; a text the evaluator
    // rejects also gives zero, but with Error set.
    text.remove(u' ');
    text.replace(u',', u'.');
    if (text.isEmpty())
        return {};
    try {
        return EvaluateArithmeticCurrency(text, u'.');
    } catch (const EQORError&) {
        Error = true;
        return {};
    }
}

bool TForm_AdderGrid::CheckAmount(const QString& Text)
{
    if (Text.isEmpty())
        return true;
    bool error = false;
    ParseAmount(Text, error);
    if (error)
        Questions::message(kBadAmount.arg(Text), u"UWAGA !"_s, Questions::Kind::Error);
    return !error;
}

int TForm_AdderGrid::Decimals() const
{
    // 10 marks a field without a fixed number of decimals: money is shown with two.
    const int d = m_field ? m_field->Decimals() : 2;
    return d <= 4 ? d : 2;
}

QString TForm_AdderGrid::FormatValue(Currency Value) const
{
    return Value.format(Decimals(), true);
}

void TForm_AdderGrid::UpdateSum()
{
    // Added up aside, so that m_sum and the label keep the last total when an addition throws.
    // Element 0 of m_values is not used, as rows count from 1.
    Currency sum;
    try {
        for (int r = 1; r <= kEntryRows; ++r)
            if (m_values[size_t(r)])
                sum += *m_values[size_t(r)];
    } catch (const EQORError& e) {
        // A total beyond the range of money is not shown as a wrong number.
        Questions::message(e.text(), u"UWAGA !"_s, Questions::Kind::Error);
        return;
    }
    m_sum = sum;
    m_sumLabel->setText(FormatValue(m_sum));
}

void TForm_AdderGrid::AmountTextChanged(int Row, const QString& Text)
{
    if (Row < 1 || Row > kEntryRows)
        return;
    bool error = false;
    // The error is not reported here, since this runs at each keystroke and a half-typed amount
    // may not be readable yet. Such a row counts as zero in the sum; the message comes from
    // CheckAmount when the cell is left or the list is stored.
    m_values[size_t(Row)] = ParseAmount(Text, error);
    UpdateSum();
    m_grid->viewport()->update();
}

std::optional<Currency> TForm_AdderGrid::RowValue(int Row) const
{
    // A row whose amount was never read, or was cleared, has no value at all, which differs from a
    // zero; callers that only draw or print take it as zero.
    return Row >= 1 && Row <= kEntryRows ? m_values[size_t(Row)] : std::nullopt;
}

void TForm_AdderGrid::SetRow(int Row, const QString& Description, const QString& Amount)
{
    if (Row < 1 || Row > kEntryRows)
        return;
    ensureItem(m_grid, Row - 1, 1)->setText(Description);
    ensureItem(m_grid, Row - 1, 2)->setText(Amount);   // the value follows through itemChanged
}

QString TForm_AdderGrid::Description(int Row) const
{
    const QTableWidgetItem* item = m_grid->item(Row - 1, 1);
    return item ? item->text() : QString();
}

QString TForm_AdderGrid::AmountText(int Row) const
{
    const QTableWidgetItem* item = m_grid->item(Row - 1, 2);
    return item ? item->text() : QString();
}

int TForm_AdderGrid::FirstFreeRow() const
{
    // The row after the last one used, not the first gap: with rows 1 and 3 filled the result is
    // 4. When the last row is used, that row itself is returned.
    int last = 0;
    for (int r = 1; r <= kEntryRows; ++r)
        if (!(Description(r) + AmountText(r)).isEmpty())
            last = r;
    return std::min(last + 1, int(kEntryRows));
}

bool TForm_AdderGrid::HoldsAmount(const QString& Text)
{
    // Looks at the text, not the value: a typed "0" is an amount, blanks are not.
    return !Text.trimmed().isEmpty();
}

bool TForm_AdderGrid::GivesValue() const
{
    // A list that came with an amount may be stored even when all its amounts have been removed;
    // otherwise clearing it could never reach the field.
    if (m_loadedAmount)
        return true;
    for (int r = 1; r <= kEntryRows; ++r)
        if (HoldsAmount(AmountText(r)))
            return true;
    return false;
}

void TForm_AdderGrid::LoadRows(const QString& Text)
{
    m_loadedText.clear();
    m_loadedAmount = false;
    if (Text.isEmpty())
        return;
    TStringList entries;
    entries.SetCommaText(Text);
    // Taken back from the list instead of kept as given, so that a difference in quoting alone is
    // not seen as a change when it is compared with GetRowsText.
    m_loadedText = entries.CommaText();
    const int count = entries.Count();
    // With itemChanged silent, the sum is formed once after the loop instead of at each row, where
    // an overflow could bring up its message again and again.
    const QSignalBlocker block(m_grid);
    for (int k = 1; k <= count && k <= kEntryRows; ++k) {
        const QString entry = entries[k - 1];
        // An empty entry still uses up its row, so the entries after it keep their places.
        if (entry.isEmpty())
            continue;
        // The first equals sign parts the entry, and the amount stands before it, so a description
        // may hold more of them: "12+3=paper=A4" gives the amount "12+3" and the description
        // "paper=A4".
        const int eq = entry.indexOf(u'=');
        const QString amount = eq < 0 ? entry : entry.left(eq);
        ensureItem(m_grid, k - 1, 1)->setText(eq < 0 ? QString() : entry.mid(eq + 1));
        ensureItem(m_grid, k - 1, 2)->setText(amount);
        m_loadedAmount = m_loadedAmount || HoldsAmount(amount);
        bool error = false;
        m_values[size_t(k)] = ParseAmount(amount, error);
    }
    UpdateSum();
    if (count > kEntryRows) {
        // Entries beyond the rows would be lost on storing: the list is only shown.
        SetReadOnly(true);
        Questions::message(kTooManyEntries.arg(count).arg(kEntryRows), u"UWAGA !"_s, Questions::Kind::Warning);
    }
}

QString TForm_AdderGrid::GetRowsText() const
{
    TStringList entries;
    for (int r = 1; r <= kEntryRows; ++r) {
        const QString description = Description(r);
        const QString amount = AmountText(r);
        // Empty rows are left out, so gaps close: rows 1 and 3 are stored as two entries and come
        // back as rows 1 and 2.
        if (!(description + amount).isEmpty())
            entries.Add(amount + u'=' + description);
    }
    return entries.CommaText();
}

void TForm_AdderGrid::CurrentCellChanged(int, int, int PreviousRow, int PreviousColumn)
{
    if (m_reverting || PreviousColumn != 2 || PreviousRow < 0)
        return;
    const QString text = AmountText(PreviousRow + 1);
    if (text.isEmpty() || CheckAmount(text))
        return;
    // setCurrentCell raises the same signal again. Without the flag the cell just entered would be
    // checked as the one being left, which could bring a second message and another jump.
    m_reverting = true;
    m_grid->setCurrentCell(PreviousRow, PreviousColumn);
    m_reverting = false;
}

void TForm_AdderGrid::OKBtnClick()
{
    // Puts the text still in the editor into its cell, so that the check and GetRowsText see it.
    m_grid->EndEdit();
    // The current cell has not been left yet, so CurrentCellChanged has not checked it. On a bad
    // amount m_done stays false, which tells closeEvent that the window must stay open.
    if (m_grid->currentColumn() == 2 && !CheckAmount(AmountText(m_grid->currentRow() + 1))) {
        m_grid->setFocus();
        return;
    }
    const QString text = GetRowsText();
    if (text == m_loadedText || m_readOnly || !GivesValue()) {
        // Nothing of a read-only document is stored; a changed list there cannot be typed.
        // Descriptions alone have no total to give the field.
        m_done = true;
        done(QDialog::Rejected);
        return;
    }
    if (m_field)
        m_field->SetAdderData(text);
    // Set before done, so that a close event that follows does not ask about the changes.
    m_done = true;
    done(QDialog::Accepted);
}

void TForm_AdderGrid::CancelBtnClick()
{
    m_done = true;
    done(QDialog::Rejected);
}

void TForm_AdderGrid::reject()
{
    // QDialog ends its own closing here as well, so that way stores nothing and asks nothing, as
    // the cancel button does.
    CancelBtnClick();
}

void TForm_AdderGrid::ClearBtnClick()
{
    if (m_readOnly)
        return;
    // An editor left open would write its old text back into the cleared cell later.
    m_grid->EndEdit();
    const QSignalBlocker block(m_grid);
    for (int r = 1; r <= kEntryRows; ++r) {
        // Reset by hand because the blocked signals no longer bring the change to
        // AmountTextChanged. m_loadedAmount is left as it is, so a list that came with amounts can
        // be stored empty.
        m_values[size_t(r)].reset();
        if (QTableWidgetItem* item = m_grid->item(r - 1, 1))
            item->setText(QString());
        if (QTableWidgetItem* item = m_grid->item(r - 1, 2))
            item->setText(QString());
    }
    UpdateSum();
    m_grid->viewport()->update();
}

void TForm_AdderGrid::closeEvent(QCloseEvent* Event)
{
    // What is being typed in a cell counts as typed.
    if (!m_done)
        m_grid->EndEdit();
    // Closes without a question when there is nothing to store: the outcome is settled, the rows
    // read as they were loaded, or there are descriptions but no amounts.
    if (m_done || GetRowsText() == m_loadedText || !GivesValue()) {
        m_done = true;
        TQORForm::closeEvent(Event);
        return;
    }
    switch (Questions::ask(u"Czy zapamiętać wprowadzone zmiany ?"_s, u"UWAGA !"_s,
                           Questions::Button::Yes | Questions::Button::No | Questions::Button::Cancel,
                           Questions::Button::Yes, Questions::Kind::Question)) {
    case Questions::Button::Yes:
        OKBtnClick();
        // OKBtnClick refuses a bad amount in the current cell; the window then stays open for it
        // to be corrected.
        if (!m_done)
            Event->ignore();
        break;
    case Questions::Button::No:
        m_done = true;
        TQORForm::closeEvent(Event);
        break;
    default:
        Event->ignore();
        break;
    }
}

void TForm_AdderGrid::showEvent(QShowEvent* Event)
{
    TQORForm::showEvent(Event);
    // Row height follows the font in use when the window is shown: a font 16 pixels high gives 16
    // + 8 + 2 = 26.
    const int h = QFontMetrics(m_grid->font()).height();
    if (h > 0)
        m_grid->verticalHeader()->setDefaultSectionSize(h + h / 2 + 2);
    LayoutSum();
}

void TForm_AdderGrid::resizeEvent(QResizeEvent* Event)
{
    TQORForm::resizeEvent(Event);
    LayoutSum();
}

void TForm_AdderGrid::LayoutSum()
{
    // The description column takes what the other two leave: a viewport of 430 with columns of 34
    // and 100 gives 430 - 34 - 100 - 2 = 294. When nothing is left, the former width stays.
    const int width = m_grid->viewport()->width() - m_grid->columnWidth(0) - m_grid->columnWidth(2) - 2;
    if (width > 0)
        m_grid->setColumnWidth(1, width);
}

QString TForm_AdderGrid::DocumentName() const
{
    QString name = m_documentCaption;
    // Cuts after whichever separator comes last; with none the position is -1 and the whole name
    // is kept. Only the last extension goes, so "a.b.txt" becomes "a.b". A name with nothing
    // before its dot ends up empty, and the full caption is used instead.
    const qsizetype cut = std::max({name.lastIndexOf(u'\\'), name.lastIndexOf(u':'), name.lastIndexOf(u'/')});
    name = name.mid(cut + 1);
    if (const qsizetype dot = name.lastIndexOf(u'.'); dot >= 0)
        name.truncate(dot);
    return name.isEmpty() || name == u" "_s ? m_documentCaption : name;
}

QString TForm_AdderGrid::BuildPrintHTML() const
{
    TQORHTMLGenerator generator;
    auto html = generator.AddRoot(std::make_shared<THTMLhtml>());
    auto head = html->AddTag(std::make_shared<THTMLHead>());
    auto body = html->AddTag(std::make_shared<THTMLBody>(HTMLAttrs(THTMLBgColor(16777215))));
    head->AddTag(std::make_shared<THTMLMeta>(
        HTMLAttrs(THTMLEquiv(u"Content-Type"_s), THTMLContent(u"text/html"_s, u"charset=windows-1250"_s))));
    head->AddTag(std::make_shared<THTMLText>(u"<link rel=\"stylesheet\" href=\"QOR.CSS\" type=\"text/css\">"_s));
    head->AddTag(std::make_shared<THTMLTitle>(u"Wydruk sumatora"_s));

    auto big = body->AddTag(std::make_shared<THTMLBig>());
    auto paragraph = big->AddTag(std::make_shared<THTMLParagraph>(TQORHTMLAttributes{}, u"p"_s));
    // Texts typed by the user and file names are text, never markup.
    const QString number = m_field ? m_field->GetNumberText() : QString();
    paragraph->AddTag(std::make_shared<THTMLText>(
        u"\"%1\"<br>poz. %2"_s.arg(DocumentName().toHtmlEscaped(), number.toHtmlEscaped())));

    auto table = big->AddTag(
        std::make_shared<THTMLTable>(HTMLAttrs(THTMLBorder(1), THTMLCellSpacing(0), THTMLCellPadding(5))));
    const auto cell = [](const std::shared_ptr<THTMLTableRow>& row, TQORHTMLAttributes attrs, const QString& text) {
        row->AddTag(std::make_shared<THTMLTableCell>(std::move(attrs)))->AddTag(std::make_shared<THTMLText>(text));
    };
    auto heading = table->AddTag(std::make_shared<THTMLTableRow>());
    for (const QString& title : {u"Lp."_s, u"Opis"_s, u"Kwota"_s})
        cell(heading, HTMLAttrs(THTMLBgColor(kGrey)), title);
    for (int r = 1; r <= kEntryRows; ++r) {
        const QString description = Description(r);
        if ((description + AmountText(r)).isEmpty())
            continue;
        auto row = table->AddTag(std::make_shared<THTMLTableRow>());
        // The printed number is that of the row in the window, so skipped rows show as gaps in the
        // numbering.
        cell(row, HTMLAttrs(THTMLBgColor(kGrey)), QString::number(r));
        cell(row, {}, description.toHtmlEscaped());
        // Prints the evaluated amount, not the text: a row typed as "12+3" appears as 15 in the
        // field's format.
        cell(row, HTMLAttrs(THTMLAlign(u"right"_s)), FormatValue(m_values[size_t(r)].value_or(Currency())));
    }
    auto last = table->AddTag(std::make_shared<THTMLTableRow>());
    // The total is the text of the label, so the page shows the same sum as the window;
    // b_PrintClick brings it up to date before building the page.
    cell(last, HTMLAttrs(THTMLBgColor(kGrey), THTMLColSpan(3), THTMLAlign(u"right"_s)),
         u"Suma: %1"_s.arg(m_sumLabel->text()));
    return generator.GetHTML();
}

void TForm_AdderGrid::b_PrintClick()
{
    // Row and column are noted before the edit is ended, so the check below concerns the cell that
    // was being typed in.
    const int row = m_grid->currentRow() + 1;
    const bool inAmount = m_grid->currentColumn() == 2;
    m_grid->EndEdit();
    if (inAmount && !AmountText(row).isEmpty() && !CheckAmount(AmountText(row)))
        return;
    // Reads the committed text once more, so that this row's value and the sum agree with it on
    // the page.
    if (inAmount)
        AmountTextChanged(row, AmountText(row));
    const QString page = BuildPrintHTML();
    if (AdderPrintProc())
        AdderPrintProc()(this, page);
}
