#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QPaintDevice>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class TEmfPaintEngine;

// Where a metafile's records wait while it is painted.
enum class TEmfRecords {
    InMemory,
    // A nameless file in the program's temporary folder: a metafile of many pages takes
    // no more memory than a page of it, and nothing of it outlives the program.
    OnDisk,
};

// An enhanced metafile (EMF) painted through QPainter: lines, polygons,
// rectangles, text as text records (UTF-16, with the font's face and height) and
// pictures as device-independent bitmaps. Pixels of the device are the
// metafile's logical units; Resolution (pixels per inch) sets its frame in
// 0.01 mm. Clipping, gradients and transparency are not recorded.
class TEmfPaintDevice : public QPaintDevice {
public:
    // Throws EQORError when the records are to go on disk and no file can be made for them.
    TEmfPaintDevice(QSize Size, int Resolution = 96, TEmfRecords Records = TEmfRecords::InMemory);
    ~TEmfPaintDevice() override;

    QPaintEngine* paintEngine() const override;
    // The whole file; complete once painting has ended.
    QByteArray Data() const;
    // Hands the whole file, header first, to Write piece by piece, once painting has ended.
    // False when Write refuses a piece, or when the records were not all kept (Failure()).
    bool WriteTo(const std::function<bool(QByteArrayView)>& Write) const;
    // Polish: why the records could not be kept: too many for the format, or the disk
    // would not take them or give them back ("" while they could).
    QString Failure() const;
    int RecordCount() const;

protected:
    int metric(PaintDeviceMetric Metric) const override;

private:
    QSize FSize;
    int FResolution;
    std::unique_ptr<TEmfPaintEngine> FEngine;
};
