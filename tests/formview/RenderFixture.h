#pragma once
// The one-page form the rendering tests draw: lines, rectangles, texts, an
// amount, a comb field and a switch.

#include <QString>

#include <memory>

#include "formengine/UFormulData.h"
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
