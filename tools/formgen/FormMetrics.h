#pragma once
// How tall the boxes a person writes in are on a definition's pages, for holding
// them against the paper forms (rows of about 8 mm).
#include <QList>

#include <algorithm>

#include "FormGen.h"
#include "formengine/UFormulData.h"
#include "formengine/USourceElements.h"

namespace FormGen {

// The height (0.1 mm) of the box of every shown field: the smallest filled box
// around its middle other than the form's ground; a field in no box counts its own.
inline QList<int> ValueBoxHeights(const TFormulData& Doc)
{
    QList<const TSourceElement*> boxes;
    QList<const TSourceElement*> fields;
    for (const TSourceElement* e : Doc.Elements()) {
        if (e->Kind() == TSourceKind::Rectangle && e->FillType == 0 && e->FillColor != TColor(kBackgroundRgb))
            boxes << e;
        else if (e->Kind() == TSourceKind::Field && !e->Hidden)
            fields << e;
    }
    QList<int> heights;
    for (const TSourceElement* f : std::as_const(fields)) {
        const int x = (f->X1 + f->X2) / 2;
        const int y = (f->Y1 + f->Y2) / 2;
        int best = f->Y2 - f->Y1 + 1;
        bool found = false;
        for (const TSourceElement* b : std::as_const(boxes)) {
            if (b->Page != f->Page || x < b->X1 || x > b->X2 || y < b->Y1 || y > b->Y2)
                continue;
            const int h = b->Y2 - b->Y1 + 1;
            if (!found || h < best)
                best = h;
            found = true;
        }
        heights << best;
    }
    return heights;
}

// The median of those heights in millimetres; 0 for a definition without shown fields.
inline double MedianValueBoxHeightMm(const TFormulData& Doc)
{
    QList<int> h = ValueBoxHeights(Doc);
    if (h.isEmpty())
        return 0;
    std::sort(h.begin(), h.end());
    const qsizetype n = h.size();
    const double units = n % 2 ? h[n / 2] : (h[n / 2 - 1] + h[n / 2]) / 2.0;
    return units / 10.0;
}

}
