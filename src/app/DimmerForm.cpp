/*
 * Dims the main window while a modal window is open. ModalDimmer is a single application-wide
 * event filter that keeps a set of the modal top-level windows that are shown. Each change to that
 * set re-runs update, which lays the translucent TDimmerForm over the target. That happens only
 * when the set is not empty, the session's DimOnModal is on, and the target is visible. Nothing
 * dims until setTarget has created the overlay.
 */
#include "app/DimmerForm.h"
#include "service/SessionState.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

TDimmerForm::TDimmerForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DimmerForm"));
    // The overlay takes no clicks and no focus, so input still reaches what lies under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void TDimmerForm::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), QColor(0xD9, 0xD9, 0xE1, 200)); // #D9D9E1 at 200 of 255
}

namespace Quillon {

ModalDimmer& ModalDimmer::instance()
{
    // Allocated once and never deleted, so the application filter stays installed to the end of
    // the run.
    static ModalDimmer* dimmer = new ModalDimmer; // watches the application for the whole run
    return *dimmer;
}

ModalDimmer::ModalDimmer()
{
    qApp->installEventFilter(this);
}

void ModalDimmer::setTarget(QWidget* mainWindow)
{
    m_target = mainWindow;
    // On a later call the same overlay is moved to the new window rather than a second one being
    // made.
    if (!m_dimmer)
        m_dimmer = new TDimmerForm(mainWindow);
    else
        m_dimmer->setParent(mainWindow);
    update();
}

bool ModalDimmer::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Keeps the overlay the target's size even while it is hidden.
    if (type == QEvent::Resize && watched == m_target && m_dimmer) {
        m_dimmer->setGeometry(m_target->rect());
        return false;
    }
    if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::Destroy)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // A destroyed object is removed by its QObject pointer, with no cast to QWidget.
    if (type == QEvent::Destroy || !w) {
        if (m_modals.remove(watched))
            update();
        return false;
    }
    if (!w->isWindow() || w == m_dimmer || !w->isModal())
        return false;
    // Show always counts as a change, even for a window already in the set; Hide counts only when
    // the window was there.
    const bool changed = type == QEvent::Show ? (m_modals.insert(w), true) : m_modals.remove(w);
    if (changed)
        update();
    return false;
}

void ModalDimmer::update()
{
    if (!m_dimmer)
        return;
    const bool dim = !m_modals.isEmpty() && Session().DimOnModal && m_target && m_target->isVisible();
    if (dim) {
        m_dimmer->setGeometry(m_target->rect());
        m_dimmer->raise();
        if (!m_dimmer->isVisible())
            m_dimmer->show();
    } else if (m_dimmer->isVisible()) {
        m_dimmer->hide();
    }
}

} // namespace Quillon
