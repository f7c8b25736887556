#pragma once
// The drop-down beside a page's two date pickers that fills them with a ready range (today,
// yesterday, this week, this month, last month, in the Solar calendar) or with the range the
// user last filtered this list by, then runs the page's filter action.
#include <QString>
#include <QPushButton>

class QAction;

namespace Quillon {

class SolarDatePicker;

class DatePresetButton : public QPushButton {
    Q_OBJECT
public:
    // listKey names the list whose last range is remembered; `filter` is run after a choice,
    // and every run of it remembers the pickers' range for the list.
    DatePresetButton(SolarDatePicker* from, SolarDatePicker* to, QAction* filter, const QString& listKey,
                     QWidget* parent);

    // The menu entry of the remembered range; disabled while none is remembered.
    QAction* lastRangeAction() const { return m_lastRange; }

private:
    void choose(const QString& from, const QString& to);
    void refreshLastRange();

    SolarDatePicker* m_from;
    SolarDatePicker* m_to;
    QAction* m_filter;
    QString m_listKey;
    QAction* m_lastRange = nullptr;
};

} // namespace Quillon
