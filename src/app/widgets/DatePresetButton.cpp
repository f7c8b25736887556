/*
 * Builds a push button whose menu fills the page's two date pickers with a ready Solar range or
 * with the range last filtered for this list, then triggers the page's filter action. Ranges are
 * remembered through SaveLastRange and LoadLastRange under the list key. Every trigger of the
 * filter action, whether from this menu or from elsewhere on the page, saves the pickers' current
 * texts. The last-range entry reads the stored range back, and its label and enabled state are
 * refreshed each time the menu opens.
 */
#include "app/widgets/DatePresetButton.h"

#include "app/export/ListPreferences.h"
#include "app/widgets/SolarDatePicker.h"
#include "calendar/DatePresets.h"

#include <QAction>
#include <QMenu>

namespace Quillon {

DatePresetButton::DatePresetButton(SolarDatePicker* from, SolarDatePicker* to, QAction* filter,
                                   const QString& listKey, QWidget* parent)
    : QPushButton(parent), m_from(from), m_to(to), m_filter(filter), m_listKey(listKey)
{
    setObjectName(QStringLiteral("rangePresetButton"));
    setText(QStringLiteral("بازه زمانی"));
    setToolTip(QStringLiteral("پر کردن هر دو تاریخ با یک بازه آماده"));

    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("rangePresetMenu"));
    using SolarUtl::DatePreset;
    const std::pair<DatePreset, QString> presets[] = {
        {DatePreset::Today, QStringLiteral("امروز")},
        {DatePreset::Yesterday, QStringLiteral("دیروز")},
        {DatePreset::ThisWeek, QStringLiteral("این هفته")},
        {DatePreset::ThisMonth, QStringLiteral("این ماه")},
        {DatePreset::LastMonth, QStringLiteral("ماه گذشته")},
    };
    for (const auto& [preset, title] : presets) {
        QAction* action = menu->addAction(title);
        // The preset is captured by value so each action keeps its own, and the range is computed
        // when the action fires, so "today" is the day of the click, not the day the menu was
        // built.
        connect(action, &QAction::triggered, this, [this, preset = preset] {
            const SolarUtl::SolarRange range = SolarUtl::PresetRange(preset, SolarDatePicker::Today());
            choose(range.from, range.to);
        });
    }
    menu->addSeparator();
    m_lastRange = menu->addAction(QStringLiteral("بازه قبلی"));
    m_lastRange->setObjectName(QStringLiteral("lastRangeAction"));
    connect(m_lastRange, &QAction::triggered, this, [this] {
        const SolarUtl::SolarRange range = LoadLastRange(m_listKey);
        choose(range.from, range.to);
    });
    // The stored range changes whenever the filter runs, so the entry is brought up to date just
    // before the menu shows; the call below sets its first state.
    connect(menu, &QMenu::aboutToShow, this, &DatePresetButton::refreshLastRange);
    setMenu(menu);
    refreshLastRange();

    // Whatever range the user filters by becomes the list's last range.
    connect(m_filter, &QAction::triggered, this,
            [this] { SaveLastRange(m_listKey, {m_from->text(), m_to->text()}); });
}

void DatePresetButton::refreshLastRange()
{
    const SolarUtl::SolarRange range = LoadLastRange(m_listKey);
    // A range counts as remembered when either end has text; with both ends empty the entry is
    // disabled and shows no dates.
    const bool known = !range.from.isEmpty() || !range.to.isEmpty();
    m_lastRange->setEnabled(known);
    m_lastRange->setText(known ? QStringLiteral("بازه قبلی (%1 تا %2)").arg(range.from, range.to)
                              : QStringLiteral("بازه قبلی"));
}

void DatePresetButton::choose(const QString& from, const QString& to)
{
    m_from->setText(from);
    m_to->setText(to);
    // Both pickers are set before the trigger because the filter, and the save connected in the
    // constructor, read the pickers' texts; the chosen range thus also becomes the new last range.
    m_filter->trigger();
}

} // namespace Quillon
