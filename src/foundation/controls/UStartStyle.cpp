#include "foundation/controls/UStartStyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

// The base style's icon, asked for when the icon is first drawn or measured.
class TDeferredStandardIcon : public QIconEngine {
public:
    TDeferredStandardIcon(const QStyle* Style, QStyle::StandardPixmap Which, Qt::LayoutDirection Direction)
        : m_style(const_cast<QStyle*>(Style)), m_which(Which), m_direction(Direction)
    {
    }

    void paint(QPainter* Painter, const QRect& Rect, QIcon::Mode Mode, QIcon::State State) override
    {
        icon().paint(Painter, Rect, Qt::AlignCenter, Mode, State);
    }
    QSize actualSize(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override
    {
        return icon().actualSize(Size, Mode, State);
    }
    QPixmap pixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override
    {
        return icon().pixmap(Size, Mode, State);
    }
    QPixmap scaledPixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State, qreal Scale) override
    {
        return icon().pixmap(Size, Scale, Mode, State);
    }
    QList<QSize> availableSizes(QIcon::Mode Mode, QIcon::State State) override
    {
        return icon().availableSizes(Mode, State);
    }
    bool isNull() override { return icon().isNull(); }
    QIconEngine* clone() const override
    {
        auto* copy = new TDeferredStandardIcon(m_style, m_which, m_direction);
        copy->m_icon = m_icon;
        copy->m_read = m_read;
        return copy;
    }

private:
    const QIcon& icon()
    {
        if (!m_read && m_style) {
            m_read = true;
            QStyleOption option;
            option.direction = m_direction;
            m_icon = m_style->standardIcon(m_which, &option);
        }
        return m_icon;
    }

    QPointer<QStyle> m_style;
    QStyle::StandardPixmap m_which;
    Qt::LayoutDirection m_direction;
    QIcon m_icon;
    bool m_read = false;
};

bool overflowArrow(QStyle::StandardPixmap Which)
{
    return Which == QStyle::SP_ToolBarHorizontalExtensionButton || Which == QStyle::SP_ToolBarVerticalExtensionButton;
}

}   // namespace

TStartStyle::TStartStyle(QStyle* Base) : QProxyStyle(Base) {}

QIcon TStartStyle::standardIcon(StandardPixmap Which, const QStyleOption* Option, const QWidget* Widget) const
{
    if (!overflowArrow(Which))
        return QProxyStyle::standardIcon(Which, Option, Widget);
    const Qt::LayoutDirection direction =
        Option ? Option->direction : (Widget ? Widget->layoutDirection() : QGuiApplication::layoutDirection());
    return QIcon(new TDeferredStandardIcon(baseStyle(), Which, direction));
}

void InstallStartStyle()
{
    if (!qApp || qobject_cast<TStartStyle*>(QApplication::style()))
        return;
    QStyle* base = QStyleFactory::create(QApplication::style()->name());
    if (!base)
        return;
    QApplication::setStyle(new TStartStyle(base));
}
