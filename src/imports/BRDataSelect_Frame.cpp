/*
 * Turns a click on one of two buttons into a picked person and that person's lines in the shared
 * payer data. Each pick runs ChooseBRPerson on a choice kept outside the frame, and ShowBRChoice
 * then copies that choice into a label and into BRPayerData(). Because the choices outlive the
 * frame, a newly built one only has to show them again. Both persons share one list of lines, told
 * apart by prefix.
 */
#include "imports/BRDataSelect_Frame.h"
#include "foundation/UCommand.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "imports/PodatList_Form.h"

using namespace Qt::StringLiterals;

namespace {
// The prefix marks a person's lines for removal and also selects the label in ShowBRChoice, so the
// two values must differ.
const QString kTaxpayer = u"1_"_s;
const QString kSpouse = u"2_"_s;

QToolButton* clearButton(QWidget* Parent, const QString& Name, const QString& Hint)
{
    auto* b = new QToolButton(Parent);
    b->setObjectName(Name);
    b->setToolTip(Hint);
    b->setIcon(Parent->style()->standardIcon(QStyle::SP_DialogCloseButton));
    b->setAutoRaise(true);
    return b;
}
}   // namespace

TFrame_BRDataSelect::TFrame_BRDataSelect(QWidget* Owner) : QFrame(Owner)
{
    setObjectName(u"Frame_BRDataSelect"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    Panel1 = new QLabel(u" Dane z programu BIURO RACHUNKOWE QOR"_s, this);
    Panel1->setObjectName(u"Panel1"_s);
    // Without this the label would not paint the dark red Window colour set below.
    Panel1->setAutoFillBackground(true);
    QPalette title = Panel1->palette();
    title.setColor(QPalette::Window, QColor(0x80, 0x00, 0x00));
    title.setColor(QPalette::WindowText, Qt::white);
    Panel1->setPalette(title);
    QFont bold = Panel1->font();
    bold.setBold(true);
    Panel1->setFont(bold);
    Panel1->setMargin(2);
    layout->addWidget(Panel1);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(4, 0, 4, 4);
    grid->setColumnStretch(1, 1);
    b_dane1 = new QPushButton(u"podatnik >"_s, this);
    b_dane1->setObjectName(u"b_dane1"_s);
    b_dane1->setToolTip(u"Wybór danych podatnika (lub męża w osobnym rozliczeniu małżeństwa)"_s);
    // Push buttons in a dialog are auto-default; switched off so that Enter does not open the
    // chooser from here.
    b_dane1->setAutoDefault(false);
    l_p = new QLabel(u"-"_s, this);
    l_p->setObjectName(u"l_p"_s);
    l_p->setWordWrap(true);
    b_Clear1 = clearButton(this, u"b_Clear1"_s, u"Usuwa powiązanie z danymi podatnika (męża)"_s);
    b_dane2 = new QPushButton(u"małżonek >"_s, this);
    b_dane2->setObjectName(u"b_dane2"_s);
    b_dane2->setToolTip(u"Wybór danych małżonka (lub żony w osobnym rozliczeniu małżeństwa)"_s);
    b_dane2->setAutoDefault(false);
    l_m = new QLabel(this);
    l_m->setObjectName(u"l_m"_s);
    l_m->setWordWrap(true);
    b_Clear2 = clearButton(this, u"b_Clear2"_s, u"Usuwa powiązanie z danymi małżonka (żony)"_s);
    grid->addWidget(b_dane1, 0, 0, Qt::AlignTop);
    grid->addWidget(l_p, 0, 1);
    grid->addWidget(b_Clear1, 0, 2, Qt::AlignTop);
    grid->addWidget(b_dane2, 1, 0, Qt::AlignTop);
    grid->addWidget(l_m, 1, 1);
    grid->addWidget(b_Clear2, 1, 2, Qt::AlignTop);
    layout->addLayout(grid);
    layout->addStretch(1);

    connectCommand(b_dane1, &QPushButton::clicked, this, &TFrame_BRDataSelect::b_dane1Click);
    connectCommand(b_dane2, &QPushButton::clicked, this, &TFrame_BRDataSelect::b_dane2Click);
    connectCommand(b_Clear1, &QToolButton::clicked, this, &TFrame_BRDataSelect::b_Clear1Click);
    connectCommand(b_Clear2, &QToolButton::clicked, this, &TFrame_BRDataSelect::b_Clear2Click);

    // Choices made earlier in the run are shown again.
    ShowBRChoice(BRTaxpayerChoice(), kTaxpayer);
    ShowBRChoice(BRSpouseChoice(), kSpouse);
}

void TFrame_BRDataSelect::b_dane1Click()
{
    // With both flags false the chooser offers employees too and may ask for a variant. After a
    // cancel the label and payer lines stay as they were.
    if (ChooseBRPerson(BRTaxpayerChoice(), false, false, window()))
        ShowBRChoice(BRTaxpayerChoice(), kTaxpayer);
}

void TFrame_BRDataSelect::b_dane2Click()
{
    if (ChooseBRPerson(BRSpouseChoice(), false, false, window()))
        ShowBRChoice(BRSpouseChoice(), kSpouse);
}

void TFrame_BRDataSelect::b_Clear1Click()
{
    RemoveBRPayerLines(kTaxpayer);
    // Must come before ShowBRChoice, which would otherwise write the old lines back.
    BRTaxpayerChoice().Clear();
    ShowBRChoice(BRTaxpayerChoice(), kTaxpayer);
}

void TFrame_BRDataSelect::b_Clear2Click()
{
    RemoveBRPayerLines(kSpouse);
    BRSpouseChoice().Clear();
    ShowBRChoice(BRSpouseChoice(), kSpouse);
}

void TFrame_BRDataSelect::ShowBRChoice(const TResultWyborPodatLubPrac& Choice, const QString& Prefix)
{
    (Prefix == kTaxpayer ? l_p : l_m)->setText(Choice.Caption);
    RemoveBRPayerLines(Prefix);
    // Runs from the last line to the first: Data of "a", "b" under "1_" is appended as "1_b",
    // "1_a". Empty Data appends nothing.
    for (qsizetype i = Choice.Data.size() - 1; i >= 0; --i)
        BRPayerData().append(Prefix + Choice.Data.at(i));
    // Both buttons are set on each call, whichever person changed; one shows only while its choice
    // has a taxpayer folder.
    b_Clear1->setVisible(!BRTaxpayerChoice().TaxpayerDir.isEmpty());
    b_Clear2->setVisible(!BRSpouseChoice().TaxpayerDir.isEmpty());
}
