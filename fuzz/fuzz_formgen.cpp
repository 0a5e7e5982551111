// Arbitrary text as a form source. The generator refuses it with its error, or makes a
// definition that is all Windows-1250, that the form engine reads without a complaint,
// and whose printed page a person can fill in: everything within the margins, no two
// entry boxes on top of each other, no element without width or height.
#include <QByteArray>
#include <QGuiApplication>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "FormGen.h"
#include "formengine/UErrorList.h"
#include "formengine/UFormulData.h"
#include "formengine/USourceElements.h"
#include "foundation/TStringList.h"
#include "platform/Codec1250.h"
#include "platform/QORError.h"
#include "FuzzSupport.h"

namespace {
QByteArray describe(const TSourceElement* e)
{
    return QStringLiteral("kind %1 page %2 symbol %3/%4 at %5,%6-%7,%8")
        .arg(int(e->Kind())).arg(e->Page).arg(e->Symbol, e->SubSymbol)
        .arg(e->X1).arg(e->Y1).arg(e->X2).arg(e->Y2).toUtf8();
}

void requireSoundLayout(const TFormulData& Doc)
{
    using namespace FormGen;
    std::vector<const TSourceElement*> boxes;
    for (const TSourceElement* e : Doc.Elements()) {
        // The data, the colour table and the sheet are not drawn where they stand.
        if (e->Kind() == TSourceKind::Data || e->Kind() == TSourceKind::Colors || e->Kind() == TSourceKind::Sheet
            || e->Hidden)
            continue;
        // A line runs from its first point to its second in any direction.
        const bool line = e->Kind() == TSourceKind::Line;
        const int left = line ? std::min(e->X1, e->X2) : e->X1;
        const int right = line ? std::max(e->X1, e->X2) : e->X2;
        const int top = line ? std::min(e->Y1, e->Y2) : e->Y1;
        const int bottom = line ? std::max(e->Y1, e->Y2) : e->Y2;
        const bool inside = left >= kMargin && right <= kSheetWidth - kMargin && top >= kMargin
            && bottom <= kSheetHeight - kMargin && right >= left && bottom >= top;
        require(inside, describe(e).constData());
        if (e->Kind() == TSourceKind::Field || e->Kind() == TSourceKind::CheckBox)
            boxes.push_back(e);
    }
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const TSourceElement* a = boxes[i];
            const TSourceElement* b = boxes[j];
            const QRect ra(QPoint(a->X1, a->Y1), QPoint(a->X2, a->Y2));
            const QRect rb(QPoint(b->X1, b->Y1), QPoint(b->X2, b->Y2));
            require(a->Page != b->Page || !ra.intersects(rb), (describe(a) + " overlaps " + describe(b)).constData());
        }
}
}

// The font library keeps its caches to the end of the process: not ours to report.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Texts are measured with the program's fonts, as when the build runs the generator.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString source = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    FormGen::TGeneratedForm form;
    try {
        form = FormGen::GenerateDefinition(source, QString());
    } catch (const EQORError&) {
        return 0;
    }
    TStringList lines;
    for (const QString& line : form.Lines) {
        require(Codec1250::toUnicode(Codec1250::fromUnicode(line)) == line);
        lines.Add(line);
    }
    TFormulData doc;
    doc.LoadDefinition(&lines, 2, 1);
    require(doc.Errors().Count() == 0);
    require(doc.FormSymbol() == form.Symbol);
    requireSoundLayout(doc);
    return 0;
}
