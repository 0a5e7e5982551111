#pragma once
// The program's style: the platform's own, except that the arrow icons of tool-bar
// and menu-bar overflow buttons are read from the style's pictures only when one is
// first drawn. Every bar makes such a button at once, hidden while the bar fits;
// reading its picture asks each image plugin whether it knows the file, so a start
// would load all of them (and libjpeg) for icons it does not show.
#include <QProxyStyle>

class TStartStyle : public QProxyStyle {
    Q_OBJECT

public:
    explicit TStartStyle(QStyle* Base);

    QIcon standardIcon(StandardPixmap Which, const QStyleOption* Option = nullptr,
                       const QWidget* Widget = nullptr) const override;
};

// Puts TStartStyle over the application's current style; call once the application exists.
void InstallStartStyle();
