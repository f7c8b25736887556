#pragma once
// The main window: banner, page area (the page host places one page at a time in TabSheet1),
// side bar with the user's identity and the navigation buttons, menu bar and status bar.
// When first shown it restores the previous session (FormShow) and opens the home page or the
// login page.
#include <QAction>
#include <QList>
#include <QMainWindow>

class QLabel;
class QMenuBar;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTimer;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // The main window of the process (the last one created), or null.
    static TMainForm* instance();

    // Captions, then the session restore: the home page for a usable stored token, else the
    // login page. Runs by itself once, when the window is first shown.
    void FormShow();
    void EnterSignedInView();
    void EnterSignedOutView();
    void LogoutButtonClick();
    bool isSignedInView() const;

    // The eight user commands, in the order they are enabled.
    QAction* aRezerveNew = nullptr;
    QAction* aNewOrder = nullptr;
    QAction* aProductList = nullptr;
    QAction* aRezerveList = nullptr;
    QAction* aOrderList = nullptr;
    QAction* aCashList = nullptr;
    QAction* aPayRequest = nullptr;
    QAction* aSupport = nullptr;
    QList<QAction*> ActionList1;
    // The day's closing report; enabled and disabled with the eight above.
    QAction* aDayReport = nullptr;

    QLabel* SoftwareLabel = nullptr;
    QLabel* AboutLabel = nullptr;
    QSplitter* MainSplitter = nullptr; // a Quillon::HotSpotSplitter
    QTabWidget* MainControl = nullptr;
    QWidget* TabSheet1 = nullptr;
    QLabel* Image3 = nullptr;   // anonymous user
    QLabel* Image15 = nullptr;  // signed-in user
    QLabel* UserLable = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* LogoutButton = nullptr;
    QMenuBar* MainTopMenu = nullptr;
    QLabel* Clock = nullptr;
    QLabel* DatePane = nullptr;
    QLabel* BranchStatus = nullptr;
    QLabel* HadisLabel = nullptr;
    QLabel* UserPane = nullptr;

    // "ساعت : hh:mm:ss" for a moment (the clock pane's text).
    static QString ClockText(const QTime& time);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void buildBanner(QWidget* band);
    QWidget* buildSideBar();
    void buildStatusBar();
    void buildMenu();
    QAction* makeAction(const char* name, const QString& caption, const QString& page);
    void setActionsEnabled(bool enabled);
    void tickClock();

    QTimer* m_clockTimer = nullptr;
    bool m_shown = false;
};
