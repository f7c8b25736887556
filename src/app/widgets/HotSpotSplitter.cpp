#include "app/widgets/HotSpotSplitter.h"

#include <QMouseEvent>
#include <algorithm>
#include <QPainter>
#include <QSplitterHandle>

namespace Quillon {

class HotSpotHandle : public QSplitterHandle {
public:
    HotSpotHandle(Qt::Orientation orientation, HotSpotSplitter* parent)
        : QSplitterHandle(orientation, parent), owner_(parent)
    {
        setCursor(owner_->draggable_ ? (orientation == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor)
                                     : Qt::ArrowCursor);
    }

    QRect hotSpot() const
    {
        constexpr int length = 48;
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
        pressedOnSpot_ = e->button() == Qt::LeftButton && hotSpot().contains(e->position().toPoint());
        if (!pressedOnSpot_ && owner_->draggable_)
            QSplitterHandle::mousePressEvent(e);
    }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!pressedOnSpot_ && owner_->draggable_)
            QSplitterHandle::mouseMoveEvent(e);
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (pressedOnSpot_) {
            pressedOnSpot_ = false;
            if (hotSpot().contains(e->position().toPoint()))
                owner_->togglePane();
            return;
        }
        if (owner_->draggable_)
            QSplitterHandle::mouseReleaseEvent(e);
    }

private:
    HotSpotSplitter* owner_;
    bool pressedOnSpot_ = false;
};

HotSpotSplitter::HotSpotSplitter(Qt::Orientation orientation, int collapsingPane, bool draggable, QWidget* parent)
    : QSplitter(orientation, parent), collapsingPane_(collapsingPane), draggable_(draggable)
{
    setChildrenCollapsible(false);
}

QSplitterHandle* HotSpotSplitter::createHandle() { return new HotSpotHandle(orientation(), this); }

bool HotSpotSplitter::paneCollapsed() const
{
    const QList<int> s = sizes();
    return collapsingPane_ < s.size() && s[collapsingPane_] == 0;
}

void HotSpotSplitter::togglePane()
{
    QList<int> s = sizes();
    if (collapsingPane_ >= s.size() || s.size() < 2)
        return;
    const int other = collapsingPane_ == 0 ? 1 : collapsingPane_ - 1;
    if (s[collapsingPane_] > 0) {
        restoreSize_ = s[collapsingPane_];
        s[other] += s[collapsingPane_];
        s[collapsingPane_] = 0;
    } else {
        const QSize hint = widget(collapsingPane_)->sizeHint();
        const int back = restoreSize_ > 0 ? restoreSize_ : (orientation() == Qt::Horizontal ? hint.width() : hint.height());
        s[collapsingPane_] = back;
        s[other] = std::max(0, s[other] - back);
    }
    // setSizes honours a size of 0 only for a collapsible pane; the other panes stay whole.
    setCollapsible(collapsingPane_, true);
    setSizes(s);
}

} // namespace Quillon
