// The yardstick of the start-up benchmark: the smallest Qt Widgets program,
// built with the same flags as the program.
#include <QApplication>
#include <QLabel>

#include "platform/FirstPaintProbe.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    FirstPaintProbe::InstallIfAsked();
    QLabel label(QStringLiteral("Witaj"));
    label.resize(320, 120);
    label.show();
    return app.exec();
}
