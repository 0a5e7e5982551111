#pragma once

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>

// Puts SourceRect of Source (device pixels) at Pos (the painter's coordinates)
// as a plain copy of rows, split in slices copied at once by a few threads, when
// the painter paints with the raster engine into an image of Source's format,
// moved by whole device pixels, and the part it may touch is large and made of
// rectangles. Returns false, touching nothing, when it does not: the caller draws.
bool CopyImageRowsInBands(QPainter& Painter, const QPoint& Pos, const QImage& Source, const QRect& SourceRect);
