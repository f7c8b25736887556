#pragma once
#include <QAction>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>

namespace Quillon {

// A push button that takes its caption, icon, hint and enabled state from an action and runs
// the action when clicked. Enter clicks it while it has the focus.
class ActionButton : public QPushButton {
    Q_OBJECT
public:
    explicit ActionButton(QWidget* parent = nullptr);
    ActionButton(QAction* action, QWidget* parent);
    void setAction(QAction* action);
    QAction* action() const { return m_action; }

private:
    void sync();
    QPointer<QAction> m_action;
    QMetaObject::Connection m_changed;
};

} // namespace Quillon
