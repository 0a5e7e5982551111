/*
 * Edits the hint switch and two fonts, one for the document and print windows and one for the
 * other windows. The fonts live in m_Font and m_Font2; the controls just display them, and
 * showFonts refreshes the display. A font change takes effect at once: the handler updates the
 * member, and fontsChanged stores the settings and then has the font manager reload. The hint
 * switch waits for OnUse, which stores everything on the page.
 */
#include "options/UniversalParams_Frame.h"
#include "foundation/UCommand.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/UApliParams.h"
#include "docwindow/UFormFontManager.h"
#include "options/UParamsPages.h"

using namespace Qt::StringLiterals;

namespace {
QToolButton* toolButton(QWidget* Parent, const QString& Name, const QString& Text, bool Checkable)
{
    auto* b = new QToolButton(Parent);
    b->setObjectName(Name);
    b->setText(Text);
    b->setCheckable(Checkable);
    return b;
}

// Packs the style into the number kept in the settings: 1 for bold, 2 for italic, 3 for both.
int styleOf(const QFont& Font) { return (Font.bold() ? 1 : 0) | (Font.italic() ? 2 : 0); }

// One font row: the name with its "..." button, the size, "B" and "I".
QGroupBox* fontGroup(QWidget* Parent, const QString& Caption, QLineEdit*& Edit, QToolButton*& More, QLabel*& Size,
                     QToolButton*& Bold, QToolButton*& Italic, const QString& Suffix)
{
    auto* group = new QGroupBox(Caption, Parent);
    auto* grid = new QGridLayout(group);
    // The controls go back to the caller through the reference parameters, which are the frame's
    // own fields; the group box owns the widgets.
    Edit = new QLineEdit(group);
    // Suffix keeps the object names of the two rows apart: empty gives c_Fonts and c_FontsButton,
    // "2" gives c_Fonts2 and c_Fonts2Button.
    Edit->setObjectName(u"c_Fonts"_s + Suffix);
    Edit->setReadOnly(true);
    More = toolButton(group, u"c_Fonts"_s + Suffix + u"Button"_s, u"..."_s, false);
    auto* sizeCaption = new QLabel(u"Wielkość:"_s, group);
    Size = new QLabel(group);
    Size->setObjectName(u"l_FontsSize"_s + Suffix);
    Bold = toolButton(group, u"b_FontsB"_s + Suffix, u"B"_s, true);
    // The button's letter is drawn in the style it switches, here bold and below italic.
    QFont bold = Bold->font();
    bold.setBold(true);
    Bold->setFont(bold);
    Italic = toolButton(group, u"b_FontsI"_s + Suffix, u"I"_s, true);
    QFont italic = Italic->font();
    italic.setItalic(true);
    Italic->setFont(italic);
    grid->addWidget(Edit, 0, 0);
    grid->addWidget(More, 0, 1);
    grid->addWidget(sizeCaption, 0, 2);
    grid->addWidget(Size, 0, 3);
    grid->addWidget(Bold, 0, 4);
    grid->addWidget(Italic, 0, 5);
    grid->setColumnStretch(0, 1);
    return group;
}
}   // namespace

TFrame_UniversalParams::TFrame_UniversalParams(QWidget* Owner) : TParamsFrame(Owner)
{
    setObjectName(u"Frame_UniversalParams"_s);
    if (auto* dialog = qobject_cast<TForm_ApliParams*>(Owner))
        AddParamsPage(dialog, this, u"Ogólne"_s);
    auto* layout = new QVBoxLayout(this);
    c_ShowHint = new QCheckBox(u"Wyświetlanie podpowiedzi w \"dymkach\""_s, this);
    c_ShowHint->setObjectName(u"c_ShowHint"_s);
    layout->addWidget(c_ShowHint);
    layout->addWidget(fontGroup(this, u"Czcionka okna dokumentu i okna wydruku:"_s, c_Fonts, c_FontsButton,
                                l_FontsSize, b_FontsB, b_FontsI, QString()));
    layout->addWidget(fontGroup(this, u"Czcionka pozostałych okien:"_s, c_Fonts2, c_Fonts2Button, l_FontsSize2,
                                b_FontsB2, b_FontsI2, u"2"_s));
    layout->addStretch(1);

    c_ShowHint->setChecked(ParamBool(u"ShowHint"_s, true));
    // The fallbacks repeat the defaults set in RegisterUniversalParamsPage; change them together.
    m_Font = SettingsFont(ParamText(u"FontName"_s, DesktopSansSerif()), ParamInt(u"FontSize"_s, 8),
                          ParamInt(u"FontStyle"_s, 0));
    m_Font2 = SettingsFont(ParamText(u"FontName2"_s, DesktopSansSerif()), ParamInt(u"FontSize2"_s, 8),
                           ParamInt(u"FontStyle2"_s, 0));
    showFonts();

    connectCommand(c_FontsButton, &QToolButton::clicked, this, &TFrame_UniversalParams::c_FontsButtonClick);
    connectCommand(c_Fonts2Button, &QToolButton::clicked, this, &TFrame_UniversalParams::c_Fonts2ButtonClick);
    // Connected to clicked and not to toggled, because showFonts calls setChecked. That emits
    // toggled, and filling in the controls would then count as a change by the user.
    for (QToolButton* b : {b_FontsB, b_FontsI, b_FontsB2, b_FontsI2})
        connectCommand(b, &QToolButton::clicked, this, &TFrame_UniversalParams::b_FontsClick);
}

void TFrame_UniversalParams::showFonts()
{
    c_Fonts->setText(m_Font.family());
    l_FontsSize->setText(QString::number(m_Font.pointSize()));
    b_FontsB->setChecked(m_Font.bold());
    b_FontsI->setChecked(m_Font.italic());
    c_Fonts2->setText(m_Font2.family());
    l_FontsSize2->setText(QString::number(m_Font2.pointSize()));
    b_FontsB2->setChecked(m_Font2.bold());
    b_FontsI2->setChecked(m_Font2.italic());
}

// Font is a reference to m_Font or m_Font2, so the assignment below changes the page's own state.
// The dialog works on a copy, and cancelling leaves the member untouched.
void TFrame_UniversalParams::askFont(QFont& Font)
{
    QFont chosen = Font;
    if (!ParamsAskFont(this, chosen))
        return;
    // The sizes the dialog offers.
    const int size = chosen.pointSize() > 0 ? chosen.pointSize() : 8;
    // A font sized in pixels reports a point size of -1 and gets 8; after that 20 becomes 12 and 2
    // becomes 4. Family, size, bold and italic are carried over, and other traits from the dialog
    // are dropped.
    Font = SettingsFont(chosen.family(), std::clamp(size, 4, 12), styleOf(chosen));
    showFonts();
    fontsChanged();
}

void TFrame_UniversalParams::c_FontsButtonClick() { askFont(m_Font); }

void TFrame_UniversalParams::c_Fonts2ButtonClick() { askFont(m_Font2); }

// Copies the state of the four buttons into both fonts, so it need not know which one was clicked.
// The controls already show the result and showFonts is not needed.
void TFrame_UniversalParams::b_FontsClick()
{
    m_Font.setBold(b_FontsB->isChecked());
    m_Font.setItalic(b_FontsI->isChecked());
    m_Font2.setBold(b_FontsB2->isChecked());
    m_Font2.setItalic(b_FontsI2->isChecked());
    fontsChanged();
}

// Storing has to come before Reload, so that the new fonts are in the settings by then. Outside
// the settings dialog there are no other pages to store, and OnUse is called directly.
void TFrame_UniversalParams::fontsChanged()
{
    if (TForm_ApliParams* dialog = ParamsDialogOf(this))
        dialog->b_UseClick();
    else
        OnUse();
    if (TFormFontManager* manager = FormFontManager())
        manager->Reload();
}

bool TFrame_UniversalParams::OnUse()
{
    TApliParams* params = ApliParams();
    params->SetParam(u"ShowHint"_s, c_ShowHint->isChecked());
    // The switch is applied here as well as stored, so hints change without a restart.
    SetApplicationShowHint(c_ShowHint->isChecked());
    params->SetParam(u"FontName"_s, m_Font.family());
    params->SetParam(u"FontSize"_s, m_Font.pointSize());
    params->SetParam(u"FontStyle"_s, styleOf(m_Font));
    params->SetParam(u"FontName2"_s, m_Font2.family());
    params->SetParam(u"FontSize2"_s, m_Font2.pointSize());
    params->SetParam(u"FontStyle2"_s, styleOf(m_Font2));
    return true;
}

// Sets the defaults first and reloads the fonts last, so that the reload finds them in place even
// when nothing has been stored yet.
void RegisterUniversalParamsPage()
{
    RegisterParamsPage<TFrame_UniversalParams>();
    TApliParams* params = ApliParams();
    params->SetParamDefault(u"ShowHint"_s, true);
    params->SetParamDefault(u"FontName"_s, DesktopSansSerif());
    params->SetParamDefault(u"FontSize"_s, 8);
    params->SetParamDefault(u"FontStyle"_s, 0);
    params->SetParamDefault(u"FontName2"_s, DesktopSansSerif());
    params->SetParamDefault(u"FontSize2"_s, 8);
    params->SetParamDefault(u"FontStyle2"_s, 0);
    if (TFormFontManager* manager = FormFontManager())
        manager->Reload();
}
