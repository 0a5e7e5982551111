/*
 * Passes real pictures through unchanged; a null one becomes a transparent pixel.
 */
#include "platform/TextDocumentPicture.h"

QImage PictureForTextDocument(const QImage& Picture)
{
    if (!Picture.isNull())
        return Picture;
    QImage none(1, 1, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with uninitialised pixels.
    none.fill(Qt::transparent);
    return none;
}
