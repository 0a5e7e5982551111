/*
 * Puts a proxy over the application's style that answers requests for an overflow arrow with a
 * deferred icon and hands the other icons straight to the base style.
 */
#include "foundation/controls/UStartStyle.h"

#include <QApplication>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>

#include "foundation/controls/UDeferredIcon.h"

namespace {
bool overflowArrow(QStyle::StandardPixmap Which)
{
    return Which == QStyle::SP_ToolBarHorizontalExtensionButton || Which == QStyle::SP_ToolBarVerticalExtensionButton;
}
}

TStartStyle::TStartStyle(QStyle* Base) : QProxyStyle(Base) {}

QIcon TStartStyle::standardIcon(StandardPixmap Which, const QStyleOption* Option, const QWidget* Widget) const
{
    if (!overflowArrow(Which))
        return QProxyStyle::standardIcon(Which, Option, Widget);
    const Qt::LayoutDirection direction =
        Option ? Option->direction : (Widget ? Widget->layoutDirection() : QGuiApplication::layoutDirection());
    // The closure can run long after this call, so it keeps the direction instead of the Option
    // pointer, and a guarded base that yields an empty icon once it is gone.
    return DeferredIcon([base = QPointer<QStyle>(baseStyle()), Which, direction]() -> QIcon {
        if (!base)
            return {};
        QStyleOption option;
        option.direction = direction;
        return base->standardIcon(Which, &option);
    });
}

void InstallStartStyle()
{
    if (!qApp || qobject_cast<TStartStyle*>(QApplication::style()))
        return;
    // The proxy owns its base, so it gets a new style of the same name.
    QStyle* base = QStyleFactory::create(QApplication::style()->name());
    if (!base)
        return;
    QApplication::setStyle(new TStartStyle(base));
}
