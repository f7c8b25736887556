#pragma once
// The page host: every page of the program (login, home, support, orders, lists) is a widget
// shown inside the main window's page area, one at a time.
//
// Writing a page
// --------------
//   class TFooForm : public Quillon::TPageForm {
//       Q_OBJECT
//   public:
//       explicit TFooForm(QWidget* parent = nullptr);   // build controls, setCaption(...)
//   protected:
//       void FormShow() override;                       // first loading, focus, ...
//   };
//   - setCaption(text) sets the page's title; the host copies it to the tab.
//   - setReturnButton(button) marks the page's cancel button: Esc anywhere in the main window
//     clicks it (usually bound to an aReturn action whose handler is ReturnHome()).
//   - FormShow() runs once, inside TLib::Show, right after the page is placed and made
//     visible. Whatever it throws goes to the error report and the page stays on display.
//   - Buttons bound to an action: Quillon::ActionButton (app/widgets/ActionButton.h; caption,
//     enabled state and click follow the action; setAction() rebinds). Action handlers:
//     Quillon::OnTriggered(action, [this] { aFooExecute(); }) so that an exception reaches the
//     error report.
//
// Showing a page
// --------------
//   TLib::Show<TFooForm>();  creates a fresh TFooForm every call (also when one is shown),
//   takes the previous page out of view at once and destroys it only when control is back in
//   the event loop, so a page may call Show from its own handlers.
//
// Opening a page by name (Quillon::PageRegistry)
// ----------------------------------------------
//   The main window and the home page open pages that live in other files by name (the page
//   class name, "TOrderNewForm", or a command name such as "aPayRequest"):
//   Quillon::PageRegistry::run(name). A name nobody registered does nothing. Registration:
//   src/pages/PageCatalog.cpp registers every page and command; a new page adds one line
//   there. Registering from a static object inside the page's own file is not
//   enough: the pages live in a static library, and the linker drops a file of it that
//   nothing references.
#include <QAbstractButton>
#include <QAction>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>

#include "app/ErrorReport.h"

#include <QTabWidget>

namespace Quillon {

// Base class of every hosted page.
class TPageForm : public QWidget {
    Q_OBJECT
public:
    explicit TPageForm(QWidget* parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption) { m_caption = caption; }

    QAbstractButton* returnButton() const { return m_returnButton; }
    void setReturnButton(QAbstractButton* button) { m_returnButton = button; }
    // Clicks the return button when there is one and it is enabled; true if it did.
    bool triggerReturn();

    // Called by the page host; runs FormShow through the error report.
    void runShowHandler();

    // Shows the home page (TMainMenuForm) in place of this one: what every page's aReturn does.
    // Opened by its name in the page catalogue, so pages need not include the home page.
    static void ReturnHome();

protected:
    virtual void FormShow() {}

private:
    QString m_caption;
    QPointer<QAbstractButton> m_returnButton;
};

class ActionButton;
} // namespace Quillon

namespace Quillon {

// Connects an action's trigger to a handler whose exceptions go to the error report.
template <class F>
void OnTriggered(QAction* action, F handler)
{
    QObject::connect(action, &QAction::triggered, action,
                     [g = Guarded(std::move(handler))](bool) { g(); });
}

// Where pages are placed: the main window registers its page control and tab sheet.
class PageHost {
public:
    static PageHost& instance();
    void setArea(QTabWidget* control, QWidget* sheet);
    QWidget* sheet() const { return m_sheet; }
    QTabWidget* control() const { return m_control; }
    // The page shown now (CurrentPage), or null.
    TPageForm* currentPage() const { return m_current; }
    // Places a page made by create(parent); see TLib::Show.
    TPageForm* show(const std::function<TPageForm*(QWidget*)>& create);

private:
    PageHost() = default;
    QPointer<QTabWidget> m_control;
    QPointer<QWidget> m_sheet;
    QPointer<TPageForm> m_current;
    quint64 m_generation = 0;
};

// Opens pages and runs commands by name; see the top of this file.
class PageRegistry {
public:
    static void add(const QString& name, std::function<void()> open);
    static bool has(const QString& name);
    // Runs the registered entry; false (and nothing happens) when the name is unknown.
    static bool run(const QString& name);

private:
    static std::map<QString, std::function<void()>>& entries();
};

// Registers the pages that src/pages/PageCatalog.cpp knows of (called once by the main
// window; calling it again does no harm).
void RegisterKnownPages();

} // namespace Quillon

namespace TLib {
// Shows a fresh instance of TPage in the page area and returns it (it lives until the next
// Show). Throws when the page area is missing or the page cannot be created.
template <class TPage>
TPage* Show()
{
    return static_cast<TPage*>(
        Quillon::PageHost::instance().show([](QWidget* parent) { return new TPage(parent); }));
}
} // namespace TLib
