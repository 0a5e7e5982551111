#include <gtest/gtest.h>
#include <QApplication>

#include "foundation/UQORUtils.h"

// Tests run with a Qt application object so that fonts, resources and
// queued calls behave as in the program; the offscreen platform needs no display.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    const int rc = RUN_ALL_TESTS();
    FreeAutoFreeList();
    return rc;
}
