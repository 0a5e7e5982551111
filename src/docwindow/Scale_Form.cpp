/*
 * Asks for a zoom in percent in a small dialog placed under the control that called for it.
 * AskScale and AskNewScale both go through askUnder and differ in starting value and caption; the
 * caller's number changes only on OK.
 */
#include "docwindow/Scale_Form.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

TForm_Scale::TForm_Scale(QWidget* Owner) : TQORForm(Owner, Qt::Tool)
{
    setObjectName(u"Form_Scale"_s);
    setWindowTitle(u"Zmień skalę..."_s);
    auto* form = new QFormLayout(this);
    m_Scale = new QDoubleSpinBox(this);
    m_Scale->setObjectName(u"e_Scale"_s);
    m_Scale->setRange(10, 1000);
    m_Scale->setDecimals(1);
    m_Scale->setSingleStep(10);
    m_Scale->setSuffix(u" %"_s);
    m_Scale->setGroupSeparatorShown(false);
    form->addRow(u"Skala:"_s, m_Scale);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"Anuluj"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    // The whole value is selected on entry, so typing replaces it.
    QTimer::singleShot(0, m_Scale, [s = m_Scale] { s->selectAll(); });
}

double TForm_Scale::Value() const
{
    return m_Scale->value();
}

// The spin box keeps its value between 10 and 1000 with one decimal: 0 becomes 10, 1500 becomes
// 1000.
void TForm_Scale::SetValue(double Value)
{
    m_Scale->setValue(Value);
}

namespace {
bool askUnder(double& Scale, QWidget* Anchor, double Start, const QString& Caption)
{
    TForm_Scale dialog(Anchor ? Anchor->window() : nullptr);
    // An empty caption keeps the title set by the constructor.
    if (!Caption.isEmpty())
        dialog.setWindowTitle(Caption);
    dialog.SetValue(Start);
    // The point (0, height) of the anchor is its bottom-left corner, turned into screen
    // coordinates for a top-level window.
    if (Anchor && Anchor->parentWidget())
        dialog.move(Anchor->mapToGlobal(QPoint(0, Anchor->height())));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Scale = dialog.Value();
    return true;
}
}

bool AskScale(double& Scale, QComboBox* Combo)
{
    // Scale is both the starting value and the result.
    return askUnder(Scale, Combo, Scale, QString());
}

bool AskNewScale(double& Scale, QAbstractButton* Button)
{
    // The start of 0 is raised to the spin box's minimum, so the dialog opens at 10.
    return askUnder(Scale, Button, 0, u"Dodaj skalę"_s);
}
