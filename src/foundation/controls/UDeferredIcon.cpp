/*
 * Wraps a function that makes an icon in a Qt icon engine, so the picture is produced at the first
 * paint, size query or null check. Each drawing and measuring call goes through icon(), which runs
 * the function once, keeps the result and forwards to it from then on.
 */
#include "foundation/controls/UDeferredIcon.h"

#include <QIconEngine>
#include <QPainter>

namespace {

class TDeferredIconEngine : public QIconEngine {
public:
    explicit TDeferredIconEngine(std::function<QIcon()> Make) : m_make(std::move(Make)) {}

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
        // Cloning runs no maker. A clone taken before first use makes its own icon later, one
        // taken afterwards starts with the finished one.
        auto* copy = new TDeferredIconEngine(m_make);
        copy->m_icon = m_icon;
        copy->m_made = m_made;
        return copy;
    }

private:
    const QIcon& icon()
    {
        if (!m_made) {
            // Set before the call, so a maker that is empty or returns a null icon is not asked
            // again.
            m_made = true;
            if (m_make)
                m_icon = m_make();
        }
        return m_icon;
    }

    std::function<QIcon()> m_make;
    QIcon m_icon;
    bool m_made = false;
};

}   // namespace

QIcon DeferredIcon(std::function<QIcon()> Make)
{
    return QIcon(new TDeferredIconEngine(std::move(Make)));
}
