#include "formview/ParallelCopy.h"

#include <QPaintEngine>
#include <QPainterPath>
#include <QRegion>
#include <QThreadPool>
#include <QTransform>

#include <atomic>
#include <cstring>
#include <latch>
#include <memory>
#include <vector>

namespace {

// One core copies about as fast as the memory bus lets one core go; a large
// part of the page (most of the window) copies in about half the time on two
// and a third on four. Smaller parts are not worth waking threads for.
constexpr qint64 kMinPixels = 200000;
constexpr int kHelpers = 3;
constexpr int kSlices = 8;

// Kept for the run (never ended, its threads never expire), so that no paint
// starts a thread.
QThreadPool& bandPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(kHelpers);
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

bool isWhole(qreal V)
{
    return V == qreal(qRound(V));
}

// The painter's own clip, in device pixels, when its outline runs only along
// pixel edges (rectangles, as a paint event's region): it then covers whole
// pixels, the same ones as the region.
bool userClip(const QPainter& Painter, const QTransform& ToDevice, QRegion& Clip)
{
    const QPainterPath path = Painter.clipPath();
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isCurveTo() || !isWhole(e.x) || !isWhole(e.y))
            return false;
        if (e.isLineTo()) {
            const QPainterPath::Element before = path.elementAt(i - 1);
            if (e.x != before.x && e.y != before.y)
                return false;
        }
    }
    Clip = ToDevice.map(Painter.clipRegion());
    return true;
}

}   // namespace

bool CopyImageRowsInBands(QPainter& Painter, const QPoint& Pos, const QImage& Source, const QRect& SourceRect)
{
    if (qint64(SourceRect.width()) * SourceRect.height() < kMinPixels || Painter.opacity() != 1.0)
        return false;
    QPaintEngine* engine = Painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice() ||
        engine->paintDevice()->devType() != QInternal::Image)
        return false;
    auto* target = static_cast<QImage*>(engine->paintDevice());
    const int depth = Source.depth();
    if (target->format() != Source.format() || depth < 8 || depth % 8 != 0 || !target->isDetached() ||
        !Source.rect().contains(SourceRect))
        return false;
    const QTransform t = Painter.deviceTransform();
    const qreal scale = Source.devicePixelRatio();
    if (t.type() > QTransform::TxScale || !isWhole(scale) || t.m11() != scale || t.m22() != scale ||
        !isWhole(t.dx()) || !isWhole(t.dy()))
        return false;
    const QPoint at = t.map(QPointF(Pos)).toPoint();
    QRegion region = QRegion(QRect(at, SourceRect.size())) & target->rect();
    if (const QRegion system = engine->systemClip(); !system.isEmpty())
        region &= system;
    if (Painter.hasClipping()) {
        QRegion clip;
        if (!userClip(Painter, t, clip))
            return false;
        region &= clip;
    }

    // The rows go in slices taken in turn by whoever is free: the painting
    // thread copies what a late-woken helper has not begun, and waits only for
    // slices under way. A helper that starts after the end finds nothing left
    // and touches nothing but the job it shares.
    struct TJob {
        std::vector<QRect> Rects;
        const uchar* From;
        qsizetype FromLine;
        uchar* To;
        qsizetype ToLine;
        int BytesPerPixel;
        QPoint Shift;
        std::atomic<int> Next{0};
        std::latch Done{kSlices};

        void Run()
        {
            for (int slice; (slice = Next.fetch_add(1)) < kSlices;) {
                for (const QRect& r : Rects) {
                    const int end = r.top() + r.height() * (slice + 1) / kSlices;
                    const size_t bytes = size_t(r.width()) * BytesPerPixel;
                    for (int y = r.top() + r.height() * slice / kSlices; y < end; ++y)
                        std::memcpy(To + y * ToLine + qsizetype(r.left()) * BytesPerPixel,
                                    From + (y + Shift.y()) * FromLine + qsizetype(r.left() + Shift.x()) * BytesPerPixel,
                                    bytes);
                }
                Done.count_down();
            }
        }
    };
    auto job = std::make_shared<TJob>();
    job->Rects.assign(region.begin(), region.end());
    job->From = Source.constBits();
    job->FromLine = Source.bytesPerLine();
    job->To = target->bits();
    job->ToLine = target->bytesPerLine();
    job->BytesPerPixel = depth / 8;
    job->Shift = SourceRect.topLeft() - at;
    for (int helper = 0; helper < kHelpers; ++helper)
        bandPool().start([job] { job->Run(); });
    job->Run();
    job->Done.wait();
    return true;
}
