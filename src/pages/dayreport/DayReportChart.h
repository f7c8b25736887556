#pragma once
// The chart of the day's report: orders per hour for one day, per day for a range, as bars.
// One painting routine draws it on the page and on paper, so both show the same chart. It is
// drawn with QPainter alone: a chart library would be one more dependency to build for every
// platform, for a handful of bars.
#include <QString>
#include <QWidget>

class QPainter;
class QRectF;

namespace Quillon {

struct DayReport;

// Its title: "تعداد سفارش‌ها در هر ساعت" or "تعداد سفارش‌ها در هر روز".
QString DayReportChartTitle(const DayReport& report);

// Paints the title, the axes with Persian-digit labels and one bar per hour or day into area.
void PaintDayReportChart(QPainter& painter, const QRectF& area, const DayReport& report, const QString& fontFamily);

// The chart on the page.
class DayReportChartView : public QWidget {
    Q_OBJECT
public:
    explicit DayReportChartView(QWidget* parent = nullptr);
    ~DayReportChartView() override;
    // Shows report's chart (a copy is kept); an empty report shows the empty axes.
    void setReport(const DayReport& report, const QString& fontFamily);
    void clear();
    // The bars shown, for tests: one count per hour or day.
    QList<int> bars() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Shown;
    Shown* m_shown = nullptr;
};

} // namespace Quillon
