/*
 * Shows a frameless, always-on-top window centred over the main window (or the primary screen)
 * with a heading, a row count, a bar and a cancel button, and while it exists installs an
 * input-passage predicate that accepts only objects inside this window. The fetch loop calls
 * update after each page. update redraws the count, pumps the event loop so a click on the cancel
 * button can be handled, and returns false from then on. The destructor hands SetInputPassage an
 * empty predicate.
 */
#include "app/PagingProgress.h"

#include "app/DimmerForm.h"
#include "core/PersianNumbers.h"
#include "service/HttpTransport.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace Quillon {

PagingProgress::PagingProgress(const QString& title, QWidget* over)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("PagingProgress"));
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setStyleSheet(QStringLiteral("#PagingProgress { background: #F4F4F4; border: 2px solid #8A8A8A; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    auto* heading = new QLabel(title, this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("progressText"));
    m_text->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_text);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("progressBar"));
    m_bar->setTextVisible(false);
    // A 0..0 range makes the bar a busy indicator until a total is known.
    m_bar->setRange(0, 0);
    layout->addWidget(m_bar);
    m_cancel = new QPushButton(QStringLiteral("انصراف"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setAutoDefault(false);
    // The click only sets a flag; the fetch sees it at its next update call. That is why the
    // button is disabled and the text says the stop comes after the current page.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_cancelled = true;
        m_cancel->setEnabled(false);
        m_text->setText(QStringLiteral("در حال توقف پس از صفحهٔ جاری…"));
    });
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);
    setFixedWidth(340);
    adjustSize();

    // Without `over` the dimmer's target window is used. A hidden or missing window falls back to
    // the primary screen; with neither, the window keeps its default position.
    QWidget* main = over ? over->window() : ModalDimmer::instance().target();
    QRect area;
    if (main && main->isVisible())
        area = main->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));

    // While a page's request waits, input reaches this window and nothing else.
    SetInputPassage([this](QObject* object) {
        // Walking up the parent chain lets every child of this window pass. The window-handle
        // check covers events sent to the native window itself.
        for (QObject* o = object; o; o = o->parent())
            if (o == this)
                return true;
        return windowHandle() && object == static_cast<QObject*>(windowHandle());
    });
    update(0, std::nullopt);
    show();
    // User input is excluded here, so the window paints before the caller blocks but no queued
    // click is handled yet.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

PagingProgress::~PagingProgress() { SetInputPassage({}); }

bool PagingProgress::update(qint64 rows, std::optional<qint64> total)
{
    if (!m_cancelled) {
        // A missing or zero total falls back to the busy bar, which also avoids dividing by zero.
        if (total && *total > 0) {
            // The bar counts in thousandths so that any count fits its int range.
            m_bar->setRange(0, 1000);
            // For 2500 rows of 10000 this gives 2500*1000/10000 = 250, a quarter of the bar; min
            // caps it at 1000 if rows exceed the total.
            m_bar->setValue(int(std::min<qint64>(1000, rows * 1000 / *total)));
            m_text->setText(QStringLiteral("%1 از %2 ردیف دریافت شد").arg(PersianAmount(rows), PersianAmount(*total)));
        } else {
            m_bar->setRange(0, 0);
            m_text->setText(QStringLiteral("%1 ردیف دریافت شد").arg(PersianAmount(rows)));
        }
    }
    // User input is included here, so a cancel click is handled inside this call and already shows
    // in its result. After a cancel the stopping text is kept, not overwritten.
    QCoreApplication::processEvents();
    return !m_cancelled;
}

} // namespace Quillon
