#pragma once
// What the list pages remember for the signed-in user between sessions, in the settings (under
// the user's and the shop's ids, see UserPreferencesGroup):
// each list's column order and widths (by field name, so a changed column set still finds its
// columns), each list's last date range, and the folder of the last export. Preferences only:
// a store that cannot be read or written leaves the defaults and is never reported.
#include <QHash>
#include <QString>
#include <QStringList>

#include "calendar/DatePresets.h"

namespace Quillon {

struct ColumnLayout {
    QStringList order;              // field names in the user's visual order
    QHash<QString, int> widths;     // field name -> width in pixels
    bool isEmpty() const { return order.isEmpty() && widths.isEmpty(); }
};

ColumnLayout LoadColumnLayout(const QString& listKey);
void SaveColumnLayout(const QString& listKey, const ColumnLayout& layout);

// Both texts empty when no range was remembered.
SolarUtl::SolarRange LoadLastRange(const QString& listKey);
void SaveLastRange(const QString& listKey, const SolarUtl::SolarRange& range);

QString LoadExportFolder();
void SaveExportFolder(const QString& folder);

} // namespace Quillon
