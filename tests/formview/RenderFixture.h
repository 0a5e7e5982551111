#pragma once
// The one-page form the rendering tests draw: lines, rectangles, texts, an
// amount, a comb field and a switch.

#include <QString>

#include <memory>

#include "formengine/UFormulData.h"
#include "formengine/UScaler.h"
#include "formview/UFormulPanel.h"
#include "foundation/TStringList.h"

inline std::unique_ptr<TFormulData> loadRenderFixture()
{
    auto doc = std::make_unique<TFormulData>();
    TStringList lines;
    lines.LoadFromFile(QStringLiteral(ZEFO_FIXTURES "/forms/render.txt"));
    doc->LoadDefinition(&lines, 2, 1);
    doc->SetActive(true);
    return doc;
}

// A panel that builds and paints whole pages as the printer does: no window, no smoothing.
inline void SetUpPrintPanel(TFormulPanel& Panel, TScaler* Scaler, TFormulData* Doc)
{
    Panel.SetAALevel(0);
    Panel.SetLeft(0);
    Panel.SetTop(0);
    Panel.SetBuildAllAtOnce(true);
    Panel.SetBuildAllFlag(true);
    Panel.BevelOuter = TPanelBevel::bvNone;
    Panel.SetScaler(Scaler);
    Panel.SetFormulData(Doc);
}
