/*
 * Records what a QPainter draws as a Windows enhanced metafile. The paint device hands QPainter
 * its engine, which turns each drawing call into little-endian records in device pixels and adds
 * them to a body held in memory or moved to a temporary file in pieces. Pens, brushes and fonts
 * are created only when a drawing needs them, and text is held back so that neighbouring pieces
 * can join. The header stands first in the file but holds totals, so it is made when painting
 * ends; until then there is nothing to read out. The first failure is remembered and stops the
 * output.
 */
#include "printing/UEmfWriter.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include <unistd.h>

#include "platform/QORError.h"
#include "platform/SafeFile.h"
#include "platform/TempDir.h"

using namespace Qt::StringLiterals;

namespace {

// Record types of the format.
enum : quint32 {
    EMR_HEADER = 1,
    EMR_POLYGON = 3,
    EMR_POLYLINE = 4,
    EMR_EOF = 14,
    EMR_SETBKMODE = 18,
    EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_STRETCHDIBITS = 81,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTW = 84,
};
// Handles with the top bit set name objects built into the system: they are selected without being
// created and are never deleted.
constexpr quint32 kNullBrush = 0x80000005;
constexpr quint32 kNullPen = 0x80000008;
constexpr quint32 kTransparent = 1;
// Text positions then mean the baseline, which is also what Qt passes to drawTextItem.
constexpr quint32 kTaBaseline = 24;
constexpr quint32 kGmCompatible = 1;
constexpr quint32 kSrcCopy = 0x00CC0020;
// Records on disk go there, and are read back, this much at a time.
constexpr qsizetype kPiece = 1 << 20;
// The header counts the file's bytes, its own 108 among them, in 32 bits.
constexpr qint64 kMostRecordBytes = 0xFFFFFFFFLL - 108;

// One record being built: little-endian fields, padded to four bytes.
class TRecord {
public:
    // Every record begins with its type and its size; the size is 0 here and is filled in by
    // Finish, once the length is known.
    explicit TRecord(quint32 Type) { U32(Type), U32(0); }
    TRecord& U32(quint32 V)
    {
        char b[4];
        qToLittleEndian(V, b);
        FBytes.append(b, 4);
        return *this;
    }
    TRecord& I32(qint32 V) { return U32(quint32(V)); }
    TRecord& U16(quint16 V)
    {
        char b[2];
        qToLittleEndian(V, b);
        FBytes.append(b, 2);
        return *this;
    }
    TRecord& U8(quint8 V)
    {
        FBytes.append(char(V));
        return *this;
    }
    TRecord& F32(float V)
    {
        quint32 u;
        std::memcpy(&u, &V, 4);
        return U32(u);
    }
    // QRect's right and bottom are the last pixel inside, so a 10-pixel-wide rectangle at 0 is
    // written as 0 to 9.
    TRecord& Rect(const QRect& R) { return I32(R.left()).I32(R.top()).I32(R.right()).I32(R.bottom()); }
    TRecord& Bytes(const QByteArray& B)
    {
        FBytes += B;
        return *this;
    }
    int Size() const { return int(FBytes.size()); }
    // Pads first and then writes the size at byte 4, so that the stored size includes the padding.
    // Call it once, when all fields are in.
    QByteArray Finish()
    {
        while (FBytes.size() % 4)
            FBytes.append('\0');
        qToLittleEndian(quint32(FBytes.size()), FBytes.data() + 4);
        return FBytes;
    }

private:
    QByteArray FBytes;
};

// Red goes in the lowest byte, the reverse of QRgb: the colour (179, 138, 0) becomes 0x00008AB3.
quint32 ColorRef(const QColor& C)
{
    return quint32(C.red()) | quint32(C.green()) << 8 | quint32(C.blue()) << 16;
}

}   // namespace

// Works as a small state machine: updateState only notes what changed, the Select methods emit
// objects when a shape or a text is about to use them, and Add is the one way into the body. Code
// that adds a drawing record must call FlushText first, or text painted earlier would end up above
// the new drawing.
class TEmfPaintEngine : public QPaintEngine {
public:
    TEmfPaintEngine(QSize Size, int Resolution, TEmfRecords Records)
        : QPaintEngine(QPaintEngine::AllFeatures), FSize(Size), FResolution(Resolution)
    {
        if (Records == TEmfRecords::InMemory)
            return;
        const int fd = PrivateTempDir::openUnnamedFile();
        FSpool = std::make_unique<QFile>();
        // Unbuffered: a write the disk refuses fails at once, with the system's reason at hand.
        if (!FSpool->open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            throw EQORError(u"Nie można utworzyć pliku tymczasowego w folderze:\n%1"_s.arg(PrivateTempDir::path()));
        }
    }

    int RecordCount() const { return FRecords; }
    QString Failure() const { return FFailure; }

    // Gives out the header and then the body, and refuses if painting has not ended or a failure
    // is on record. A false from Write stops the copying at once; the pieces already handed over
    // stay with the receiver.
    bool WriteTo(const std::function<bool(QByteArrayView)>& Write)
    {
        if (FHeader.isEmpty() || !FFailure.isEmpty() || !Write(FHeader))
            return false;
        if (!FSpool)
            return Write(FBody);
        if (!FSpool->seek(0))
            return Unreadable();
        for (qint64 copied = 0; copied < FBodySize;) {
            // The read is capped by the counted size, and an empty piece before that size is
            // reached means the file could not be read back.
            const QByteArray piece = FSpool->read(std::min<qint64>(kPiece, FBodySize - copied));
            if (piece.isEmpty())
                return Unreadable();
            if (!Write(piece))
                return false;
            copied += piece.size();
        }
        return true;
    }

    bool begin(QPaintDevice*) override
    {
        FBody.clear();
        FBodySize = 0;
        FHeader.clear();
        FFailure.clear();
        if (FSpool && !(FSpool->seek(0) && FSpool->resize(0)))
            Unwritable();
        FRecords = 0;
        FBounds = QRect();
        FNextHandle = 1;
        FPenHandle = FBrushHandle = FFontHandle = 0;
        // These two come before any text: the background of letters stays unpainted, and positions
        // refer to the baseline.
        Add(TRecord(EMR_SETBKMODE).U32(kTransparent));
        Add(TRecord(EMR_SETTEXTALIGN).U32(kTaBaseline));
        return true;
    }

    bool end() override
    {
        // A run still waiting for a neighbour would be lost if the closing record went in first.
        FlushText();
        Add(TRecord(EMR_EOF).U32(0).U32(16).U32(20));
        if (FSpool)
            Spill();
        // The header goes first but counts the whole file.
        const int w = FSize.width(), h = FSize.height();
        // The frame is measured in hundredths of a millimetre: at 96 dpi, 96 pixels are one inch,
        // or 2540.
        const auto hundredthsMm = [this](int Pixels) { return int(std::lround(Pixels * 2540.0 / FResolution)); };
        TRecord header(EMR_HEADER);
        // Bounds are cut to the page, and a painting that touched nothing gets an empty rectangle,
        // written as 0, 0, -1, -1.
        const QRect bounds = FBounds.isValid() ? FBounds.intersected(QRect(0, 0, w, h)) : QRect(0, 0, 0, 0);
        header.Rect(bounds);
        header.Rect(QRect(QPoint(0, 0), QPoint(hundredthsMm(w) - 1, hundredthsMm(h) - 1)));
        header.U32(0x464D4520).U32(0x10000);
        const int headerSize = 108;
        // FBodySize counts the body wherever it lies, in memory or on disk. The header adds its
        // own 108 bytes and itself as one more record.
        header.U32(quint32(headerSize + FBodySize)).U32(quint32(FRecords + 1));
        // Index 0 is reserved in the handle table and our numbers start at 1, so the next free
        // number is also the table's length: three objects leave it at 4.
        header.U16(quint16(FNextHandle)).U16(0);
        header.U32(0).U32(0).U32(0);
        // Reference device: its size in pixels and in millimetres.
        header.I32(w).I32(h).I32(int(std::lround(w * 25.4 / FResolution))).I32(int(std::lround(h * 25.4 / FResolution)));
        header.U32(0).U32(0).U32(0);
        // The device size once more, in micrometres, for readers that want it finer than whole
        // millimetres.
        header.U32(quint32(std::lround(w * 25400.0 / FResolution))).U32(quint32(std::lround(h * 25400.0 / FResolution)));
        FHeader = header.Finish();
        ++FRecords;
        return true;
    }

    void updateState(const QPaintEngineState& State) override
    {
        const QPaintEngine::DirtyFlags f = State.state();
        if (f & DirtyTransform)
            FTransform = State.transform();
        if (f & DirtyPen)
            FPen = State.pen();
        if (f & DirtyBrush)
            FBrush = State.brush();
        if (f & DirtyFont)
            FFont = State.font();
        // Pen widths and font sizes are written in device pixels, so a new transform makes both
        // out of date. A brush is written as a plain colour and does not depend on it.
        if (f & (DirtyPen | DirtyTransform))
            FPenDirty = true;
        if (f & DirtyBrush)
            FBrushDirty = true;
        if (f & (DirtyFont | DirtyTransform))
            FFontDirty = true;
    }

    void drawPath(const QPainterPath& Path) override
    {
        // The polygons come out already transformed, so Shape takes device coordinates, as it does
        // from drawPolygon.
        const QList<QPolygonF> polygons = Path.toSubpathPolygons(FTransform);
        for (const QPolygonF& p : polygons)
            Shape(p, Path.fillRule(), p.isClosed() || FBrush.style() != Qt::NoBrush);
    }

    void drawPolygon(const QPointF* Points, int Count, PolygonDrawMode Mode) override
    {
        QPolygonF p(Count);
        std::copy(Points, Points + Count, p.begin());
        p = FTransform.map(p);
        if (Mode == PolylineMode) {
            SelectPen(true);
            Poly(EMR_POLYLINE, p);
        } else {
            Shape(p, Mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill, true);
        }
    }

    void drawRects(const QRectF* Rects, int Count) override
    {
        for (int i = 0; i < Count; ++i)
            drawPolygon(QPolygonF(Rects[i]).constData(), 4, OddEvenMode);
    }

    void drawLines(const QLineF* Lines, int Count) override
    {
        for (int i = 0; i < Count; ++i) {
            const QPointF p[2] = {Lines[i].p1(), Lines[i].p2()};
            drawPolygon(p, 2, PolylineMode);
        }
    }

    // Glyphs placed one by one on a baseline join into one text record with their
    // advances, so a caption stays one text.
    void drawTextItem(const QPointF& Point, const QTextItem& Item) override
    {
        const QString text = Item.text();
        if (text.isEmpty())
            return;
        const QFont font = Item.font();
        const QPointF at = FTransform.map(Point);
        // The length of a horizontal unit after the transform. It stays right under rotation,
        // where m11 alone would shrink.
        const qreal scale = std::hypot(FTransform.m11(), FTransform.m12());
        const bool upright = std::abs(FTransform.m12()) < 1e-9 && FTransform.m11() > 0;
        const QFontMetricsF metrics(font, static_cast<QPaintDevice*>(paintDevice()));
        const qreal em = std::max<qreal>(1, metrics.height() * scale);
        // Joins only text of the same font, colour and transform on the same baseline. The new
        // piece may start a quarter of em before the run's end and less than one and a half after
        // it: with em 20 and the end at 100, from 95 to just under 130.
        const bool joins = !FRun.Text.isEmpty() && upright && FRun.Upright && FRun.Font == font
                           && FRun.Color == FPen.color() && FRun.Transform == FTransform
                           && std::abs(at.y() - FRun.At.y()) < 0.5 && at.x() >= FRun.End - em * 0.25
                           && at.x() - FRun.End < em * 1.5;
        if (!joins) {
            FlushText();
            FRun = TTextRun{at, {}, {}, font, FPen.color(), FTransform, at.x(), metrics.ascent() * scale,
                            metrics.descent() * scale, upright};
        } else if (at.x() - FRun.End > em * 0.25 && !FRun.Text.endsWith(u' ')) {
            FRun.Text += u' ';
            FRun.Xs << FRun.End;
        }
        qreal x = at.x();
        // Each character adds exactly one entry to Xs; FlushText relies on both lists having the
        // same length.
        for (QChar c : text) {
            FRun.Text += c;
            FRun.Xs << x;
            x += metrics.horizontalAdvance(c) * scale;
        }
        FRun.End = x;
        // Rotated or mirrored text cannot be joined by comparing x alone, so it goes out at once
        // as a record of its own.
        if (!upright)
            FlushText();
    }

    void drawPixmap(const QRectF& R, const QPixmap& Pixmap, const QRectF& Source) override
    {
        drawImage(R, Pixmap.toImage(), Source, Qt::AutoColor);
    }

    void drawImage(const QRectF& R, const QImage& Image, const QRectF& Source, Qt::ImageConversionFlags) override
    {
        // ARGB32 holds colours not multiplied by alpha, which is what the blending below expects.
        const QImage img = Image.copy(Source.toAlignedRect()).convertToFormat(QImage::Format_ARGB32);
        if (img.isNull())
            return;
        // Keeps the painting order: text drawn before the image must stay beneath it.
        FlushText();
        const QRect dest = FTransform.mapRect(R).toAlignedRect();
        // Bottom-up rows of 32-bit pixels; transparent pixels land on white paper.
        QByteArray bits;
        bits.reserve(qsizetype(img.width()) * img.height() * 4);
        for (int y = img.height() - 1; y >= 0; --y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                const int a = qAlpha(row[x]);
                // Mixes with white by alpha: black at alpha 128 gives 127, alpha 0 gives 255, and
                // alpha 255 leaves the colour alone.
                auto blend = [a](int C) { return char((C * a + 255 * (255 - a)) / 255); };
                bits.append(blend(qBlue(row[x])));
                bits.append(blend(qGreen(row[x])));
                bits.append(blend(qRed(row[x])));
                bits.append('\0');
            }
        }
        TRecord r(EMR_STRETCHDIBITS);
        r.Rect(dest).I32(dest.x()).I32(dest.y()).I32(0).I32(0).I32(img.width()).I32(img.height());
        // Offsets count from the start of the record: 80 bytes of fixed fields, a 40-byte bitmap
        // header, then the pixels at 120. A field added above would shift all of them.
        r.U32(80).U32(40).U32(120).U32(quint32(bits.size())).U32(0).U32(kSrcCopy).I32(dest.width()).I32(dest.height());
        // The positive height tells readers that the rows run from the bottom up, matching the
        // loop above. At 32 bits a pixel no row needs padding.
        r.U32(40).I32(img.width()).I32(img.height()).U16(1).U16(32).U32(0).U32(quint32(bits.size()));
        r.I32(0).I32(0).U32(0).U32(0);
        r.Bytes(bits);
        Add(std::move(r));
        Touch(dest);
    }

    void drawTiledPixmap(const QRectF& R, const QPixmap& Pixmap, const QPointF&) override
    {
        drawPixmap(R, Pixmap, QRectF(Pixmap.rect()));
    }

    Type type() const override { return QPaintEngine::User; }

private:
    struct TTextRun {
        QPointF At;
        QString Text;
        QList<qreal> Xs;   // where each character begins
        QFont Font;
        QColor Color;
        QTransform Transform;
        qreal End = 0;
        qreal Ascent = 0, Descent = 0;
        bool Upright = true;
    };

    void FlushText()
    {
        if (FRun.Text.isEmpty())
            return;
        TTextRun run = std::move(FRun);
        FRun = TTextRun();
        // SelectFont takes size and angle from FTransform, which may have changed since the run
        // began, so the run's own transform is put in for that call.
        const QTransform saved = FTransform;
        FTransform = run.Transform;
        SelectFont(run.Font);
        FTransform = saved;
        if (!FTextColorSet || FTextColor != run.Color) {
            FTextColor = run.Color;
            FTextColorSet = true;
            Add(TRecord(EMR_SETTEXTCOLOR).U32(ColorRef(FTextColor)));
        }
        QList<qint32> dx;
        for (qsizetype i = 0; i < run.Xs.size(); ++i) {
            const qreal next = i + 1 < run.Xs.size() ? run.Xs[i + 1] : run.End;
            // Advances are differences of rounded positions, so rounding errors do not add up.
            // Starts at 10.4, 15.8 and 21.2 with the end at 26.6 give 6, 5 and 6, together 17, the
            // distance from 10 to 27; rounding each width of 5.4 would give 15.
            dx << qint32(std::lround(next) - std::lround(run.Xs[i]));
        }
        const int x0 = int(std::lround(run.At.x())), y0 = int(std::lround(run.At.y()));
        const QRect box(QPoint(x0, int(std::floor(run.At.y() - run.Ascent))),
                        QPoint(int(std::lround(run.End)), int(std::ceil(run.At.y() + run.Descent))));
        TRecord r(EMR_EXTTEXTOUTW);
        r.Rect(box).U32(kGmCompatible).F32(1.0f).F32(1.0f);
        // The fixed fields written below take 76 bytes, and the string follows them directly.
        const int stringOffset = 76;
        QByteArray utf16;
        for (QChar c : run.Text) {
            utf16.append(char(c.unicode() & 0xFF));
            utf16.append(char(c.unicode() >> 8));
        }
        // The advances after the string must start on a four-byte boundary: three characters take
        // 6 bytes, are padded to 8, and the advances begin at 84. The character count in the
        // record leaves the padding out.
        while (utf16.size() % 4)
            utf16.append('\0');
        r.I32(x0).I32(y0);
        r.U32(quint32(run.Text.size())).U32(stringOffset).U32(0).Rect(QRect(QPoint(0, 0), QPoint(-1, -1)));
        r.U32(quint32(stringOffset + utf16.size()));
        r.Bytes(utf16);
        for (qint32 d : dx)
            r.I32(d);
        Add(std::move(r));
        Touch(box);
    }

    void Add(TRecord R)
    {
        const QByteArray bytes = R.Finish();
        FBody += bytes;
        FBodySize += bytes.size();
        ++FRecords;
        // The size fields have 32 bits, so a larger body could not be described by the header. An
        // earlier failure keeps its message.
        if (FBodySize > kMostRecordBytes && FFailure.isEmpty())
            FFailure = u"Metaplik byłby większy niż 4 GB, a tyle jego format nie mieści."_s;
        if (FSpool && FBody.size() >= kPiece)
            Spill();
    }

    // The records made so far go to disk; once one could not, the rest are dropped.
    void Spill()
    {
        // Cleared first, so that Unwritable does not report a reason left over from some earlier
        // call.
        errno = 0;
        if (FFailure.isEmpty() && FSpool->write(FBody) != FBody.size())
            Unwritable();
        // Only the buffer is emptied; FBodySize goes on counting for the header.
        FBody.resize(0);
    }
    void Unwritable()
    {
        // Read before anything else, because the calls that follow may change errno.
        const int error = errno;
        const QString folder = PrivateTempDir::path();
        FFailure = u"Błąd zapisu pliku tymczasowego w folderze \"%1\"."_s.arg(folder);
        if (error != 0)
            FFailure += u'\n' + WriteErrorReason(error, folder + u"/"_s, false);
    }
    bool Unreadable()
    {
        FFailure = u"Błąd odczytu pliku tymczasowego w folderze \"%1\"."_s.arg(PrivateTempDir::path());
        return false;
    }
    void Touch(const QRect& R) { FBounds = FBounds.isValid() ? FBounds.united(R.normalized()) : R.normalized(); }

    quint32 NewHandle() { return FNextHandle++; }

    // The order matters: the new object is selected before the old one is deleted, as an object
    // still in use must not be deleted. A Handle of 0 means there is no old one.
    void Replace(quint32& Handle, TRecord Create, quint32 NewOne)
    {
        Add(std::move(Create));
        Add(TRecord(EMR_SELECTOBJECT).U32(NewOne));
        if (Handle)
            Add(TRecord(EMR_DELETEOBJECT).U32(Handle));
        Handle = NewOne;
    }

    void SelectPen(bool Visible)
    {
        // No outline still has to be written as a null pen, or the pen selected last would go on
        // drawing.
        if (!Visible || FPen.style() == Qt::NoPen) {
            if (FPenState != 1) {
                Add(TRecord(EMR_SELECTOBJECT).U32(kNullPen));
                FPenState = 1;
            }
            return;
        }
        if (!FPenDirty && FPenState == 2)
            return;
        const qreal scale = std::hypot(FTransform.m11(), FTransform.m12());
        // A cosmetic pen stays one pixel wide at any scale. Others are scaled but never vanish:
        // 0.3 at scale 2 is 0.6 and rounds to 1.
        const int width = FPen.isCosmetic() ? 1 : std::max(1, int(std::lround(FPen.widthF() * scale)));
        const quint32 style = FPen.style() == Qt::DashLine ? 1 : FPen.style() == Qt::DotLine ? 2 : 0;
        // Handles are reused by number once deleted: a new one is made before the old goes.
        const quint32 h = NewHandle();
        Replace(FPenHandle, TRecord(EMR_CREATEPEN).U32(h).U32(style).I32(width).I32(0).U32(ColorRef(FPen.color())), h);
        FPenDirty = false;
        FPenState = 2;
    }

    void SelectBrush(bool Filled)
    {
        if (!Filled || FBrush.style() == Qt::NoBrush) {
            if (FBrushState != 1) {
                Add(TRecord(EMR_SELECTOBJECT).U32(kNullBrush));
                FBrushState = 1;
            }
            return;
        }
        if (!FBrushDirty && FBrushState == 2)
            return;
        const quint32 h = NewHandle();
        // Only the brush's colour is written, as a solid fill; patterns and gradients are not
        // carried over.
        Replace(FBrushHandle, TRecord(EMR_CREATEBRUSHINDIRECT).U32(h).U32(0).U32(ColorRef(FBrush.color())).U32(0), h);
        FBrushDirty = false;
        FBrushState = 2;
    }

    void SelectFont(const QFont& Font)
    {
        const qreal scale = std::hypot(FTransform.m11(), FTransform.m12());
        // A font sized in points is converted through the resolution: 12 points at 96 dpi are 16
        // pixels.
        qreal pixels = Font.pixelSize() > 0 ? Font.pixelSize() : Font.pointSizeF() * FResolution / 72.0;
        pixels *= scale;
        // A negative height asks for the size of the characters themselves, without the extra
        // leading a positive one would include.
        const int height = -std::max(1, int(std::lround(pixels)));
        // Tenths of a degree, counter-clockwise, whereas Qt's angles grow clockwise because y
        // points down; hence the minus. A quarter turn clockwise gives -900.
        const int escapement = int(std::lround(-std::atan2(FTransform.m12(), FTransform.m11()) * 1800 / M_PI));
        const QString face = Font.family();
        if (FFontHandle && !FFontDirty && height == FFontHeight && face == FFontFace && Font.bold() == FFontBold
            && Font.italic() == FFontItalic && escapement == FFontEscapement)
            return;
        TRecord r(EMR_EXTCREATEFONTINDIRECTW);
        const quint32 h = NewHandle();
        r.U32(h).I32(height).I32(0).I32(escapement).I32(escapement).I32(Font.bold() ? 700 : 400);
        r.U8(Font.italic()).U8(Font.underline()).U8(Font.strikeOut()).U8(238).U8(0).U8(0).U8(0).U8(0);
        // The name field is always 32 units long, and the last one stays zero, so a longer family
        // name is cut to 31.
        for (int i = 0; i < 32; ++i)
            r.U16(i < face.size() && i < 31 ? face.at(i).unicode() : 0);
        Replace(FFontHandle, std::move(r), h);
        FFontHeight = height;
        FFontFace = face;
        FFontBold = Font.bold();
        FFontItalic = Font.italic();
        FFontEscapement = escapement;
        FFontDirty = false;
    }

    void Poly(quint32 Type, const QPolygonF& P)
    {
        FlushText();
        // Fewer than two points draw nothing; the held text has been written by then all the same.
        if (P.size() < 2)
            return;
        const QPolygon q = P.toPolygon();
        const QRect box = q.boundingRect();
        TRecord r(Type);
        r.Rect(QRect(box.topLeft(), box.bottomRight())).U32(quint32(q.size()));
        for (const QPoint& p : q)
            r.I32(p.x()).I32(p.y());
        Add(std::move(r));
        Touch(box);
    }

    void Shape(const QPolygonF& P, Qt::FillRule, bool Closed)
    {
        const bool filled = Closed && FBrush.style() != Qt::NoBrush;
        SelectBrush(filled);
        SelectPen(true);
        Poly(filled ? EMR_POLYGON : EMR_POLYLINE, P);
    }

    QSize FSize;
    int FResolution;
    QByteArray FHeader;
    QByteArray FBody;   // every record, or those not yet on disk
    qint64 FBodySize = 0;
    std::unique_ptr<QFile> FSpool;
    QString FFailure;
    int FRecords = 0;
    QRect FBounds;
    // Starts at 1, so that 0 in the handle fields below can mean that no object has been made yet.
    quint32 FNextHandle = 1;
    QTransform FTransform;
    QPen FPen;
    QBrush FBrush;
    QFont FFont;
    bool FPenDirty = true, FBrushDirty = true, FFontDirty = true;
    int FPenState = 0, FBrushState = 0;   // 0 unknown, 1 none, 2 our own
    quint32 FPenHandle = 0, FBrushHandle = 0, FFontHandle = 0;
    int FFontHeight = 0, FFontEscapement = 0;
    QString FFontFace;
    bool FFontBold = false, FFontItalic = false;
    QColor FTextColor;
    bool FTextColorSet = false;
    TTextRun FRun;
};

// An empty size becomes one pixel and a resolution that is not positive becomes 96, so the
// header's divisions by the resolution are always possible.
TEmfPaintDevice::TEmfPaintDevice(QSize Size, int Resolution, TEmfRecords Records)
    : FSize(Size.expandedTo(QSize(1, 1))), FResolution(Resolution > 0 ? Resolution : 96),
      FEngine(std::make_unique<TEmfPaintEngine>(FSize, FResolution, Records))
{
}

TEmfPaintDevice::~TEmfPaintDevice() = default;

QPaintEngine* TEmfPaintDevice::paintEngine() const
{
    return FEngine.get();
}

// Gathers the whole file in memory. The result is empty before painting has ended or once a
// failure was recorded; for large files WriteTo avoids the second copy.
QByteArray TEmfPaintDevice::Data() const
{
    QByteArray file;
    FEngine->WriteTo([&file](QByteArrayView Piece) {
        file += Piece;
        return true;
    });
    return file;
}

// Each piece is valid only during the call to Write; a receiver that needs it longer must copy it.
bool TEmfPaintDevice::WriteTo(const std::function<bool(QByteArrayView)>& Write) const
{
    return FEngine->WriteTo(Write);
}

QString TEmfPaintDevice::Failure() const
{
    return FEngine->Failure();
}

int TEmfPaintDevice::RecordCount() const
{
    return FEngine->RecordCount();
}

// QPainter and the font metrics size things by these answers, so they use the same size and
// resolution as the header. One unit is one pixel, and 96 pixels at 96 dpi are reported as 25
// millimetres.
int TEmfPaintDevice::metric(PaintDeviceMetric Metric) const
{
    switch (Metric) {
    case PdmWidth: return FSize.width();
    case PdmHeight: return FSize.height();
    case PdmWidthMM: return int(std::lround(FSize.width() * 25.4 / FResolution));
    case PdmHeightMM: return int(std::lround(FSize.height() * 25.4 / FResolution));
    case PdmNumColors: return 0x7fffffff;
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return FResolution;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
    default: return QPaintDevice::metric(Metric);
    }
}
