#pragma once
// A semi-transparent layer laid over the main window while at least one modal dialog is open
// (and the session allows dimming). Nested dialogs dim once.
//
// The layer is a child widget covering the main window rather than a window of its own: a child
// is blended by Qt itself, so it dims without a compositing window manager (a separate window
// with an opacity turns solid black there), and it can never be stacked above the dialog.
#include <QPointer>
#include <QSet>
#include <QWidget>

class TDimmerForm : public QWidget {
    Q_OBJECT
public:
    explicit TDimmerForm(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

namespace Quillon {

// Watches every window of the application for modal dialogs opening and closing.
class ModalDimmer : public QObject {
    Q_OBJECT
public:
    static ModalDimmer& instance();
    // The window to cover (the main window).
    void setTarget(QWidget* mainWindow);
    QWidget* target() const { return m_target; }
    TDimmerForm* dimmer() const { return m_dimmer; }
    int openModalCount() const { return m_modals.size(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ModalDimmer();
    void update();
    QPointer<QWidget> m_target;
    QPointer<TDimmerForm> m_dimmer;
    QSet<QObject*> m_modals;
};

} // namespace Quillon
