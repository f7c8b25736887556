#include "app/DimmerForm.h"
#include "service/SessionState.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

TDimmerForm::TDimmerForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DimmerForm"));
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
    static ModalDimmer* dimmer = new ModalDimmer; // watches the application for the whole run
    return *dimmer;
}

ModalDimmer::ModalDimmer()
{
    qApp->installEventFilter(this);
}

void ModalDimmer::setTarget(QWidget* mainWindow)
{
    target_ = mainWindow;
    if (!dimmer_)
        dimmer_ = new TDimmerForm(mainWindow);
    else
        dimmer_->setParent(mainWindow);
    update();
}

bool ModalDimmer::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Resize && watched == target_ && dimmer_) {
        dimmer_->setGeometry(target_->rect());
        return false;
    }
    if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::Destroy)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (type == QEvent::Destroy || !w) {
        if (modals_.remove(watched))
            update();
        return false;
    }
    if (!w->isWindow() || w == dimmer_ || !w->isModal())
        return false;
    const bool changed = type == QEvent::Show ? (modals_.insert(w), true) : modals_.remove(w);
    if (changed)
        update();
    return false;
}

void ModalDimmer::update()
{
    if (!dimmer_)
        return;
    const bool dim = !modals_.isEmpty() && Session().DimOnModal && target_ && target_->isVisible();
    if (dim) {
        dimmer_->setGeometry(target_->rect());
        dimmer_->raise();
        if (!dimmer_->isVisible())
            dimmer_->show();
    } else if (dimmer_->isVisible()) {
        dimmer_->hide();
    }
}

} // namespace Quillon
