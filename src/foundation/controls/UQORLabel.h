#pragma once
#include <QLabel>

// A label that, unless Transparent, fills its whole area with its background
// colour, so nothing behind it needs painting. Not transparent by default.
class TQORLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
public:
    explicit TQORLabel(QWidget* Parent = nullptr);

    bool Transparent() const { return !autoFillBackground(); }
    void SetTransparent(bool Value);
};
