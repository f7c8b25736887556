/*
 * Keeps a push button in step with one action. setAction swaps the action and its changed-signal
 * connection, then sync copies the action's text, icon, hint, enabled and visible state. A click
 * triggers the action only while it is enabled.
 */
#include "app/widgets/ActionButton.h"

namespace Quillon {

ActionButton::ActionButton(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(true); // Enter clicks the focused button, as in a dialog
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_action && m_action->isEnabled())
            m_action->trigger();
    });
}

ActionButton::ActionButton(QAction* action, QWidget* parent) : ActionButton(parent)
{
    setAction(action);
}

void ActionButton::setAction(QAction* action)
{
    // Drops the old action's connection, so a replaced action no longer drives this button's look.
    if (m_changed)
        disconnect(m_changed);
    m_action = action;
    if (action)
        m_changed = connect(action, &QAction::changed, this, &ActionButton::sync);
    sync();
}

void ActionButton::sync()
{
    if (!m_action)
        return;
    setText(m_action->text());
    setIcon(m_action->icon());
    // A hint that only repeats the caption is left empty rather than shown twice.
    setToolTip(m_action->toolTip() == m_action->text() ? QString() : m_action->toolTip());
    setEnabled(m_action->isEnabled());
    setVisible(m_action->isVisible());
}

} // namespace Quillon
