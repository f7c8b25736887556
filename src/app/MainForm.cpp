/*
 * Builds and runs the main window. The constructor creates the actions, lays out the banner, side
 * bar, page area, menu and status bar, hands the page area to the page host and turns on letter
 * mapping. The first non-spontaneous show queues FormShow, which restores the stored session and
 * opens the home page or the login page by registered name. Signing in and out switches between
 * two views that swap the user picture, the label texts and the action states. The logout button's
 * enabled state records which view is up.
 */
#include "app/MainForm.h"
#include "app/widgets/ActionButton.h"

#include "app/DimmerForm.h"
#include "app/ErrorReport.h"
#include "app/widgets/HotSpotSplitter.h"
#include "app/Fonts.h"
#include "app/KeyMapping.h"
#include "app/Logging.h"
#include "app/MessageDialog.h"
#include "app/PageHost.h"
#include "service/AccountApi.h"
#include "service/QuillonError.h"
#include "service/BuildInfo.h"
#include "service/SessionState.h"
#include "service/TokenStore.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// This is a guarded pointer, so instance() returns null once the window is destroyed instead of a
// dangling address. Each new window overwrites it.
QPointer<TMainForm> g_mainForm;

// The two user pictures: a plain silhouette, grey for nobody, coloured for a signed-in user.
QPixmap userPicture(bool signedIn)
{
    // Matches the fixed size of the labels that show this picture.
    QPixmap pixmap(109, 127);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor body = signedIn ? QColor(0x3B, 0x8F, 0x9B) : QColor(0xB8, 0xB8, 0xC0);
    p.setPen(Qt::NoPen);
    p.setBrush(signedIn ? QColor(0xE4, 0xF1, 0xF3) : QColor(0xEE, 0xEE, 0xF0));
    p.drawRoundedRect(QRectF(2, 2, 105, 123), 10, 10);
    p.setBrush(body);
    p.drawEllipse(QRectF(32, 18, 45, 45));
    QPainterPath shoulders;
    shoulders.moveTo(14, 118);
    shoulders.cubicTo(14, 78, 95, 78, 95, 118);
    shoulders.closeSubpath();
    p.drawPath(shoulders);
    // Only the signed-out picture has the question mark drawn over the head circle.
    if (!signedIn) {
        p.setPen(QPen(Qt::white, 4));
        p.setFont(QFont(p.font().family(), 20, QFont::Bold));
        p.drawText(QRectF(32, 18, 45, 45), Qt::AlignCenter, QStringLiteral("?"));
    }
    return pixmap;
}

QPixmap logoPicture()
{
    // Matches the logo label's fixed size of 45 by 46.
    QPixmap pixmap(45, 46);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(QColor(0x3B, 0x8F, 0x9B));
    p.drawEllipse(QRectF(2, 2, 41, 42));
    p.setFont(QFont(p.font().family(), 16, QFont::Bold));
    p.drawText(QRectF(2, 2, 41, 42), Qt::AlignCenter, QStringLiteral("H"));
    return pixmap;
}

// The pages live in src/pages, which builds on this folder: the window opens them by their
// registered names (see PageHost.h). A name missing from the catalogue is a program error.
void openPage(const QString& name)
{
    // Turns a false result from the registry into a thrown error that carries the name, so callers
    // can report or log it.
    if (!Quillon::PageRegistry::run(name))
        throw Quillon::QuillonError(QStringLiteral("صفحه ") + name + QStringLiteral(" ثبت نشده است"));
}

QFrame* line(QWidget* parent)
{
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

} // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    // Set first, so instance() already returns this window while the rest of the constructor runs.
    g_mainForm = this;
    setLayoutDirection(Qt::RightToLeft);
    setFont(Quillon::UiFont(QStringLiteral("Tahoma"), 8));
    resize(1008, 693);
    setStyleSheet(QStringLiteral("TMainForm { background: #F5F3F2; }"));

    // The actions first: the side bar buttons and the menu bind to them.
    aRezerveNew = makeAction("aRezerveNew", QStringLiteral("ثبت کد سفارش"), QStringLiteral("TRezerveNewForm"));
    aNewOrder = makeAction("aNewOrder", QStringLiteral("ثبت سفارش جدید"), QStringLiteral("TOrderNewForm"));
    aProductList = makeAction("aProductList", QStringLiteral("لیست محصولات"), QStringLiteral("TProductListForm"));
    aRezerveList = makeAction("aRezerveList", QStringLiteral("سفارشات رزرو"), QStringLiteral("TRezerveListForm"));
    aOrderList = makeAction("aOrderList", QStringLiteral("سفارشات قطعی"), QStringLiteral("TOrderListForm"));
    aCashList = makeAction("aCashList", QStringLiteral("دریافت نقدی"), QStringLiteral("TCashListForm"));
    aPayRequest = makeAction("aPayRequest", QStringLiteral("درخواست تسویه"), QStringLiteral("aPayRequest"));
    aSupport = makeAction("aSupport", QStringLiteral("پشتیبانی سامانه"), QStringLiteral("TSupportForm"));
    ActionList1 = {aRezerveNew, aNewOrder, aProductList, aRezerveList, aOrderList, aCashList, aPayRequest, aSupport};
    aDayReport = makeAction("aDayReport", QStringLiteral("گزارش روز"), QStringLiteral("TDayReportForm"));
    // The commands stay disabled until a sign-in switches to the signed-in view.
    setActionsEnabled(false);

    // Banner above, everything else below; the bar between them can be dragged or collapse
    // the banner.
    auto* bannerSplitter = new Quillon::HotSpotSplitter(Qt::Vertical, 0, /*draggable=*/true, this);
    bannerSplitter->setObjectName(QStringLiteral("BannerSplitter"));
    bannerSplitter->setHandleWidth(7);
    auto* band = new QFrame(bannerSplitter);
    band->setObjectName(QStringLiteral("Banner"));
    band->setMinimumHeight(0);
    buildBanner(band);

    auto* lower = new QWidget(bannerSplitter);
    auto* lowerLayout = new QHBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    // The side bar's bar cannot be dragged; its hot spot collapses the side bar.
    MainSplitter = new Quillon::HotSpotSplitter(Qt::Horizontal, 0, /*draggable=*/false, lower);
    MainSplitter->setObjectName(QStringLiteral("MainSplitter"));
    MainSplitter->setHandleWidth(7);
    lowerLayout->addWidget(MainSplitter);

    // Right to left: the first pane is the right one, the side bar.
    QWidget* side = buildSideBar();
    MainSplitter->addWidget(side);
    MainControl = new QTabWidget(MainSplitter);
    MainControl->setObjectName(QStringLiteral("MainControl"));
    MainControl->setDocumentMode(true);
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet1->setAutoFillBackground(true);
    QPalette sheetPalette = TabSheet1->palette();
    sheetPalette.setColor(QPalette::Window, QColor(0xF5, 0xF3, 0xF2));
    TabSheet1->setPalette(sheetPalette);
    MainControl->addTab(TabSheet1, QStringLiteral("فرم اصلی"));
    MainSplitter->addWidget(MainControl);
    MainSplitter->setStretchFactor(0, 0);
    MainSplitter->setStretchFactor(1, 1);

    bannerSplitter->addWidget(band);
    bannerSplitter->addWidget(lower);
    bannerSplitter->setStretchFactor(0, 0);
    bannerSplitter->setStretchFactor(1, 1);
    // Starting heights in pixels: 58 for the banner and 628 for the rest. The stretch factors give
    // any later growth only to the lower pane.
    bannerSplitter->setSizes({58, 628});
    setCentralWidget(bannerSplitter);

    buildMenu();
    buildStatusBar();

    // Registers this window's tab sheet as the place where pages appear.
    Quillon::PageHost::instance().setArea(MainControl, TabSheet1);
    Quillon::RegisterKnownPages();

    // Every character typed anywhere in the window, pages included, is mapped.
    Quillon::PersianKeyMapper::installOn(this);
    Quillon::ModalDimmer::instance().setTarget(this);

    // Runs before any show, so the build date it stores is ready when FormShow puts it into the
    // captions.
    FormCreate();
}

TMainForm::~TMainForm()
{
    // Clears the page host only if it still points at this window's sheet, so the area of a newer
    // main window is left alone.
    if (Quillon::PageHost::instance().sheet() == TabSheet1)
        Quillon::PageHost::instance().setArea(nullptr, nullptr);
}

TMainForm* TMainForm::instance() { return g_mainForm; }

void TMainForm::FormCreate()
{
    // These fonts apply by class name to every menu bar and menu in the application, not only to
    // this window's.
    QApplication::setFont(Quillon::UiFont(QStringLiteral("Tahoma"), 9), "QMenuBar");
    QApplication::setFont(Quillon::UiFont(QStringLiteral("Tahoma"), 9), "QMenu");
    // The maximized flag is added to the current state, so any flags already set are kept.
    setWindowState(windowState() | Qt::WindowMaximized);
    Session().BuildDate = TLib::getDateBuild();
}

QAction* TMainForm::makeAction(const char* name, const QString& caption, const QString& page)
{
    // The window owns the action. Adding it to the window as well keeps its shortcut working while
    // the window is active, even where no menu or button shows it.
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    // The pages live in other files; they are opened by name (see PageHost.h).
    Quillon::OnTriggered(action, [page] { Quillon::PageRegistry::run(page); });
    addAction(action);
    return action;
}

void TMainForm::buildBanner(QWidget* band)
{
    band->setStyleSheet(QStringLiteral(
        "#Banner { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #2C6E78, stop:1 #3B8F9B); }"));
    auto* layout = new QHBoxLayout(band);
    layout->setContentsMargins(8, 4, 8, 4);
    auto* logo = new QLabel(band);
    logo->setObjectName(QStringLiteral("Image4"));
    logo->setPixmap(logoPicture());
    logo->setFixedSize(45, 46);
    SoftwareLabel = new QLabel(band);
    SoftwareLabel->setObjectName(QStringLiteral("SoftwareLabel"));
    SoftwareLabel->setFont(Quillon::UiFont(QStringLiteral("B Mitra"), 19, true, true));
    SoftwareLabel->setStyleSheet(QStringLiteral("color: white;"));
    SoftwareLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AboutLabel = new QLabel(band);
    AboutLabel->setObjectName(QStringLiteral("AboutLabel"));
    AboutLabel->setStyleSheet(QStringLiteral("color: white;"));
    AboutLabel->setText(QStringLiteral("سامانه خرید اعتباری Halvora\nپنل سرویس دهندگان\nNurvexa"));
    // AlignAbsolute keeps left meaning the physical left despite the right-to-left layout.
    AboutLabel->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    QFont small = AboutLabel->font();
    small.setPointSize(7);
    AboutLabel->setFont(small);
    // Right to left: logo at the right, then the caption, the about text at the left.
    layout->addWidget(logo);
    layout->addWidget(SoftwareLabel);
    layout->addStretch(1);
    layout->addWidget(AboutLabel);
}

QWidget* TMainForm::buildSideBar()
{
    auto* side = new QFrame;
    side->setObjectName(QStringLiteral("SideBar"));
    // The width is fixed and the side bar pane has stretch 0, so resizing the window only widens
    // the page area.
    side->setFixedWidth(147);
    side->setStyleSheet(QStringLiteral("#SideBar { background: white; }"));
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(6, 0, 6, 6);
    layout->setSpacing(5);

    auto* title = new QLabel(QStringLiteral("اطلاعات كاربري"), side);
    title->setObjectName(QStringLiteral("UserGroupTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("background: #DCE3EC; padding: 4px; font-weight: bold;"));
    layout->addWidget(title);

    Image3 = new QLabel(side);
    Image3->setObjectName(QStringLiteral("Image3"));
    // Both pictures are placed but only one is visible. The signed-out one shows at start, and the
    // two view switches swap them.
    Image3->setPixmap(userPicture(false));
    Image3->setFixedSize(109, 127);
    Image15 = new QLabel(side);
    Image15->setObjectName(QStringLiteral("Image15"));
    Image15->setPixmap(userPicture(true));
    Image15->setFixedSize(109, 127);
    Image15->hide();
    layout->addWidget(Image3, 0, Qt::AlignHCenter);
    layout->addWidget(Image15, 0, Qt::AlignHCenter);

    UserLable = new QLabel(QStringLiteral("كاربري وارد نشده است"), side);
    UserLable->setObjectName(QStringLiteral("UserLable"));
    UserLable->setAlignment(Qt::AlignCenter);
    UserLable->setWordWrap(true);
    layout->addWidget(UserLable);
    layout->addWidget(line(side));
    Label3 = new QLabel(QStringLiteral("نامشخص"), side);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setAlignment(Qt::AlignCenter);
    Label3->setWordWrap(true);
    layout->addWidget(Label3);
    layout->addWidget(line(side));

    // Seven buttons: the day's report appears here, while the cash list and the pay request do
    // not.
    const QList<QAction*> navigation = {aNewOrder, aRezerveNew, aProductList, aRezerveList, aOrderList, aDayReport,
                                        aSupport};
    for (QAction* action : navigation) {
        auto* button = new Quillon::ActionButton(action, side);
        button->setObjectName(QStringLiteral("Nav_") + action->objectName());
        button->setFixedSize(105, 29);
        button->setAutoDefault(false);
        layout->addWidget(button, 0, Qt::AlignHCenter);
    }

    LogoutButton = new QPushButton(QStringLiteral("خروج كاربرفعال"), side);
    LogoutButton->setObjectName(QStringLiteral("LogoutButton"));
    LogoutButton->setFixedSize(105, 29);
    // Its enabled state doubles as the signed-in flag that isSignedInView reads.
    LogoutButton->setEnabled(false);
    // Guarded reports anything the handler throws. The generic lambda accepts and ignores the
    // clicked signal's checked argument.
    connect(LogoutButton, &QPushButton::clicked, this, Quillon::Guarded([this](auto&&...) { LogoutButtonClick(); }));
    layout->addWidget(LogoutButton, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return side;
}

void TMainForm::buildMenu()
{
    // Eight entries in an order of their own. The cash list is absent here, and the day's report
    // sits between the order list and the pay request.
    MainTopMenu = menuBar();
    MainTopMenu->setObjectName(QStringLiteral("MainTopMenu"));
    MainTopMenu->setLayoutDirection(Qt::RightToLeft);
    // N1 .. N8 (there is no N6): each item runs its action.
    for (QAction* action :
         {aRezerveNew, aNewOrder, aProductList, aRezerveList, aOrderList, aDayReport, aPayRequest, aSupport})
        MainTopMenu->addAction(action);
}

void TMainForm::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setFixedHeight(30);
    bar->setSizeGripEnabled(false);
    bar->setLayoutDirection(Qt::RightToLeft);
    // A width of 0 leaves the pane's width free. HadisLabel is the only such pane and gets stretch
    // 1, so it takes whatever the four fixed panes (224, 296, 184 and 113 px) leave over.
    auto pane = [bar](const char* name, int width) {
        auto* label = new QLabel(bar);
        label->setObjectName(QString::fromLatin1(name));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setAlignment(Qt::AlignCenter);
        if (width > 0)
            label->setFixedWidth(width);
        return label;
    };
    // Right to left: the first pane added is the right-most one.
    UserPane = pane("UserPane", 224);
    UserPane->setText(QStringLiteral("کاربری وارد نشده است"));
    HadisLabel = pane("HadisLabel", 0);
    BranchStatus = pane("BranchStatus", 296);
    DatePane = pane("DatePane", 184);
    Clock = pane("Clock", 113);
    bar->addWidget(UserPane);
    bar->addWidget(HadisLabel, 1);
    bar->addWidget(BranchStatus);
    bar->addWidget(DatePane);
    bar->addWidget(Clock);

    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, [this] { tickClock(); });
    m_clockTimer->start();
    // Fills the clock at once; otherwise it would stay empty until the first timeout one second
    // later.
    tickClock();
}

QString TMainForm::ClockText(const QTime& time)
{
    // With no AM/PM marker, hh is the 24-hour form with a leading zero, so 9:05:03 in the evening
    // shows as 21:05:03 after the prefix.
    return QStringLiteral("ساعت : ") + time.toString(QStringLiteral("hh:mm:ss"));
}

void TMainForm::tickClock() { Clock->setText(ClockText(QTime::currentTime())); }

void TMainForm::setActionsEnabled(bool enabled)
{
    // as_const keeps the loop from detaching the shared list.
    for (QAction* action : std::as_const(ActionList1))
        action->setEnabled(enabled);
    // aDayReport is not in ActionList1, so it is set on its own.
    aDayReport->setEnabled(enabled);
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only the first show that the program itself triggers goes on. Spontaneous shows come from
    // the window system, and later shows are stopped by m_shown.
    if (m_shown || event->spontaneous())
        return;
    m_shown = true;
    // After the window has appeared: the restore may show dialogs and wait for the service.
    QMetaObject::invokeMethod(this, [this] { FormShow(); }, Qt::QueuedConnection);
}

void TMainForm::FormShow()
{
    // Set here too, so if FormShow is called directly before the first show, the show handler will
    // not queue a second restore.
    m_shown = true;
    // After a failed restore the user can still sign in afresh.
    const auto signInAfresh = [this] {
        // Only std::exception failures from opening the login page are caught here, and they go to
        // the error report.
        try {
            openPage(QStringLiteral("TLoginForm"));
        } catch (const std::exception& e) {
            Quillon::ReportError(e);
        }
    };
    try {
        const QString build = Session().BuildDate;
        SoftwareLabel->setText(QStringLiteral("نرم افزار Halvora  - نسخه ") + build);
        setWindowTitle(QStringLiteral("Halvora System - Ver.") + build);
        DatePane->setText(QStringLiteral(" امروز : ") + Session().TodayText);

        // There are three ways to the login page: no stored token, a failed access-token call or a
        // failed user-info call. The last two show the returned message first.
        if (TLib::Decode(TLib::GetSetting(QStringLiteral("token"))).isEmpty()) {
            openPage(QStringLiteral("TLoginForm"));
            return;
        }
        QString error;
        if (!TLib::Api_GetAccessToken(error)) {
            TLib::Message(error, IMsgType::Error, IMsgButton::Ok);
            openPage(QStringLiteral("TLoginForm"));
            return;
        }
        if (TLib::Api_GetUserInfo(error)) {
            EnterSignedInView();
            // The view switches before the home page opens, so the enabled actions and the names
            // are already in place.
            openPage(QStringLiteral("TMainMenuForm"));
        } else {
            TLib::Message(error, IMsgType::Error, IMsgButton::Ok);
            openPage(QStringLiteral("TLoginForm"));
        }
    } catch (const std::exception& e) {
        // Deliberately not reported: a failed restore only means signing in afresh, so it is only logged.
        qCWarning(lcShell) << "session not restored:" << Quillon::InnermostMessage(e);
        // If the failure was the login page being unregistered, this second attempt throws again,
        // and that error is reported rather than only logged.
        signInAfresh();
    } catch (...) {
        qCWarning(lcShell) << "session not restored: unknown error";
        signInAfresh();
    }
}

void TMainForm::EnterSignedInView()
{
    // The names are read from Session() at the moment of the call, so they show whatever the
    // session holds then.
    UserLable->setText(Session().UserName);
    Label3->setText(Session().ShopName);
    Image3->hide();
    Image15->show();
    LogoutButton->setEnabled(true);
    setActionsEnabled(true);
    // The status bar names the signed-in user.
    UserPane->setText(Session().UserName);
}

void TMainForm::EnterSignedOutView()
{
    Image3->show();
    Image15->hide();
    LogoutButton->setEnabled(false);
    setActionsEnabled(false);
    // These are the same texts the side bar and status bar start with.
    UserLable->setText(QStringLiteral("کاربری وارد نشده است"));
    Label3->setText(QStringLiteral("نامشخص"));
    UserPane->setText(QStringLiteral("کاربری وارد نشده است"));
}

// Read from the logout button, which EnterSignedInView enables and EnterSignedOutView disables.
bool TMainForm::isSignedInView() const { return LogoutButton->isEnabled(); }

void TMainForm::LogoutButtonClick()
{
    // Switches the view first, then overwrites the stored token setting with an empty string
    // before opening the login page.
    EnterSignedOutView();
    TLib::SaveSetting(QStringLiteral("token"), QString());
    openPage(QStringLiteral("TLoginForm"));
}
