#pragma once
// The Solar date picker of the list pages: a left-to-right edit box with a calendar button
// that drops down a Solar month view. The text belongs to the user: it is never checked,
// completed or reformatted while typed, and the page reads it unchanged. Picking a day from
// the calendar writes it as "yyyy/mm/dd".
//
// All calendar arithmetic comes from src/calendar (33-year rule); Qt's Jalali calendar is
// never used, since it disagrees with that rule on many days.
#include <QDate>
#include <QFrame>
#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QMenu;
class QToolButton;

namespace Quillon {

// A Solar year, month and day the calendar can show (converts to a Gregorian date).
struct SolarDay {
    int year = 0;
    int month = 0;
    int day = 0;
    bool isValid() const;
    bool operator==(const SolarDay&) const = default;
};

// Reads a typed Solar date: year, separator, month, separator, day, the same one non-digit
// separator twice, one or two digits for month and day (Persian or ASCII digits), blanks
// around allowed. Invalid (all zero) unless it names a day the calendar can show.
SolarDay ParsePickerText(const QString& text);

// The seven-column month grid inside the drop-down. Columns run in the Persian week order,
// Saturday first (at the right in a right-to-left layout) to Friday.
class SolarMonthView : public QWidget {
    Q_OBJECT
public:
    explicit SolarMonthView(QWidget* parent = nullptr);

    // The shown month follows the selected day.
    void setSelectedDay(const SolarDay& day);
    SolarDay selectedDay() const { return m_selected; }
    void setToday(const SolarDay& day);
    SolarDay today() const { return m_today; }

    // Column 0..6 of a weekday (1 = Sunday .. 7 = Saturday) and the weekday of a column.
    static int columnOfWeekday(int dayOfWeek);
    static int weekdayOfColumn(int column);
    // Header letter of a column ("ش" for Saturday ...).
    static QString columnTitle(int column);
    // Row (0..5) and column of a day of the shown month; false for a day outside it.
    bool cellOfDay(int day, int* row, int* column) const;
    // Rectangle of a day's cell in widget coordinates (right-to-left aware); empty when the
    // day is not in the shown month.
    QRect dayRect(int day) const;
    // Day of the shown month under a point, 0 when none.
    int dayAt(const QPoint& pos) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void selectionChanged(const SolarDay& day);
    // Double click or Enter on the selected day.
    void activated(const SolarDay& day);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRect cellRect(int row, int column) const;
    int firstColumn() const;
    void moveBy(int days);
    void moveMonths(int months);

    SolarDay m_selected;
    SolarDay m_today;
};

// The drop-down: month pop-up menu, year and month navigation, the month grid and a button
// that goes to today.
class SolarCalendarPopup : public QFrame {
    Q_OBJECT
public:
    explicit SolarCalendarPopup(QWidget* parent = nullptr);

    SolarMonthView* monthView() const { return m_view; }
    QToolButton* monthButton() const { return m_monthButton; }
    QMenu* monthMenu() const { return m_monthMenu; }
    void showMonthOf(const SolarDay& selected, const SolarDay& today);

    // One year or one month back (-1) or forward (+1), keeping the day where it exists.
    void stepYear(int delta);
    void stepMonth(int delta);
    void chooseMonth(int month);

signals:
    void picked(const SolarDay& day);

private:
    void refreshTitle();

    SolarMonthView* m_view = nullptr;
    QToolButton* m_monthButton = nullptr;
    QMenu* m_monthMenu = nullptr;
    QLabel* m_yearLabel = nullptr;
};

// The edit box: selects the year part whenever it gets focus.
class SolarDateLineEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    void selectYearPart();

protected:
    void focusInEvent(QFocusEvent* event) override;
};

class SolarDatePicker : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged USER true)
public:
    explicit SolarDatePicker(QWidget* parent = nullptr);
    ~SolarDatePicker() override;

    QString text() const;
    void setText(const QString& text);

    QLineEdit* lineEdit() const;
    QToolButton* calendarButton() const { return m_button; }
    // The drop-down, created on first use; null before.
    SolarCalendarPopup* popup() const { return m_popup; }
    bool isPopupVisible() const;

    // What the button does: opens the calendar at the typed date (or today when empty), or
    // shows the invalid-date message.
    void showCalendar();
    void hideCalendar();

    // The message shown when the button is pressed over an invalid date.
    static QString InvalidDateMessage();

    // Today's Gregorian date, from the clock unless a test set a source.
    static QDate Today();
    static void SetTodaySource(std::function<QDate()> source);

signals:
    void textChanged(const QString& text);
    void datePicked(const QString& text);

private:
    void pick(const SolarDay& day);

    SolarDateLineEdit* m_edit = nullptr;
    QToolButton* m_button = nullptr;
    SolarCalendarPopup* m_popup = nullptr;
};

} // namespace Quillon
