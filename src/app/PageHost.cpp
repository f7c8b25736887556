#include "app/PageHost.h"
#include "app/Logging.h"

#include "service/QuillonError.h"

#include <QKeySequence>
#include <QLayout>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>


namespace Quillon {


TPageForm::TPageForm(QWidget* parent) : QWidget(parent)
{
    setLayoutDirection(Qt::RightToLeft);
    // Pages are white unless they paint panels of their own.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // Esc anywhere in the window that holds the page runs its return button (the page is
    // the only one in the page area, so there is never more than one such shortcut).
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WindowShortcut);
    connect(esc, &QShortcut::activated, this, Guarded([this] { triggerReturn(); }));
}

bool TPageForm::triggerReturn()
{
    if (!m_returnButton || !m_returnButton->isEnabled() || !isVisible())
        return false;
    m_returnButton->click();
    return true;
}

void TPageForm::runShowHandler()
{
    try {
        FormShow();
    } catch (const std::exception& e) {
        ReportError(e);
    } catch (...) {
        ReportUnknownError();
    }
}

void TPageForm::ReturnHome()
{
    const QString home = QStringLiteral("TMainMenuForm");
    if (!PageRegistry::has(home))
        RegisterKnownPages();
    PageRegistry::run(home);
}


PageHost& PageHost::instance()
{
    static PageHost host;
    return host;
}

void PageHost::setArea(QTabWidget* control, QWidget* sheet)
{
    m_control = control;
    m_sheet = sheet;
    m_current = nullptr;
    if (sheet && !sheet->layout()) {
        auto* layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
}

TPageForm* PageHost::show(const std::function<TPageForm*(QWidget*)>& create)
{
    if (!m_sheet)
        throw QuillonError(QStringLiteral("محل نمایش صفحه‌ها آماده نیست"));
    const quint64 mine = ++m_generation;

    // 1. The page shown so far leaves the view now; it is destroyed once control is back in
    // the event loop, because this call often comes from one of its own handlers.
    if (TPageForm* old = m_current) {
        m_current = nullptr;
        m_sheet->layout()->removeWidget(old);
        old->hide();
        old->deleteLater();
    }

    // 2. A fresh page, owned by the tab sheet. An error here reaches the caller.
    TPageForm* page = create(m_sheet);
    QPointer<TPageForm> guard(page);

    // 3. Fill the sheet and show it; the show handler runs now.
    page->setWindowFlags(Qt::Widget);
    m_sheet->layout()->addWidget(page);
    page->show();
    // The page counts as current while its show handler runs, so that a handler which opens
    // another page replaces this one properly.
    m_current = page;
    page->runShowHandler();

    // A show handler may itself have opened another page (or the window may have gone):
    // then that page is the current one and this call has nothing more to do.
    if (mine != m_generation || !guard || !m_sheet)
        return guard;

    // 4. The tab takes the page's caption.
    if (m_control) {
        const int index = m_control->indexOf(m_sheet);
        if (index >= 0)
            m_control->setTabText(index, page->caption());
    }
    return page;
}

void PageRegistry::add(const QString& name, std::function<void()> open)
{
    entries()[name] = std::move(open);
}

bool PageRegistry::has(const QString& name) { return entries().count(name) > 0; }

bool PageRegistry::run(const QString& name)
{
    const auto it = entries().find(name);
    if (it == entries().end() || !it->second) {
        qCWarning(lcPages) << "no page registered as" << name;
        return false;
    }
    qCDebug(lcPages) << "opening" << name;
    const auto open = it->second; // the entry may be replaced while it runs
    open();
    return true;
}

std::map<QString, std::function<void()>>& PageRegistry::entries()
{
    static std::map<QString, std::function<void()>> map;
    return map;
}

} // namespace Quillon
