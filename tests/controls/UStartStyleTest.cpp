// The program's style reads the overflow arrows of its bars only when one is drawn,
// and draws them as the platform's style does.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

#include "foundation/controls/UStartStyle.h"

using namespace Qt::StringLiterals;

namespace {

// Renders an icon at a given size, because QIcon has no comparison of its own while QImage
// compares pixel by pixel.
QImage picture(const QIcon& Icon, int Size)
{
    return Icon.pixmap(QSize(Size, Size)).toImage();
}

TEST(StartStyleTest, OverflowArrowsAreTheBaseStylesPictures)
{
    const QString name = QApplication::style()->name();
    // Two separate instances of the same named style: one goes to TStartStyle, the other stays
    // outside it as the reference, so the expected pictures do not pass through the tested code.
    TStartStyle style(QStyleFactory::create(name));
    std::unique_ptr<QStyle> base(QStyleFactory::create(name));
    for (QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton})
        for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            SCOPED_TRACE(testing::Message() << which << " " << direction);
            QStyleOption option;
            // The direction travels in the option, since an overflow arrow may look different in a
            // right-to-left layout.
            option.direction = direction;
            const QIcon deferred = style.standardIcon(which, &option);
            const QIcon expected = base->standardIcon(which, &option);
            ASSERT_FALSE(expected.isNull());
            // Asked before anything has been drawn from the icon, so it must already present
            // itself as non-empty and with the right sizes.
            EXPECT_FALSE(deferred.isNull());
            EXPECT_EQ(deferred.availableSizes(), expected.availableSizes());
            for (int size : {8, 16})
                EXPECT_EQ(picture(deferred, size), picture(expected, size));
            // A copy (as a button keeps it) draws the same.
            const QIcon copy = deferred;
            EXPECT_EQ(picture(copy, 16), picture(expected, 16));
        }
    // Other icons are the base style's own.
    EXPECT_EQ(picture(style.standardIcon(QStyle::SP_DialogOkButton), 16),
              picture(base->standardIcon(QStyle::SP_DialogOkButton), 16));
}

TEST(StartStyleTest, ABarTooNarrowForItsButtonsShowsItsOverflowArrow)
{
    // Must be read before the start style is installed: it names both the reference style and the
    // one to go back to at the end.
    const QString name = QApplication::style()->name();
    InstallStartStyle();
    ASSERT_TRUE(qobject_cast<TStartStyle*>(QApplication::style()));
    {
        // The window lives in an inner block so that its widgets are gone before the application
        // style is switched back.
        QMainWindow window;
        auto* bar = window.addToolBar(u"Przyciski"_s);
        for (int i = 0; i < 12; ++i)
            bar->addAction(u"Polecenie %1"_s.arg(i));
        // Twelve text buttons cannot fit into 160 pixels, which forces the bar to show its
        // overflow button.
        window.resize(160, 120);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Qt's own object name for that button, the only handle on it from outside the bar.
        auto* more = bar->findChild<QToolButton*>(u"qt_toolbar_ext_button"_s);
        ASSERT_NE(more, nullptr);
        // The bar decides on the button during layout, so its visibility is awaited and not
        // assumed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return more->isVisible(); }));
        std::unique_ptr<QStyle> base(QStyleFactory::create(name));
        QStyleOption option;
        option.direction = more->layoutDirection();
        const QSize size = more->iconSize();
        EXPECT_FALSE(more->icon().isNull());
        EXPECT_EQ(more->icon().pixmap(size).toImage(),
                  base->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &option).pixmap(size).toImage());
    }
    // The other tests of this program keep the plain style.
    QApplication::setStyle(name);
}

}   // namespace
