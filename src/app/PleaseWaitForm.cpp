/*
 * Builds a small frameless, always-on-top window with two centred labels in a sunken panel, and
 * keeps one lazily created instance of it behind a QPointer. CreatePleaseWait makes it early and
 * hands the service layer show and hide callbacks. ShowPleaseWait centres it over the dimmer's
 * target window or the primary screen and forces a paint; HidePleaseWait only hides it.
 */
#include "app/PleaseWaitForm.h"
#include "app/DimmerForm.h"
#include "app/Fonts.h"
#include "service/PleaseWaitHook.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QScreen>

TPleasewaitForm::TPleasewaitForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("PleasewaitForm"));
    // Showing the window does not take focus from the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(301, 127);

    auto* panel = new QFrame(this);
    // The panel covers the whole fixed 301x127 area; the labels are then placed absolutely at
    // heights 40 and 62 across its full width.
    panel->setGeometry(rect());
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(2);

    Label2 = new QLabel(QStringLiteral("برنامه درحال پردازش اطلاعات است "), panel);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label1 = new QLabel(QStringLiteral("لطفا تا پایان عملیات منتظر بمانید"), panel);
    Label1->setObjectName(QStringLiteral("Label1"));
    const QFont font = Quillon::UiFont(QStringLiteral("Tahoma"), 9, true);
    Label2->setFont(font);
    Label1->setFont(font);
    Label2->setAlignment(Qt::AlignCenter);
    Label1->setAlignment(Qt::AlignCenter);
    Label2->setGeometry(0, 40, 301, 22);
    Label1->setGeometry(0, 62, 301, 22);
}

namespace Quillon {

namespace {
QPointer<TPleasewaitForm>& instance()
{
    // Through a QPointer, a window destroyed elsewhere reads as null, so the next PleasewaitForm
    // call builds a new one.
    static QPointer<TPleasewaitForm> form;
    return form;
}

void centreOver(QWidget* w)
{
    QWidget* main = ModalDimmer::instance().target();
    QRect area;
    if (main && main->isVisible())
        area = main->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
}
} // namespace

TPleasewaitForm* PleasewaitForm()
{
    // Created without a parent, so it is a top-level window of its own.
    if (!instance())
        instance() = new TPleasewaitForm;
    return instance();
}

void CreatePleaseWait()
{
    PleasewaitForm();
    // The service layer reaches the window only through these two callbacks.
    SetPleaseWaitHooks([] { TLib::ShowPleaseWait(); }, [] { TLib::HidePleaseWait(); });
}

} // namespace Quillon

namespace TLib {

void ShowPleaseWait()
{
    TPleasewaitForm* form = Quillon::PleasewaitForm();
    Quillon::centreOver(form);
    form->show();
    form->raise();
    // The caller blocks right after this, so paint now: let the window be exposed, then repaint.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    form->repaint();
}

void HidePleaseWait()
{
    // Does nothing when the window was never created; it does not create one.
    if (Quillon::instance())
        Quillon::instance()->hide();
}

} // namespace TLib
