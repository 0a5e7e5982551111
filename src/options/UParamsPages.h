#pragma once
#include <QFont>
#include <QString>
#include <QVariant>

#include <functional>

class QAbstractButton;
class QWidget;
class TSpinFloatEdit;

// Registers the settings pages in their tab order ("Ogólne", "Jakość grafiki",
// "Skalowanie", "Słownik", "Foldery", "Internet", "Dokumenty") with the defaults of their
// settings, makes the form font manager and applies the hint switch.
void RegisterParamsPages();

// Settings of section "Params" as the pages read them; a missing or unreadable value
// gives Default.
bool ParamBool(const QString& Name, bool Default);
int ParamInt(const QString& Name, int Default);
double ParamDouble(const QString& Name, double Default);
QString ParamText(const QString& Name, const QString& Default);

// The small dialogs the pages ask through; tests put in their own. Empty: the standard one.
struct TParamsPagesDialogs {
    // The font dialog, preset with Font; True with the font chosen.
    std::function<bool(QWidget* Owner, QFont& Font)> AskFont;
    // The input box; True with the text typed.
    std::function<bool(const QString& Caption, const QString& Prompt, QString& Value)> InputQuery;
    // The zoom dialog under Button; True with the value.
    std::function<bool(double& Scale, QAbstractButton* Button)> AskNewScale;
};
TParamsPagesDialogs& ParamsPagesDialogs();
bool ParamsAskFont(QWidget* Owner, QFont& Font);
bool ParamsInputQuery(const QString& Caption, const QString& Prompt, QString& Value);
bool ParamsAskNewScale(double& Scale, QAbstractButton* Button);

// A spin edit of the pages with its two arrows side by side, each as high as the edit:
// stacked in an edit's height they are too small to read or to hit.
void SideBySideSpinButtons(TSpinFloatEdit* Edit);
