/*
 * Builds a Solar date picker from a line edit, a month grid and a drop-down frame that hosts the
 * grid with month and year navigation. All date arithmetic goes through SolarUtl. Days move by
 * converting to a Gregorian QDate and back, and months move by index arithmetic with the day cut
 * to the target month. The grid holds the only selected-day state, and the popup reads it back for
 * its title whenever selectionChanged fires. The button parses the typed text and opens the popup
 * at that day; an activated day then flows from the view through the popup's picked signal to
 * pick, which writes "yyyy/mm/dd" into the edit and hides the popup.
 */
#include "app/widgets/SolarDatePicker.h"

#include "app/MessageDialog.h"
#include "calendar/LongDate.h"
#include "calendar/SolarUtl.h"
#include "core/PersianText.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace Quillon {

namespace {

using SolarUtl::CalendarKind;

constexpr int kColumns = 7;
constexpr int kWeeks = 6; // a month of 31 days starting on the last column spans six weeks

// A function-local static, so the hook exists on first use from any caller; an empty function
// makes Today() fall back to the system clock.
std::function<QDate()>& todaySource()
{
    static std::function<QDate()> source;
    return source;
}

// Turns a conversion result into a SolarDay, giving the all-zero invalid day when the conversion
// failed or the day lies beyond what isValid accepts.
SolarDay fromYmd(const SolarUtl::SolarYmd& ymd)
{
    if (!ymd.ok)
        return {};
    SolarDay d{ymd.year, ymd.month, ymd.day};
    return d.isValid() ? d : SolarDay{};
}

QDate gregorianOf(const SolarDay& d)
{
    return SolarUtl::SolarToDate(quint16(d.year), quint16(d.month), quint16(d.day));
}

int monthLength(int year, int month)
{
    return SolarUtl::MonthLength(CalendarKind::Solar, quint16(year), quint16(month));
}

// The day n days away, or d itself when that day is beyond the calendar's range.
SolarDay addDays(const SolarDay& d, int n)
{
    // Round trip through the Gregorian calendar, so crossing month and year boundaries needs no
    // Solar arithmetic here; from the last day of a month, n = 1 lands on day 1 of the next.
    const SolarDay moved = fromYmd(SolarUtl::DecodeSolarYmd(gregorianOf(d).addDays(n)));
    return moved.isValid() ? moved : d;
}

// The same day n months away, cut to the length of the target month.
SolarDay addMonths(const SolarDay& d, int n)
{
    // Months are counted from year 0: 1403/12 plus one month gives 1403*12 + 11 + 1 = 16848, which
    // splits back into year 1404, month 1.
    const int index = d.year * 12 + (d.month - 1) + n;
    // An index below 12 would mean year 0, which the calendar does not have, so the day stays put.
    if (index < 12)
        return d;
    SolarDay moved{index / 12, index % 12 + 1, 0};
    // Example: 1403/06/31 plus one month becomes 1403/07/30, since month 7 has 30 days.
    moved.day = std::min(d.day, monthLength(moved.year, moved.month));
    return moved.isValid() ? moved : d;
}

// Draws the button's 16x16 icon in code: a framed page, a dark top strip and a 3-by-4 grid of
// short ticks standing for days.
QIcon calendarIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(70, 70, 70));
    p.setBrush(Qt::white);
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, QColor(87, 87, 87));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            p.fillRect(3 + c * 3, 7 + r * 2, 2, 1, QColor(70, 70, 70));
    p.end();
    return QIcon(pm);
}

} // namespace

bool SolarDay::isValid() const
{
    // The year bound keeps the quint16 casts from wrapping a negative or large int into a
    // plausible-looking year.
    if (year < 1 || year > 9999 || !SolarUtl::IsValidYmd(CalendarKind::Solar, quint16(year), quint16(month), quint16(day)))
        return false;
    // The conversion back to a moment works only within Gregorian years 1..9999.
    const QDate g = gregorianOf(*this);
    return g.isValid() && g.year() >= 1 && g.year() <= 9999;
}

// Reads the text exactly: a four-digit year, one divider accepted by IsDateDivider, then a one- or
// two-digit month and day separated by that same character, and nothing after. QChar::isDigit and
// digitValue accept any Unicode decimal digit, so Persian digits read like ASCII ones. Example:
// "1403/7/5" gives 1403, 7, 5, while "1403/7-5" fails because the second divider differs.
SolarDay ParsePickerText(const QString& text)
{
    const QString& t = text; // taken as typed: blanks around a date make it no date
    int pos = 0;
    auto number = [&](int minDigits, int maxDigits, int* value) {
        int digits = 0;
        *value = 0;
        while (pos < t.size() && t[pos].isDigit()) {
            // A third digit in the month (or a fifth in the year) fails at once instead of being
            // left for the next part.
            if (++digits > maxDigits)
                return false;
            *value = *value * 10 + t[pos].digitValue();
            ++pos;
        }
        // Too few digits, including none at all, fails the part.
        return digits >= minDigits;
    };
    SolarDay d;
    // The pos check guarantees that a character exists for the separator read next.
    if (!number(4, 4, &d.year) || pos >= t.size())
        return {};
    const QChar separator = t[pos++];
    if (!SolarUtl::IsDateDivider(separator))
        return {};
    if (!number(1, 2, &d.month) || pos >= t.size() || t[pos++] != separator)
        return {};
    // Trailing text of any kind, a blank included, makes the whole text no date.
    if (!number(1, 2, &d.day) || pos != t.size())
        return {};
    return d.isValid() ? d : SolarDay{};
}

// ---------------------------------------------------------------------------------------
// SolarMonthView

SolarMonthView::SolarMonthView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("monthView"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A fixed starting day keeps the grid drawable before the popup supplies the real selected day
    // and today.
    m_selected = m_today = {1403, 1, 1};
}

void SolarMonthView::setSelectedDay(const SolarDay& day)
{
    // Invalid days are dropped and an unchanged day emits nothing, so listeners such as the popup
    // title see selectionChanged only on a real move.
    if (!day.isValid() || day == m_selected)
        return;
    m_selected = day;
    update();
    emit selectionChanged(m_selected);
}

void SolarMonthView::setToday(const SolarDay& day)
{
    // Not checked: an invalid today never matches a cell, so no ring is drawn.
    m_today = day;
    update();
}

// Weekdays follow SolarDayOfWeek's numbering, 1 = Sunday .. 7 = Saturday: 7 maps to column 0,
// Sunday (1) to column 1 and Friday (6) to column 6.
int SolarMonthView::columnOfWeekday(int dayOfWeek)
{
    // Saturday (7) opens the Persian week, Friday (6) closes it.
    return dayOfWeek % 7;
}

// Inverse of columnOfWeekday; only column 0 differs from its weekday number.
int SolarMonthView::weekdayOfColumn(int column)
{
    return column == 0 ? 7 : column;
}

QString SolarMonthView::columnTitle(int column)
{
    // The first letter of the weekday's name: Saturday, Sunday, ... Friday.
    static const char16_t letters[kColumns] = {u'ش', u'ي', u'د', u'س', u'چ', u'پ', u'ج'};
    // An out-of-range column gives an empty title instead of reading past the table.
    return column >= 0 && column < kColumns ? QString(QChar(letters[column])) : QString();
}

int SolarMonthView::firstColumn() const
{
    // The column of day 1 of the shown month; every other day is offset from it.
    return columnOfWeekday(SolarUtl::SolarDayOfWeek(quint16(m_selected.year), quint16(m_selected.month), 1));
}

bool SolarMonthView::cellOfDay(int day, int* row, int* column) const
{
    if (day < 1 || day > monthLength(m_selected.year, m_selected.month))
        return false;
    // Example: a month starting in column 6 puts day 31 at index 36, which is row 5, column 1, in
    // the last of the six rows.
    const int index = firstColumn() + day - 1;
    *row = index / kColumns;
    *column = index % kColumns;
    return true;
}

QRect SolarMonthView::cellRect(int row, int column) const
{
    // Row -1 is the weekday header.
    const int w = width() / kColumns;
    // Seven bands: the header plus six week rows.
    const int h = height() / (kWeeks + 1);
    // Integer division leaves up to six spare pixels, split on both sides to centre the grid; a
    // width of 240 gives w = 34 and x0 = 1.
    const int x0 = (width() - w * kColumns) / 2;
    // Column 0 (Saturday) lands at the right edge in a right-to-left layout.
    const int visualColumn = layoutDirection() == Qt::RightToLeft ? kColumns - 1 - column : column;
    // row + 1 skips the header band, so row -1 maps to y = 0.
    return QRect(x0 + visualColumn * w, (row + 1) * h, w, h);
}

QRect SolarMonthView::dayRect(int day) const
{
    int row = 0, column = 0;
    return cellOfDay(day, &row, &column) ? cellRect(row, column) : QRect();
}

int SolarMonthView::dayAt(const QPoint& pos) const
{
    // A linear search over at most 31 cell rectangles; points in the header or in empty cells
    // return 0.
    const int last = monthLength(m_selected.year, m_selected.month);
    for (int day = 1; day <= last; ++day)
        if (dayRect(day).contains(pos))
            return day;
    return 0;
}

QSize SolarMonthView::sizeHint() const
{
    const QFontMetrics fm(font());
    // The cell width fits the two-digit Persian number used here plus padding, and is never under
    // 34 pixels.
    const int w = std::max(fm.horizontalAdvance(QStringLiteral("۳۰")) + 18, 34);
    const int h = std::max(fm.height() + 10, 26);
    return QSize(w * kColumns, h * (kWeeks + 1));
}

QSize SolarMonthView::minimumSizeHint() const
{
    // The grid never reports a smaller minimum than its natural size.
    return sizeHint();
}

void SolarMonthView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // WA_OpaquePaintEvent promises that the whole area is painted, so the background fill must
    // come first.
    p.fillRect(rect(), Qt::white);
    const QColor holiday(190, 30, 30);

    QFont headerFont = font();
    headerFont.setBold(true);
    p.setFont(headerFont);
    const QRect header(0, 0, width(), cellRect(-1, 0).height());
    p.fillRect(header, QColor(236, 236, 236));
    for (int column = 0; column < kColumns; ++column) {
        // Friday (weekday 6) is drawn in the holiday colour, both in the header and in the day
        // cells.
        p.setPen(weekdayOfColumn(column) == 6 ? holiday : QColor(60, 60, 60));
        p.drawText(cellRect(-1, column), Qt::AlignCenter, columnTitle(column));
    }

    p.setFont(font());
    const int last = monthLength(m_selected.year, m_selected.month);
    for (int day = 1; day <= last; ++day) {
        int row = 0, column = 0;
        // Every day in 1..last lies in the month, so cellOfDay fills row and column here.
        cellOfDay(day, &row, &column);
        const QRect cell = cellRect(row, column).adjusted(1, 1, -1, -1);
        const bool isSelected = day == m_selected.day;
        if (isSelected)
            p.fillRect(cell, hasFocus() ? palette().color(QPalette::Highlight) : QColor(200, 200, 200));
        const SolarDay here{m_selected.year, m_selected.month, day};
        // Today is compared within the shown month, so the ring appears only when that month is on
        // screen.
        if (here == m_today) {
            p.setPen(QPen(holiday, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(cell.adjusted(1, 1, -1, -1));
        }
        QColor ink = weekdayOfColumn(column) == 6 ? holiday : QColor(30, 30, 30);
        if (isSelected && hasFocus())
            ink = palette().color(QPalette::HighlightedText);
        p.setPen(ink);
        p.drawText(cell, Qt::AlignCenter, PersianDigits(QString::number(day)));
    }
}

void SolarMonthView::mousePressEvent(QMouseEvent* event)
{
    // A click in the header or in an empty cell gives 0 and is passed on to QWidget, as are other
    // buttons.
    const int day = dayAt(event->position().toPoint());
    if (day > 0 && event->button() == Qt::LeftButton)
        setSelectedDay({m_selected.year, m_selected.month, day});
    else
        QWidget::mousePressEvent(event);
}

void SolarMonthView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int day = dayAt(event->position().toPoint());
    if (day > 0 && event->button() == Qt::LeftButton) {
        setSelectedDay({m_selected.year, m_selected.month, day});
        // Emitted after setSelectedDay, so the activated day is the one clicked.
        emit activated(m_selected);
    } else {
        QWidget::mouseDoubleClickEvent(event);
    }
}

void SolarMonthView::moveBy(int days)
{
    // A move can cross into another month; setSelectedDay then repaints the grid showing that
    // month.
    setSelectedDay(addDays(m_selected, days));
}

void SolarMonthView::moveMonths(int months)
{
    setSelectedDay(addMonths(m_selected, months));
}

void SolarMonthView::keyPressEvent(QKeyEvent* event)
{
    // Days run from the right in a right-to-left layout: the left arrow goes forward there.
    const int forward = layoutDirection() == Qt::RightToLeft ? -1 : 1;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Right: moveBy(forward); break;
    case Qt::Key_Left: moveBy(-forward); break;
    // Up and Down move a whole week, wrapping into the previous or next month as needed.
    case Qt::Key_Up: moveBy(-kColumns); break;
    case Qt::Key_Down: moveBy(kColumns); break;
    // With Ctrl, the page keys step a year as twelve months.
    case Qt::Key_PageUp: moveMonths(ctrl ? -12 : -1); break;
    case Qt::Key_PageDown: moveMonths(ctrl ? 12 : 1); break;
    case Qt::Key_Home: setSelectedDay({m_selected.year, m_selected.month, 1}); break;
    case Qt::Key_End: setSelectedDay({m_selected.year, m_selected.month, monthLength(m_selected.year, m_selected.month)}); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // Activation reaches the popup's picked signal, which the picker turns into text.
    case Qt::Key_Space: emit activated(m_selected); break;
    // Unhandled keys go to QWidget and return before the accept below.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

// ---------------------------------------------------------------------------------------
// SolarCalendarPopup

SolarCalendarPopup::SolarCalendarPopup(QWidget* parent)
    : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("calendarPopup"));
    // The popup is always right to left, while the picker itself is forced left to right.
    setLayoutDirection(Qt::RightToLeft);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(250, 250, 250));
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    // The navigation buttons take no focus, so keyboard focus stays on the grid.
    auto navButton = [this](const char* name, const QString& text, const QString& tip) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(tip);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    // Right to left: "previous" sits at the right and points right.
    auto* prevYear = navButton("prevYearButton", QStringLiteral("»"), QStringLiteral("سال قبل"));
    auto* prevMonth = navButton("prevMonthButton", QStringLiteral("›"), QStringLiteral("ماه قبل"));
    auto* nextMonth = navButton("nextMonthButton", QStringLiteral("‹"), QStringLiteral("ماه بعد"));
    auto* nextYear = navButton("nextYearButton", QStringLiteral("«"), QStringLiteral("سال بعد"));

    m_monthButton = new QToolButton(this);
    m_monthButton->setObjectName(QStringLiteral("monthButton"));
    m_monthButton->setPopupMode(QToolButton::InstantPopup);
    m_monthButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_monthButton->setFocusPolicy(Qt::NoFocus);
    m_monthMenu = new QMenu(m_monthButton);
    m_monthMenu->setObjectName(QStringLiteral("monthMenu"));
    m_monthMenu->setLayoutDirection(Qt::RightToLeft);
    // Each action stores its month number in data(); refreshTitle reads it back to check the
    // current month.
    for (int month = 1; month <= 12; ++month) {
        QAction* action = m_monthMenu->addAction(SolarUtl::MonthName(month).trimmed());
        action->setData(month);
        connect(action, &QAction::triggered, this, [this, month] { chooseMonth(month); });
    }
    m_monthButton->setMenu(m_monthMenu);
    QFont bold = m_monthButton->font();
    bold.setBold(true);
    m_monthButton->setFont(bold);

    m_yearLabel = new QLabel(this);
    m_yearLabel->setObjectName(QStringLiteral("yearLabel"));
    m_yearLabel->setFont(bold);

    // In the right-to-left layout, this order puts the previous buttons on the right and the next
    // buttons on the left.
    bar->addWidget(prevYear);
    bar->addWidget(prevMonth);
    bar->addStretch();
    bar->addWidget(m_monthButton);
    bar->addWidget(m_yearLabel);
    bar->addStretch();
    bar->addWidget(nextMonth);
    bar->addWidget(nextYear);
    layout->addLayout(bar);

    m_view = new SolarMonthView(this);
    layout->addWidget(m_view);

    auto* todayButton = new QPushButton(QStringLiteral("امروز"), this);
    todayButton->setObjectName(QStringLiteral("todayButton"));
    todayButton->setFocusPolicy(Qt::NoFocus);
    todayButton->setFlat(true);
    layout->addWidget(todayButton);

    connect(prevYear, &QToolButton::clicked, this, [this] { stepYear(-1); });
    connect(nextYear, &QToolButton::clicked, this, [this] { stepYear(1); });
    connect(prevMonth, &QToolButton::clicked, this, [this] { stepMonth(-1); });
    connect(nextMonth, &QToolButton::clicked, this, [this] { stepMonth(1); });
    // Goes to the day given by the last showMonthOf; the grid's selectionChanged then updates the
    // title.
    connect(todayButton, &QPushButton::clicked, this, [this] { m_view->setSelectedDay(m_view->today()); });
    connect(m_view, &SolarMonthView::selectionChanged, this, [this] { refreshTitle(); });
    // A signal-to-signal connection: an activated day leaves the popup unchanged as picked.
    connect(m_view, &SolarMonthView::activated, this, &SolarCalendarPopup::picked);
    // Focus given to the popup goes to the grid, which handles the keys.
    setFocusProxy(m_view);
    // Fills the title for the grid's initial day, since no selectionChanged has fired yet.
    refreshTitle();
}

void SolarCalendarPopup::showMonthOf(const SolarDay& selected, const SolarDay& today)
{
    m_view->setToday(today);
    m_view->setSelectedDay(selected);
    // Looked up by object name, because the constructor keeps no member for it.
    auto* todayButton = findChild<QPushButton*>(QStringLiteral("todayButton"));
    if (todayButton && today.isValid())
        todayButton->setText(QStringLiteral("امروز: ")
                             + PersianDigits(SolarUtl::SolarYmdToString(quint16(today.year), quint16(today.month), quint16(today.day), QLatin1Char('/'))));
    // Needed when the selected day equals the grid's current one: setSelectedDay then emits
    // nothing, and the title would otherwise stay stale.
    refreshTitle();
}

void SolarCalendarPopup::stepYear(int delta)
{
    // Twelve months per year step, with the day clipped: 1403 is leap (1403 % 33 = 17) and 1402 is
    // not, so 1403/12/30 back one year becomes 1402/12/29.
    m_view->setSelectedDay(addMonths(m_view->selectedDay(), 12 * delta));
}

void SolarCalendarPopup::stepMonth(int delta)
{
    m_view->setSelectedDay(addMonths(m_view->selectedDay(), delta));
}

void SolarCalendarPopup::chooseMonth(int month)
{
    const SolarDay d = m_view->selectedDay();
    // month - d.month keeps the year, and the day is clipped as in any month step.
    m_view->setSelectedDay(addMonths(d, month - d.month));
    // Puts focus back on the grid after the menu closes.
    m_view->setFocus();
}

void SolarCalendarPopup::refreshTitle()
{
    const SolarDay d = m_view->selectedDay();
    // MonthName pads with blanks; trimming keeps the button text tight.
    m_monthButton->setText(SolarUtl::MonthName(d.month).trimmed());
    m_yearLabel->setText(PersianDigits(QString::number(d.year)));
    const QList<QAction*> actions = m_monthMenu->actions();
    for (QAction* a : actions) {
        // Each action is made checkable here, and only the one for the shown month is checked.
        a->setCheckable(true);
        a->setChecked(a->data().toInt() == d.month);
    }
}

// ---------------------------------------------------------------------------------------
// SolarDateLineEdit

void SolarDateLineEdit::selectYearPart()
{
    const QString t = text();
    int end = 0;
    // The year is the leading run of digits; with nothing typed, or a non-digit first, nothing is
    // selected.
    while (end < t.size() && t[end].isDigit())
        ++end;
    if (end > 0)
        setSelection(0, end);
}

void SolarDateLineEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    selectYearPart();
    // A click that gives the focus places the caret after this event: select again after it.
    if (event->reason() == Qt::MouseFocusReason)
        QTimer::singleShot(0, this, [this] {
            // Skipped if focus left in the meantime or the user already dragged a selection.
            if (hasFocus() && !hasSelectedText())
                selectYearPart();
        });
}

// ---------------------------------------------------------------------------------------
// SolarDatePicker

SolarDatePicker::SolarDatePicker(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    // Forced left to right, so the digits read as typed and the button stays on the right even
    // inside a right-to-left page.
    setLayoutDirection(Qt::LeftToRight);

    m_edit = new SolarDateLineEdit(this);
    m_edit->setObjectName(QStringLiteral("edit"));
    m_edit->setLayoutDirection(Qt::LeftToRight);
    // AlignAbsolute makes left mean the left edge whatever the layout direction.
    m_edit->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    layout->addWidget(m_edit, 1);

    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("calendarButton"));
    m_button->setIcon(calendarIcon());
    // The button takes no focus, so pressing it leaves focus in the edit.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setToolTip(QStringLiteral("تقویم"));
    layout->addWidget(m_button);

    setFocusProxy(m_edit);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Wide enough for a full yyyy/mm/dd plus frame and margin pixels.
    const int w = m_edit->fontMetrics().horizontalAdvance(QStringLiteral("0000/00/00")) + 24;
    m_edit->setMinimumWidth(w);

    // A signal-to-signal connection: every edit, including those made by pick, reaches the
    // picker's textChanged.
    connect(m_edit, &QLineEdit::textChanged, this, &SolarDatePicker::textChanged);
    connect(m_button, &QToolButton::clicked, this, [this] { showCalendar(); });
}

SolarDatePicker::~SolarDatePicker() = default;

QString SolarDatePicker::text() const
{
    return m_edit->text();
}

void SolarDatePicker::setText(const QString& text)
{
    m_edit->setText(text);
}

QLineEdit* SolarDatePicker::lineEdit() const
{
    return m_edit;
}

bool SolarDatePicker::isPopupVisible() const
{
    // False before the first showCalendar, because the popup is created lazily.
    return m_popup && m_popup->isVisible();
}

QString SolarDatePicker::InvalidDateMessage()
{
    return QStringLiteral(".تاريخ وارد شده معتبر نمیباشد، لطفاً تاريخ صحيح را وارد نمائيد");
}

QDate SolarDatePicker::Today()
{
    const auto& source = todaySource();
    return source ? source() : QDate::currentDate();
}

void SolarDatePicker::SetTodaySource(std::function<QDate()> source)
{
    todaySource() = std::move(source);
}

void SolarDatePicker::showCalendar()
{
    // Today is the invalid all-zero day when the clock date has no Solar form; the fallback below
    // covers that case.
    const SolarDay today = fromYmd(SolarUtl::DecodeSolarYmd(Today()));
    SolarDay shown = today;
    // Empty text opens at today; any other text must parse in full, or the warning is shown and no
    // popup opens.
    if (!m_edit->text().isEmpty()) {
        shown = ParsePickerText(m_edit->text());
        if (!shown.isValid()) {
            TLib::Message(InvalidDateMessage(), IMsgType::Warning, IMsgButton::Ok);
            return;
        }
    }
    // Created on first use with the picker as parent, so it is deleted with it and reused on later
    // presses.
    if (!m_popup) {
        m_popup = new SolarCalendarPopup(this);
        m_popup->setFont(font());
        connect(m_popup, &SolarCalendarPopup::picked, this, [this](const SolarDay& day) { pick(day); });
    }
    // 1403/01/01 is used only when the text was empty and today could not be converted.
    m_popup->showMonthOf(shown.isValid() ? shown : SolarDay{1403, 1, 1}, today);
    // Resizes the frame to its hint before it is placed.
    m_popup->adjustSize();

    // Below the box, right edges together (the pages are right to left), kept on screen.
    const QSize size = m_popup->sizeHint();
    // x = width - popup width aligns the popup's right edge with the picker's.
    QPoint at = mapToGlobal(QPoint(width() - size.width(), height()));
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        if (at.y() + size.height() > area.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - size.height());
        // The inner max keeps the clamp bounds ordered when the popup is wider than the screen
        // area.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - size.width())));
        // Opening above can run past the top; then the popup is pinned to the top of the area.
        at.setY(std::max(at.y(), area.top()));
    }
    m_popup->move(at);
    m_popup->show();
    // Focus goes straight to the grid, so arrow keys work at once.
    m_popup->monthView()->setFocus(Qt::PopupFocusReason);
}

void SolarDatePicker::hideCalendar()
{
    if (m_popup)
        m_popup->hide();
}

void SolarDatePicker::pick(const SolarDay& day)
{
    // Always '/' as the separator, whatever the locale's DateSeparator is.
    const QString text = SolarUtl::SolarYmdToString(quint16(day.year), quint16(day.month), quint16(day.day), QLatin1Char('/'));
    m_edit->setText(text);
    hideCalendar();
    // The edit's text has already changed, so textChanged fires before datePicked.
    emit datePicked(text);
}

} // namespace Quillon
