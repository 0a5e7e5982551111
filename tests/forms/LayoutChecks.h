#pragma once
#include <gtest/gtest.h>

#include <QList>
#include <QRect>

#include "FormGen.h"
#include "formengine/UFormulData.h"
#include "formengine/USourceElements.h"

// What a person filling in the printed form needs: everything inside the
// margins, and no two entry boxes on top of each other.
inline void ExpectSoundLayout(const TFormulData& Doc)
{
    QList<const TSourceElement*> boxes;
    for (const TSourceElement* e : Doc.Elements()) {
        if (e->Kind() == TSourceKind::Data || e->Kind() == TSourceKind::Sheet || e->Hidden)
            continue;
        EXPECT_GE(e->X1, FormGen::kMargin) << e->Symbol.toStdString();
        EXPECT_LE(e->X2, FormGen::kSheetWidth - FormGen::kMargin) << e->Symbol.toStdString();
        EXPECT_GE(e->Y1, FormGen::kMargin) << e->Symbol.toStdString();
        EXPECT_LE(e->Y2, FormGen::kSheetHeight - FormGen::kMargin) << e->Symbol.toStdString();
        if (e->Kind() == TSourceKind::Field || e->Kind() == TSourceKind::CheckBox)
            boxes << e;
    }
    for (int i = 0; i < boxes.size(); ++i)
        for (int j = i + 1; j < boxes.size(); ++j) {
            const TSourceElement* a = boxes[i];
            const TSourceElement* b = boxes[j];
            const QRect ra(QPoint(a->X1, a->Y1), QPoint(a->X2, a->Y2));
            const QRect rb(QPoint(b->X1, b->Y1), QPoint(b->X2, b->Y2));
            EXPECT_FALSE(a->Page == b->Page && ra.intersects(rb))
                << a->Symbol.toStdString() << "/" << a->SubSymbol.toStdString() << " and " << b->Symbol.toStdString()
                << "/" << b->SubSymbol.toStdString();
        }
}
