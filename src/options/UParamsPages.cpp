/*
 * Registers the settings pages, reads their settings with a fallback and opens the small dialogs
 * they ask through. The numeric readers parse the setting's text, so a value reads alike whether
 * it was stored as a number or as a string. Each dialog function first looks in the shared
 * ParamsPagesDialogs and opens the standard dialog when the entry there is empty.
 */
#include "options/UParamsPages.h"

#include <QApplication>
#include <QFontDialog>
#include <QInputDialog>
#include <QScreen>

#include <algorithm>

#include "foundation/UApliParams.h"
#include "foundation/controls/USpinFloatEdit.h"
#include "options/DictParams_Frame.h"
#include "options/DocParams_Frame.h"
#include "options/FoldersParams_Frame.h"
#include "options/GraphParams_Frame.h"
#include "options/InternetParams_Frame.h"
#include "docwindow/Scale_Form.h"
#include "options/ScaleParams_Frame.h"
#include "docwindow/UFormFontManager.h"
#include "options/UniversalParams_Frame.h"

using namespace Qt::StringLiterals;

void RegisterParamsPages()
{
    RegisterUniversalParamsPage();
    RegisterGraphParamsPage();
    RegisterScaleParamsPage();
    RegisterDictParamsPage();
    RegisterFoldersParamsPage();
    RegisterInternetParamsPage();
    RegisterDocParamsPage();
    // Read after the pages have registered, because the first of them sets the default of
    // ShowHint.
    SetApplicationShowHint(ParamBool(u"ShowHint"_s, true));
}

// Missing or empty gives Default, but other text that is neither "1" nor "true" gives false: "2"
// is false even when Default is true.
bool ParamBool(const QString& Name, bool Default)
{
    const QVariant v = ApliParams()->GetParam(Name);
    if (!v.isValid() || v.toString().isEmpty())
        return Default;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString s = v.toString().trimmed();
    return s == u"1"_s || s.compare(u"true"_s, Qt::CaseInsensitive) == 0;
}

// The whole text has to be an integer, so "8.5" gives Default and not 8.
int ParamInt(const QString& Name, int Default)
{
    bool ok = false;
    const int v = ApliParams()->GetParam(Name).toString().trimmed().toInt(&ok);
    return ok ? v : Default;
}

// Takes a decimal comma as well as a point: "12,5" gives 12.5.
double ParamDouble(const QString& Name, double Default)
{
    bool ok = false;
    const double v = ApliParams()->GetParam(Name).toString().trimmed().replace(u',', u'.').toDouble(&ok);
    return ok ? v : Default;
}

// Default stands in for a missing value alone; a stored empty string comes back empty.
QString ParamText(const QString& Name, const QString& Default)
{
    const QVariant v = ApliParams()->GetParam(Name);
    return v.isValid() ? v.toString() : Default;
}

TParamsPagesDialogs& ParamsPagesDialogs()
{
    static TParamsPagesDialogs dialogs;
    return dialogs;
}

bool ParamsAskFont(QWidget* Owner, QFont& Font)
{
    if (ParamsPagesDialogs().AskFont)
        return ParamsPagesDialogs().AskFont(Owner, Font);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, Font, Owner, QString(), QFontDialog::DontUseNativeDialog);
    if (ok)
        Font = chosen;
    return ok;
}

bool ParamsInputQuery(const QString& Caption, const QString& Prompt, QString& Value)
{
    if (ParamsPagesDialogs().InputQuery)
        return ParamsPagesDialogs().InputQuery(Caption, Prompt, Value);
    QInputDialog box(QApplication::activeWindow());
    box.setInputMode(QInputDialog::TextInput);
    box.setWindowTitle(Caption);
    box.setLabelText(Prompt);
    box.setTextValue(Value);
    // Sized to its prompt alone, the box would cut its title (the title bar also carries
    // the icon and the buttons) and the text being edited.
    const QFontMetrics metrics(box.font());
    // With a caption 200 pixels wide and a font 16 high this gives 300 + 160 = 460 pixels.
    const int titled = metrics.horizontalAdvance(Caption) * 3 / 2 + 10 * metrics.height();
    const int typed = std::max(metrics.horizontalAdvance(Value), 40 * metrics.averageCharWidth()) + 6 * metrics.height();
    // The widest of the three needs wins, then the screen caps it: on 1920 available pixels the
    // box gets at most 1728.
    int width = std::max({box.sizeHint().width(), titled, typed});
    if (const QScreen* screen = box.screen())
        width = std::min(width, screen->availableGeometry().width() * 9 / 10);
    box.resize(width, box.sizeHint().height());
    if (box.exec() != QDialog::Accepted)
        return false;
    Value = box.textValue();
    return true;
}

bool ParamsAskNewScale(double& Scale, QAbstractButton* Button)
{
    if (ParamsPagesDialogs().AskNewScale)
        return ParamsPagesDialogs().AskNewScale(Scale, Button);
    return AskNewScale(Scale, Button);
}

void SideBySideSpinButtons(TSpinFloatEdit* Edit)
{
    // Stacked only when each half would still be an edit's height, which it never is.
    const int height = std::max(Edit->height(), Edit->fontMetrics().height() + 8);
    Edit->SetButtonMinHeight(height);
    // A height of 24 asks for 112 pixels; an edit that already has a larger minimum keeps it.
    Edit->setMinimumWidth(std::max(Edit->minimumWidth(), 3 * height + 40));
}
