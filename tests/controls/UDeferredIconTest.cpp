// An icon made only when it is first drawn or measured.
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "foundation/controls/UDeferredIcon.h"

namespace {

QIcon redSquare()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

TEST(DeferredIconTest, IsMadeOnceWhenFirstDrawnAndDrawsWhatItsMakerGives)
{
    int made = 0;
    const QIcon icon = DeferredIcon([&] {
        ++made;
        return redSquare();
    });
    EXPECT_EQ(made, 0);
    // Asking for a pixmap is what runs the maker. The images are compared, as QPixmap has no
    // comparison by content.
    EXPECT_EQ(icon.pixmap(QSize(16, 16)).toImage(), redSquare().pixmap(QSize(16, 16)).toImage());
    EXPECT_EQ(made, 1);
    // Size and null state are answered from the icon already made, so the count stays at 1.
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(16, 16)});
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(made, 1);
}

TEST(DeferredIconTest, AnEmptyMakeGivesANullIcon)
{
    // Whether the icon is null depends on what the maker returns; a missing maker counts as null
    // too.
    EXPECT_TRUE(DeferredIcon([] { return QIcon(); }).isNull());
    EXPECT_TRUE(DeferredIcon(nullptr).isNull());
}

}   // namespace
