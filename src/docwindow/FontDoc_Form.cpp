/*
 * Builds a dialog whose controls hold a working copy of one document's settings. SetDocument fills
 * them, and the document changes only when BitBtn1Click runs from the accept button, so cancelling
 * drops the edits. SetDocument must therefore come before the dialog is accepted. The choice not
 * to strike out on the screen is shared by the whole program and goes to its parameters as well.
 */
#include "docwindow/FontDoc_Form.h"
#include "foundation/UCommand.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "formengine/UFormulData.h"
#include "formview/UFormulElements.h"
#include "foundation/UApliParams.h"

using namespace Qt::StringLiterals;

namespace {
constexpr TColor kBlue = 0xFF0000;   // blue in the stored colour order (BGR)
// These are the button ids in m_Color. They must keep the order of the captions in the
// constructor, where the loop index becomes the id.
enum { ColorDefault = 0, ColorBlack = 1, ColorBlue = 2 };
}

TForm_FontDoc::TForm_FontDoc(QWidget* Owner) : TQORForm(Owner)
{
    setObjectName(u"Form_FontDoc"_s);
    setWindowTitle(u"Właściwości dokumentu"_s);
    auto* rows = new QVBoxLayout(this);

    auto* font = new QGroupBox(u"Czcionka danych"_s, this);
    auto* fontRow = new QHBoxLayout(font);
    m_Fonts = new QFontComboBox(font);
    m_Fonts->setObjectName(u"e_FontsDoc"_s);
    m_Fonts->setFontFilters(QFontComboBox::ScalableFonts);
    m_Fonts->setToolTip(u"Spis dostępnych czcionek"_s);
    m_FontDefault = new QCheckBox(u"domyślna"_s, font);
    m_FontDefault->setObjectName(u"c_FontDefault"_s);
    m_Bold = new QToolButton(font);
    m_Bold->setObjectName(u"b_FontsBDoc"_s);
    m_Bold->setText(u"B"_s);
    m_Bold->setToolTip(u"Czcionka pogrubiona"_s);
    m_Bold->setCheckable(true);
    m_Italic = new QToolButton(font);
    m_Italic->setObjectName(u"b_FontsIDoc"_s);
    m_Italic->setText(u"I"_s);
    m_Italic->setToolTip(u"Czcionka pochyła"_s);
    m_Italic->setCheckable(true);
    fontRow->addWidget(m_Fonts, 1);
    fontRow->addWidget(m_FontDefault);
    fontRow->addWidget(m_Bold);
    fontRow->addWidget(m_Italic);
    rows->addWidget(font);

    auto* color = new QGroupBox(u"Kolor czcionki"_s, this);
    color->setObjectName(u"rg_color"_s);
    auto* colorRow = new QHBoxLayout(color);
    m_Color = new QButtonGroup(this);
    const QStringList colors{u"domyślny"_s, u"czarny"_s, u"niebieski"_s};
    for (int i = 0; i < colors.size(); ++i) {
        auto* b = new QRadioButton(colors[i], color);
        m_Color->addButton(b, i);
        colorRow->addWidget(b);
    }
    rows->addWidget(color);

    m_UpperCase = new QCheckBox(u"Wielkie litery"_s, this);
    m_UpperCase->setObjectName(u"c_UpperCase"_s);
    rows->addWidget(m_UpperCase);

    auto* strike = new QGroupBox(u"Przekreślanie pustych pól"_s, this);
    strike->setObjectName(u"g_StrikeOut"_s);
    auto* strikeRows = new QVBoxLayout(strike);
    m_StrikeOut = new QCheckBox(u"Przekreślone"_s, strike);
    m_StrikeOut->setObjectName(u"c_StrikeOutDoc"_s);
    // Both radio buttons have the same parent, so Qt keeps them exclusive without a button group.
    m_Line = new QRadioButton(u"&1."_s, strike);
    m_Line->setObjectName(u"c_Line"_s);
    m_Cross = new QRadioButton(u"&2."_s, strike);
    m_Cross->setObjectName(u"c_Cross"_s);
    m_Cross->setChecked(true);
    m_NoScreen = new QCheckBox(u"Nie przekreślaj na ekranie"_s, strike);
    m_NoScreen->setObjectName(u"c_StrikeOutNoScreen"_s);
    strikeRows->addWidget(m_StrikeOut);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(m_Line);
    kinds->addWidget(m_Cross);
    strikeRows->addLayout(kinds);
    strikeRows->addWidget(m_NoScreen);
    rows->addWidget(strike);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(u"Akceptuj"_s, this);
    ok->setObjectName(u"BitBtn1"_s);
    ok->setDefault(true);
    auto* cancel = new QPushButton(u"Anuluj"_s, this);
    cancel->setObjectName(u"BitBtn2"_s);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    rows->addLayout(buttons);
    // The document is written first: if that throws, accept is not reached and the dialog stays
    // open.
    connectCommand(ok, &QPushButton::clicked, this, [this] {
        BitBtn1Click();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Tied to clicked, which setChecked does not emit, so SetDocument can set the box without the
    // default font replacing the document's own.
    connectCommand(m_FontDefault, &QCheckBox::clicked, this, [this] { c_FontDefaultClick(); });
}

void TForm_FontDoc::SetDocument(TFormulData* Document)
{
    // The pointer is kept, not owned, so the document has to outlive its use here. With null the
    // controls stay as they are and BitBtn1Click writes nothing.
    m_Document = Document;
    if (!Document)
        return;
    m_FontDefault->setChecked(Document->FontDef());
    // MatchFixedString ignores case, so a stored "arial" finds "Arial".
    const int font = m_Fonts->findText(Document->FontName(), Qt::MatchFixedString);
    m_Fonts->setCurrentIndex(font);
    // The style is a set of bits, 1 for bold and 2 for italic, so 3 marks both buttons.
    m_Italic->setChecked(Document->FontStyle() & 2);
    m_Bold->setChecked(Document->FontStyle() & 1);
    m_UpperCase->setChecked(Document->UpperCase());
    m_StrikeOut->setChecked(Document->StrikeOut() == 4);
    m_NoScreen->setChecked(FormulStrikeoutNoScreen);
    if (Document->StrikeOutType() == 1)
        m_Cross->setChecked(true);
    else if (Document->StrikeOutType() == 3)
        m_Line->setChecked(true);
    // Must follow the setting of m_FontDefault, from which the enabled state is worked out.
    UpdateFontControls();
    // A colour none of the buttons stands for leaves all three unmarked.
    m_Color->setExclusive(false);
    // An exclusive group refuses to uncheck its checked button, so exclusivity is off during this
    // loop.
    for (QAbstractButton* b : m_Color->buttons())
        b->setChecked(false);
    m_Color->setExclusive(true);
    // The flag is asked before the value: a document without its own colour shows as default even
    // if its colour is black or blue.
    if (!Document->OwnFontColor())
        m_Color->button(ColorDefault)->setChecked(true);
    else if (Document->FontColor() == 0)
        m_Color->button(ColorBlack)->setChecked(true);
    else if (Document->FontColor() == kBlue)
        m_Color->button(ColorBlue)->setChecked(true);
}

// Font name, bold and italic can be edited only while the default box is unticked; the colour and
// the other settings do not depend on it.
void TForm_FontDoc::UpdateFontControls()
{
    const bool own = !m_FontDefault->isChecked();
    m_Fonts->setEnabled(own);
    m_Bold->setEnabled(own);
    m_Italic->setEnabled(own);
}

// Runs on ticking and on unticking alike: both put the program's default font and style into the
// controls, and unticking then leaves them open to change from there.
void TForm_FontDoc::c_FontDefaultClick()
{
    const TApliParams* params = ApliParams();
    m_Fonts->setCurrentIndex(
        m_Fonts->findText(params->GetParam(u"FontNameDoc"_s).toString(), Qt::MatchFixedString));
    const int style = params->GetParam(u"FontStyleDoc"_s).toInt();
    m_Italic->setChecked(style & 2);
    m_Bold->setChecked(style & 1);
    UpdateFontControls();
}

void TForm_FontDoc::BitBtn1Click()
{
    if (!m_Document)
        return;
    m_Document->SetFontName(m_Fonts->currentText());
    m_Document->SetFontDefault(m_FontDefault->isChecked());
    // With no button marked checkedId gives -1, which falls to the default branch and leaves the
    // document's colour and its flag untouched.
    switch (m_Color->checkedId()) {
    case ColorDefault:
        // The default colour's present value is copied into the document, and the cleared flag is
        // what makes SetDocument show it as default again.
        m_Document->SetFontColor(TColor(ApliParams()->GetParam(u"FontColorDoc"_s).toInt()));
        m_Document->SetOwnFontColor(false);
        break;
    case ColorBlack:
        m_Document->SetFontColor(0);
        m_Document->SetOwnFontColor(true);
        break;
    case ColorBlue:
        m_Document->SetFontColor(kBlue);
        m_Document->SetOwnFontColor(true);
        break;
    default:
        break;
    }
    // The reverse of the bit tests in SetDocument: italic alone gives 2, both buttons give 3.
    m_Document->SetFontStyle(std::uint8_t((m_Italic->isChecked() ? 2 : 0) + (m_Bold->isChecked() ? 1 : 0)));
    m_Document->SetUpperCase(m_UpperCase->isChecked());
    // SetDocument ticks the box for 4 alone, so any other value shows as unticked and is stored as
    // 3.
    m_Document->SetStrikeOut(m_StrikeOut->isChecked() ? 4 : 3);
    // The variable serves the running program and the parameter carries the same value, so the two
    // are set together.
    FormulStrikeoutNoScreen = m_NoScreen->isChecked();
    ApliParams()->SetParam(u"StrikeoutNoScreen"_s, FormulStrikeoutNoScreen);
    if (m_Cross->isChecked())
        m_Document->SetStrikeOutType(1);
    else if (m_Line->isChecked())
        m_Document->SetStrikeOutType(3);
}
