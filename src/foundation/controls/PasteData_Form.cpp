/*
 * Shows lines of text and lets the user choose which of them to paste and, optionally, from which
 * field to start. The caller fills the field list and the data text, runs the dialog, and after
 * acceptance reads back the selected lines, the check box and the start field. A preselected field
 * has to be set after the field list, because filling the list clears the choice. The window does
 * no pasting itself.
 */
#include "foundation/controls/PasteData_Form.h"
#include "foundation/UCommand.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>

#include "foundation/controls/UQORForm.h"

using namespace Qt::StringLiterals;

namespace {
QStringList textLines(const QString& Text)
{
    // CR LF stands first in the pattern so that it counts as one break, not two. "a", CR LF, "b",
    // CR LF splits into "a", "b" and an empty piece that is dropped below; an empty text gives no
    // lines at all.
    QStringList lines = Text.split(QRegularExpression(u"\r\n|\r|\n"_s));
    // A final line break ends the last line; it does not start an empty one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
}

TForm_PasteData::TForm_PasteData(QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(u"Form_PasteData"_s);
    setWindowTitle(u"Wklej dane"_s);
    resize(505, 407);

    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(u"Lista danych do wklejenia - zaznacz zakres danych"_s, this);
    layout->addWidget(Label1);
    lb_Text = new QListWidget(this);
    lb_Text->setObjectName(u"lb_Text"_s);
    lb_Text->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(lb_Text, 1);

    auto* options = new QHBoxLayout;
    cb_WithoutNumbers = new QCheckBox(u"Wklej &bez numerów pól."_s, this);
    cb_WithoutNumbers->setObjectName(u"cb_WithoutNumbers"_s);
    l_Field = new QLabel(u"Od pozycji:"_s, this);
    lb_Field = new QComboBox(this);
    lb_Field->setObjectName(u"lb_Field"_s);
    l_Field->setBuddy(lb_Field);
    // The box starts unchecked and toggled comes only on a change, so the matching disabled state
    // is set by hand here.
    l_Field->setEnabled(false);
    lb_Field->setEnabled(false);
    options->addWidget(cb_WithoutNumbers);
    options->addStretch();
    options->addWidget(l_Field);
    options->addWidget(lb_Field);
    layout->addLayout(options);

    auto* buttons = new QHBoxLayout;
    b_All = new QPushButton(u"&Wszystko"_s, this);
    b_All->setObjectName(u"b_All"_s);
    // Push buttons in a dialog are auto-default, so one with the focus would take the default
    // role, and with it Enter, from b_OK.
    b_All->setAutoDefault(false);
    b_OK = new QPushButton(u"Wklej"_s, this);
    b_OK->setObjectName(u"b_OK"_s);
    b_OK->setDefault(true);
    b_Cancel = new QPushButton(u"Anuluj"_s, this);
    b_Cancel->setObjectName(u"b_Cancel"_s);
    b_Cancel->setAutoDefault(false);
    buttons->addWidget(b_All);
    buttons->addStretch();
    buttons->addWidget(b_OK);
    buttons->addWidget(b_Cancel);
    layout->addLayout(buttons);

    // Relies on the resize above. On an available area of 1920 x 1040 the centres are (959, 519)
    // and (252, 203), which puts the window at (707, 316).
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());

    connectCommand(cb_WithoutNumbers, &QCheckBox::toggled, this, [this](bool on) {
        l_Field->setEnabled(on);
        lb_Field->setEnabled(on);
    });
    connect(b_All, &QPushButton::clicked, lb_Text, &QListWidget::selectAll);
    connectCommand(b_OK, &QPushButton::clicked, this, &TForm_PasteData::OKClick);
    connect(b_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TForm_PasteData::~TForm_PasteData() = default;

void TForm_PasteData::SetFieldList(const QString& Text)
{
    lb_Field->clear();
    lb_Field->addItems(textLines(Text));
    // Adding items to an empty combo box selects the first one; -1 takes that back, so
    // GetStartField does not report a field nobody chose.
    lb_Field->setCurrentIndex(-1);
}

// A text that is not in the list gives -1, which clears the choice.
void TForm_PasteData::SelectField(const QString& Text) { lb_Field->setCurrentIndex(lb_Field->findText(Text, Qt::MatchExactly)); }

void TForm_PasteData::SetDataText(const QString& Text)
{
    lb_Text->clear();
    lb_Text->addItems(textLines(Text));
}

void TForm_PasteData::GetSelectedText(QString& Text) const
{
    Text.clear();
    // Walking the rows keeps the lines in list order, whatever order they were selected in. Each
    // line taken ends with CR LF, the last one included.
    for (int i = 0; i < lb_Text->count(); ++i)
        if (lb_Text->item(i)->isSelected())
            Text += lb_Text->item(i)->text() + u"\r\n"_s;
}

bool TForm_PasteData::GetPasteWithoutNumbers() const { return cb_WithoutNumbers->isChecked(); }

void TForm_PasteData::GetStartField(QString& Text) const
{
    // The choice is returned even while the combo box is disabled, so callers need
    // GetPasteWithoutNumbers to know whether it applies.
    Text = lb_Field->currentIndex() >= 0 ? lb_Field->currentText() : QString();
}

void TForm_PasteData::OKClick()
{
    if (lb_Text->selectedItems().isEmpty()) {
        AppMessageBox(u"Nie zaznaczono tekstu do wklejenia"_s, u"Wklej dane ..."_s, Questions::Button::Ok,
                      Questions::Kind::Error);
        return;
    }
    accept();
}
