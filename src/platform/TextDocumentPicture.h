#pragma once
#include <QImage>

// What a text document is given for a picture a page names. Qt's text layout opens the name
// of a picture itself when the answer for it is no picture, and a document with no viewer
// above it opens any name it is asked for: a FIFO there waits for ever, a device may act on
// being opened. Every viewer answers each picture with this: the picture, or for one it does
// not serve or cannot decode, one transparent pixel (shown as nothing, also as a background).
QImage PictureForTextDocument(const QImage& Picture);
