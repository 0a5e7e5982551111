#pragma once
#include <QByteArray>
#include <QPaintDevice>
#include <QSize>

#include <memory>

class TEmfPaintEngine;

// An enhanced metafile (EMF) painted through QPainter: lines, polygons,
// rectangles, text as text records (UTF-16, with the font's face and height) and
// pictures as device-independent bitmaps. Pixels of the device are the
// metafile's logical units; Resolution (pixels per inch) sets its frame in
// 0.01 mm. Clipping, gradients and transparency are not recorded.
class TEmfPaintDevice : public QPaintDevice {
public:
    TEmfPaintDevice(QSize Size, int Resolution = 96);
    ~TEmfPaintDevice() override;

    QPaintEngine* paintEngine() const override;
    // The whole file; complete once painting has ended.
    QByteArray Data() const;
    int RecordCount() const;

protected:
    int metric(PaintDeviceMetric Metric) const override;

private:
    QSize FSize;
    int FResolution;
    std::unique_ptr<TEmfPaintEngine> FEngine;
};
