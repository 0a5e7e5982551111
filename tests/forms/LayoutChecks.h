/*
 * Three layout checks that share the FormGen sheet measures but look at different stages of a
 * form. One walks the source elements in sheet units and reports straight to the running test
 * through EXPECT. PageProblems builds a panel for each page, paints it, and measures the resulting
 * controls in pixels. EmptySheetBottoms goes back to the source elements to see how far down each
 * page is filled. The last two return messages, so a caller decides how an empty or non-empty list
 * is judged.
 */
#pragma once
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QRect>
#include <QStringList>

#include <algorithm>

#include "FormGen.h"
#include "formengine/UFormTextDraw.h"
#include "formengine/UFormulData.h"
#include "formengine/USourceElements.h"
#include "formview/UFormulElements.h"
#include "formview/UFormulPanel.h"

// What a person filling in the printed form needs: everything inside the
// margins, and no two entry boxes on top of each other.
inline void ExpectSoundLayout(const TFormulData& Doc)
{
    QList<const TSourceElement*> boxes;
    for (const TSourceElement* e : Doc.Elements()) {
        // Hidden elements and these three kinds are left out before the margin checks, so their
        // coordinates are free to lie outside the margins.
        if (e->Kind() == TSourceKind::Data || e->Kind() == TSourceKind::Colors || e->Kind() == TSourceKind::Sheet
            || e->Hidden)
            continue;
        // Edges exactly on the margin pass. EXPECT lets the loop go on, so one run lists every
        // element that sticks out.
        EXPECT_GE(e->X1, FormGen::kMargin) << e->Symbol.toStdString();
        EXPECT_LE(e->X2, FormGen::kSheetWidth - FormGen::kMargin) << e->Symbol.toStdString();
        EXPECT_GE(e->Y1, FormGen::kMargin) << e->Symbol.toStdString();
        EXPECT_LE(e->Y2, FormGen::kSheetHeight - FormGen::kMargin) << e->Symbol.toStdString();
        if (e->Kind() == TSourceKind::Field || e->Kind() == TSourceKind::CheckBox)
            boxes << e;
    }
    // Starting j after i compares each pair once and never a box with itself.
    for (int i = 0; i < boxes.size(); ++i)
        for (int j = i + 1; j < boxes.size(); ++j) {
            const TSourceElement* a = boxes[i];
            const TSourceElement* b = boxes[j];
            // A QRect built from two corners includes both, so boxes at 10..20 and 20..30 share
            // column 20 and count as overlapping, while 10..20 and 21..30 do not.
            const QRect ra(QPoint(a->X1, a->Y1), QPoint(a->X2, a->Y2));
            const QRect rb(QPoint(b->X1, b->Y1), QPoint(b->X2, b->Y2));
            EXPECT_FALSE(a->Page == b->Page && ra.intersects(rb))
                << a->Symbol.toStdString() << "/" << a->SubSymbol.toStdString() << " and " << b->Symbol.toStdString()
                << "/" << b->SubSymbol.toStdString();
        }
}

// A text narrowed by more than this shows it; a little is not seen.
inline constexpr double kVisibleSqueeze = 1.10;

// The pages as the program paints them, page by page: what a person would see
// wrong on them. Empty when every item stays on its page, no two entry boxes
// overlap and every printed text fits its place.
inline QStringList PageProblems(TFormulData& Doc, double Scale = 200)
{
    QStringList problems;
    for (int page = 1; page <= Doc.GetPageCount(); ++page) {
        TFormulPanel panel;
        panel.SetAALevel(1);
        panel.SetFormulData(&Doc);
        panel.SetActivePage(page);
        panel.SetScale(Scale);
        // A QImage with a zero side is null and cannot be painted on, hence at least one pixel
        // each way.
        QImage image(std::max(1, panel.Width()), std::max(1, panel.Height()), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            panel.Paint(painter);
        }
        // One extra pixel each way absorbs rounding: at a panel width of 800, an item at 790 may
        // be 11 wide, but 12 is reported.
        const QRect sheet(0, 0, panel.Width() + 1, panel.Height() + 1);
        QList<std::pair<QString, QRect>> boxes;
        const TFormulElementList& list = panel.Elements();
        for (int i = 0; i < list.Count(); ++i) {
            TFormulElement* e = list.GetItem(i);
            const TGraphicItem* control = e->Control();
            if (!control)
                continue;
            const QRect r(control->Left(), control->Top(), control->Width(), control->Height());
            const QString where = u"strona %1: "_qs.arg(page);
            const QString name = e->ElementName().isEmpty() ? e->Source()->Caption : e->ElementName();
            if (!sheet.contains(r))
                problems << where + u"\"%1\" wychodzi poza stronę"_qs.arg(name);
            if (dynamic_cast<TFormulFieldLabel*>(e) || dynamic_cast<TFormulFieldCheckBox*>(e))
                boxes.append({name, r});
            // Not an else branch: an element matching both this type and an entry box type gets
            // both checks.
            if (auto* text = dynamic_cast<TFormulLabel*>(e)) {
                TLogFont font = text->Label()->LogFont();
                SetFontWeightEscapement(font, text->Label()->FontWeight(), -1);
                const double natural = QFontMetricsF(CreateFormulFont(font)).horizontalAdvance(text->Label()->Caption());
                // The width the font needs by itself is held against the control's width: for 100
                // px the limit is 112, so 111 passes and 113 is reported. The fixed 2 px keeps
                // very narrow labels from failing on rounding.
                if (natural > r.width() * kVisibleSqueeze + 2)
                    problems << where + u"napis \"%1\" nie mieści się (%2 px na %3 px)"_qs
                                            .arg(text->Label()->Caption())
                                            .arg(natural, 0, 'f', 0)
                                            .arg(r.width());
            }
        }
        // Both boxes shrink by a pixel on every side, so neighbours sharing an edge after scaling
        // pass: 10..20 and 19..30 become 11..19 and 20..29. With 18..30 the second starts at 19
        // and the pair is reported.
        for (int i = 0; i < boxes.size(); ++i)
            for (int j = i + 1; j < boxes.size(); ++j)
                if (boxes[i].second.adjusted(1, 1, -1, -1).intersects(boxes[j].second.adjusted(1, 1, -1, -1)))
                    problems << u"strona %1: pola \"%2\" i \"%3\" nachodzą na siebie"_qs.arg(page).arg(
                        boxes[i].first, boxes[j].first);
    }
    return problems;
}

// Sheets of a generated definition are filled as the paper ones are: none
// leaves more than a tenth of its height empty above its foot.
inline QStringList EmptySheetBottoms(const TFormulData& Doc)
{
    QStringList problems;
    for (int page = 1; page <= Doc.GetPageCount(); ++page) {
        // Starting at the top margin means a page with nothing drawn counts as empty over its
        // whole height.
        int lowest = FormGen::kMargin;
        for (const TSourceElement* e : Doc.Elements()) {
            // Items reaching the content bottom are skipped, otherwise the foot or a frame down to
            // it would make each page look full.
            if (e->Page != page || e->Hidden || e->Y2 >= FormGen::kContentBottom)
                continue;
            const bool drawn = e->Kind() == TSourceKind::Field || e->Kind() == TSourceKind::CheckBox
                || e->Kind() == TSourceKind::Text
                || (e->Kind() == TSourceKind::Rectangle && e->LineWidth > 0);
            if (drawn)
                lowest = std::max(lowest, e->Y2);
        }
        // Integer division sets the limit: a height of 2975 would allow a gap of 297 and report
        // 298.
        if (FormGen::kContentBottom - lowest > FormGen::kSheetHeight / 10)
            problems << u"strona %1: puste %2 z %3 jednostek"_qs.arg(page).arg(FormGen::kContentBottom - lowest).arg(
                FormGen::kSheetHeight);
    }
    return problems;
}
