/*
 * Provides a splitter whose handles paint a small hot spot in their middle. A left press and
 * release both inside the spot call togglePane. Any other mouse input reaches the normal drag
 * handling only when the splitter was made draggable. togglePane moves the collapsing pane's whole
 * size to a neighbouring pane and back, remembering the size it had before collapsing. The handle
 * reads the owner's private flag and calls togglePane, which the friend declaration allows.
 */
#include "app/widgets/HotSpotSplitter.h"

#include <QMouseEvent>
#include <algorithm>
#include <QPainter>
#include <QSplitterHandle>

namespace Quillon {

class HotSpotHandle : public QSplitterHandle {
public:
    HotSpotHandle(Qt::Orientation orientation, HotSpotSplitter* parent)
        : QSplitterHandle(orientation, parent), m_owner(parent)
    {
        // The cursor is chosen once, at construction: a split cursor only when the bar can be
        // dragged.
        setCursor(m_owner->m_draggable ? (orientation == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor)
                                     : Qt::ArrowCursor);
    }

    QRect hotSpot() const
    {
        constexpr int length = 48;
        // The spot is 48 pixels long, centred along the bar and as thick as the bar: on a
        // 400-pixel-high handle it spans y 176 to 224.
        return orientation() == Qt::Horizontal ? QRect(0, (height() - length) / 2, width(), length)
                                               : QRect((width() - length) / 2, 0, length, height());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        const QRect spot = hotSpot();
        p.fillRect(spot.adjusted(1, 1, -1, -1), QColor(0x87, 0x87, 0x87));
        // Three dots show where to click.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        const QPoint c = spot.center();
        for (int i = -1; i <= 1; ++i) {
            const QPoint dot = orientation() == Qt::Horizontal ? c + QPoint(0, i * 8) : c + QPoint(i * 8, 0);
            p.drawEllipse(dot, 1, 1);
        }
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        // A press on the spot is kept from the base class so it never starts a drag.
        m_pressedOnSpot = e->button() == Qt::LeftButton && hotSpot().contains(e->position().toPoint());
        if (!m_pressedOnSpot && m_owner->m_draggable)
            QSplitterHandle::mousePressEvent(e);
    }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!m_pressedOnSpot && m_owner->m_draggable)
            QSplitterHandle::mouseMoveEvent(e);
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (m_pressedOnSpot) {
            m_pressedOnSpot = false;
            // Releasing outside the spot cancels the toggle.
            if (hotSpot().contains(e->position().toPoint()))
                m_owner->togglePane();
            return;
        }
        if (m_owner->m_draggable)
            QSplitterHandle::mouseReleaseEvent(e);
    }

private:
    HotSpotSplitter* m_owner;
    bool m_pressedOnSpot = false;
};

HotSpotSplitter::HotSpotSplitter(Qt::Orientation orientation, int collapsingPane, bool draggable, QWidget* parent)
    : QSplitter(orientation, parent), m_collapsingPane(collapsingPane), m_draggable(draggable)
{
    setChildrenCollapsible(false);
}

QSplitterHandle* HotSpotSplitter::createHandle() { return new HotSpotHandle(orientation(), this); }

bool HotSpotSplitter::paneCollapsed() const
{
    const QList<int> s = sizes();
    return m_collapsingPane < s.size() && s[m_collapsingPane] == 0;
}

void HotSpotSplitter::togglePane()
{
    QList<int> s = sizes();
    if (m_collapsingPane >= s.size() || s.size() < 2)
        return;
    // The neighbour that takes the space is pane 1 for pane 0, otherwise the pane before. Example:
    // sizes [300, 200] with pane 1 collapsing become [500, 0], remembering 200; the next toggle
    // restores [300, 200].
    const int other = m_collapsingPane == 0 ? 1 : m_collapsingPane - 1;
    if (s[m_collapsingPane] > 0) {
        m_restoreSize = s[m_collapsingPane];
        s[other] += s[m_collapsingPane];
        s[m_collapsingPane] = 0;
    } else {
        const QSize hint = widget(m_collapsingPane)->sizeHint();
        // The size hint is used only when no size was remembered, for instance when the pane was
        // at zero before any toggle.
        const int back = m_restoreSize > 0 ? m_restoreSize : (orientation() == Qt::Horizontal ? hint.width() : hint.height());
        s[m_collapsingPane] = back;
        // Clamped so a neighbour smaller than the restored size ends at 0 rather than going
        // negative.
        s[other] = std::max(0, s[other] - back);
    }
    // setSizes honours a size of 0 only for a collapsible pane; the other panes stay whole.
    setCollapsible(m_collapsingPane, true);
    setSizes(s);
}

} // namespace Quillon
