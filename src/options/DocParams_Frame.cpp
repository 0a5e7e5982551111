/*
 * Builds the settings page for upper-case display and the default data font, and stores what is
 * chosen there. The constructor makes the controls and fills them from the parameters; OnUse
 * writes them back. Unless fonts are kept separately for each document template, OnUse then hands
 * the font on to CarryDocumentDefaults, which alters the open documents and redraws their windows.
 * RegisterDocParamsPage makes the page known and sets its defaults.
 */
#include "options/DocParams_Frame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "formengine/UFormulData.h"
#include "formview/UFormulScrollBox.h"
#include "foundation/UApliParams.h"
#include "foundation/controls/UPlacement.h"
#include "docwindow/FormulWindow_Frame.h"
#include "options/UParamsPages.h"

using namespace Qt::StringLiterals;

TFrame_DocParams::TFrame_DocParams(QWidget* Owner) : TParamsFrame(Owner)
{
    setObjectName(u"Frame_DocParams"_s);
    // The page joins the dialog only when Owner is one; for another kind of widget the cast gives
    // null and the page is built without being added anywhere.
    if (auto* dialog = qobject_cast<TForm_ApliParams*>(Owner))
        AddParamsPage(dialog, this, u"Dokumenty"_s);
    auto* layout = new QVBoxLayout(this);
    c_UpperCaseDef = new QCheckBox(u"Wyświetlanie danych WIELKIMI literami (ustawienie domyślne) "_s, this);
    c_UpperCaseDef->setObjectName(u"c_UpperCaseDef"_s);
    c_UpperCaseDoc = new QCheckBox(u"Stosuj ustawienia WIELKICH liter osobno dla każdego wzoru dokumentu."_s, this);
    c_UpperCaseDoc->setObjectName(u"c_UpperCaseDoc"_s);
    layout->addWidget(c_UpperCaseDef);
    layout->addWidget(c_UpperCaseDoc);

    auto* group = new QGroupBox(u"Domyślna czcionka danych:"_s, this);
    auto* font = new QVBoxLayout(group);
    auto* row = new QHBoxLayout;
    e_FontsDoc = new TFontComboBox(group);
    e_FontsDoc->setObjectName(u"e_FontsDoc"_s);
    e_FontsDoc->setFontFilters(QFontComboBox::ScalableFonts);
    b_FontsBDoc = new QToolButton(group);
    b_FontsBDoc->setObjectName(u"b_FontsBDoc"_s);
    b_FontsBDoc->setText(u"B"_s);
    b_FontsBDoc->setCheckable(true);
    b_FontsIDoc = new QToolButton(group);
    b_FontsIDoc->setObjectName(u"b_FontsIDoc"_s);
    b_FontsIDoc->setText(u"I"_s);
    b_FontsIDoc->setCheckable(true);
    row->addWidget(e_FontsDoc, 1);
    row->addWidget(b_FontsBDoc);
    row->addWidget(b_FontsIDoc);
    font->addLayout(row);
    auto* colours = new QHBoxLayout;
    r_Black = new QRadioButton(u"Kolor czarny"_s, group);
    r_Black->setObjectName(u"r_Black"_s);
    r_Blue = new QRadioButton(u"Kolor niebieski"_s, group);
    r_Blue->setObjectName(u"r_Blue"_s);
    auto* colourGroup = new QButtonGroup(this);
    colourGroup->addButton(r_Black);
    colourGroup->addButton(r_Blue);
    colours->addWidget(r_Black);
    colours->addWidget(r_Blue);
    colours->addStretch(1);
    font->addLayout(colours);
    c_FontsDocDoc = new QCheckBox(u"Stosuj ustawienia czcionki osobno dla każdego wzoru dokumentu."_s, group);
    c_FontsDocDoc->setObjectName(u"c_FontsDocDoc"_s);
    font->addWidget(c_FontsDocDoc);
    layout->addWidget(group);
    layout->addStretch(1);

    c_UpperCaseDef->setChecked(ParamBool(u"UpperCaseDef"_s, true));
    c_UpperCaseDoc->setChecked(ParamBool(u"UpperCaseDoc"_s, false));
    c_FontsDocDoc->setChecked(ParamBool(u"FontDoc"_s, false));
    // Kept until OnUse, which writes this name back when the combo box yields no font of its own.
    m_StoredFontName = ParamText(u"FontNameDoc"_s, u"Arial"_s);
    e_FontsDoc->SetText(m_StoredFontName);
    // A stored font this system lacks (drawn in its stand-in) is still named.
    if (e_FontsDoc->Text().isEmpty())
        e_FontsDoc->setEditText(m_StoredFontName);
    // Bit 1 is bold and bit 2 italic: a stored 3 presses both buttons, a stored 2 only the italic
    // one.
    const int style = ParamInt(u"FontStyleDoc"_s, 0);
    b_FontsBDoc->setChecked(style & 1);
    b_FontsIDoc->setChecked(style & 2);
    const QVariant colour = ApliParams()->GetParam(u"FontColorDoc"_s);
    // Another stored colour leaves both unmarked.
    colourGroup->setExclusive(false);
    // An invalid QVariant also converts to 0, so without the validity test a colour that was never
    // stored would show as black.
    r_Black->setChecked(colour.isValid() && colour.toInt() == 0);
    r_Blue->setChecked(colour.isValid() && colour.toInt() == DocFontBlue);
    colourGroup->setExclusive(true);
}

// Writes the page to the parameters first and only then touches the open documents, since the
// colour passed on is read back from the parameters.
bool TFrame_DocParams::OnUse()
{
    TApliParams* params = ApliParams();
    params->SetParam(u"UpperCaseDef"_s, c_UpperCaseDef->isChecked());
    params->SetParam(u"UpperCaseDoc"_s, c_UpperCaseDoc->isChecked());
    params->SetParam(u"FontDoc"_s, c_FontsDocDoc->isChecked());
    // A stored font this system does not have stays as it was.
    const QString name = e_FontsDoc->Text().isEmpty() ? m_StoredFontName : e_FontsDoc->Text();
    // The reverse of the masks used in loading: italic alone gives 2, italic with bold 3.
    const int style = (b_FontsIDoc->isChecked() ? 2 : 0) + (b_FontsBDoc->isChecked() ? 1 : 0);
    params->SetParam(u"FontNameDoc"_s, name);
    params->SetParam(u"FontStyleDoc"_s, style);
    // With neither button marked nothing is written, so a stored colour other than these two
    // survives a visit to the page.
    if (r_Black->isChecked())
        params->SetParam(u"FontColorDoc"_s, 0);
    else if (r_Blue->isChecked())
        params->SetParam(u"FontColorDoc"_s, DocFontBlue);
    // The colour comes from the parameters, not the buttons, because both may be unmarked; black
    // (0) stands in when none is stored.
    if (!c_FontsDocDoc->isChecked())
        CarryDocumentDefaults(name, style, ParamInt(u"FontColorDoc"_s, 0));
    return true;
}

// Font and colour are judged separately for each document, so one may follow the default colour
// while keeping its own font. Name and style go together: if a document has Arial with style 0 and
// the default becomes Arial with style 1, both are set again and the document is marked changed.
void CarryDocumentDefaults(const QString& FontName, int FontStyle, int FontColor)
{
    for (TFrame_FormulWindow* frame : FormulWindowList()) {
        // Counts for one window only, so windows whose documents already match are not redrawn.
        bool any = false;
        for (TFormulData* doc : frame->DocumentList()) {
            // The font goes into the document's data; a colour it does not have of its
            // own does not, so that one only repaints and leaves the set unchanged.
            if (doc->FontDef() && (doc->FontName() != FontName || doc->FontStyle() != FontStyle)) {
                doc->SetFontName(FontName);
                doc->SetFontStyle(std::uint8_t(FontStyle));
                doc->SetChanged(true);
                any = true;
            }
            if (!doc->OwnFontColor() && doc->FontColor() != TColor(FontColor)) {
                doc->SetFontColor(TColor(FontColor));
                any = true;
            }
        }
        if (!any)
            continue;
        for (TFormulScrollBox* view : frame->findChildren<TFormulScrollBox*>()) {
            view->UpdatePanelControls();
            view->UpdateFieldLabels();
            view->RepaintPanels();
        }
    }
}

// "UpperCaseDoc" and "FontColorDoc" get no default here; the constructor supplies false for the
// first and tests the second for validity.
void RegisterDocParamsPage()
{
    RegisterParamsPage<TFrame_DocParams>();
    TApliParams* params = ApliParams();
    params->SetParamDefault(u"UpperCaseDef"_s, true);
    params->SetParamDefault(u"FontDoc"_s, false);
    params->SetParamDefault(u"FontNameDoc"_s, u"Arial"_s);
    params->SetParamDefault(u"FontStyleDoc"_s, 0);
}
