#pragma once
// A splitter whose bar carries a small hot spot in its middle: a click there collapses the
// pane next to the bar, a second click brings it back at its former size. The bar can be made
// fixed, so that the hot spot is the only thing it does.
#include <QSplitter>

namespace Quillon {

class HotSpotSplitter : public QSplitter {
    Q_OBJECT
public:
    // collapsingPane: index of the pane the hot spot collapses; draggable: whether the bar can
    // also be dragged.
    HotSpotSplitter(Qt::Orientation orientation, int collapsingPane, bool draggable, QWidget* parent = nullptr);

    bool paneCollapsed() const;
    void togglePane();

protected:
    QSplitterHandle* createHandle() override;

private:
    int m_collapsingPane;
    bool m_draggable;
    int m_restoreSize = 0;
    friend class HotSpotHandle;
};

} // namespace Quillon
