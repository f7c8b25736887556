#include "app/widgets/ActionButton.h"

namespace Quillon {

ActionButton::ActionButton(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(true); // Enter clicks the focused button, as in a dialog
    connect(this, &QPushButton::clicked, this, [this] {
        if (action_ && action_->isEnabled())
            action_->trigger();
    });
}

ActionButton::ActionButton(QAction* action, QWidget* parent) : ActionButton(parent)
{
    setAction(action);
}

void ActionButton::setAction(QAction* action)
{
    if (changed_)
        disconnect(changed_);
    action_ = action;
    if (action)
        changed_ = connect(action, &QAction::changed, this, &ActionButton::sync);
    sync();
}

void ActionButton::sync()
{
    if (!action_)
        return;
    setText(action_->text());
    setIcon(action_->icon());
    setToolTip(action_->toolTip() == action_->text() ? QString() : action_->toolTip());
    setEnabled(action_->isEnabled());
    setVisible(action_->isVisible());
}

} // namespace Quillon
