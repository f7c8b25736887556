/*
 * Stores list preferences as settings keys under the signed-in user's group. Values are read
 * through OpenSettings and written through WriteSettings. Column widths are stored as a
 * name-to-width map. Each save writes all of its keys in a single WriteSettings call.
 */
#include "app/export/ListPreferences.h"

#include "service/UserSettings.h"

#include <QSettings>

namespace Quillon {

namespace {

// "<user's group>/Lists/<list>/<name>" for the signed-in user.
QString listKey(const QString& list, const QString& name)
{
    // For example, list "sales" and name "fromDate" give "<group>/Lists/sales/fromDate".
    return UserPreferencesGroup() + QStringLiteral("/Lists/") + list + QLatin1Char('/') + name;
}

QString userKey(const QString& name)
{
    // Keys without a list part, such as the export folder, are shared by all of the user's lists.
    return UserPreferencesGroup() + QLatin1Char('/') + name;
}

} // namespace

ColumnLayout LoadColumnLayout(const QString& list)
{
    QSettings settings = OpenSettings();
    ColumnLayout layout;
    layout.order = settings.value(listKey(list, QStringLiteral("columnOrder"))).toStringList();
    const QVariantMap widths = settings.value(listKey(list, QStringLiteral("columnWidths"))).toMap();
    for (auto it = widths.cbegin(); it != widths.cend(); ++it) {
        bool ok = false;
        const int width = it.value().toInt(&ok);
        // Widths that are not numbers, or are zero or negative, are dropped, so a loaded layout
        // holds only usable widths.
        if (ok && width > 0)
            layout.widths.insert(it.key(), width);
    }
    return layout;
}

void SaveColumnLayout(const QString& list, const ColumnLayout& layout)
{
    QVariantMap widths;
    // The QHash is copied into a QVariantMap, the map type the settings value is read back as in
    // LoadColumnLayout.
    for (auto it = layout.widths.cbegin(); it != layout.widths.cend(); ++it)
        widths.insert(it.key(), it.value());
    WriteSettings({{listKey(list, QStringLiteral("columnOrder")), layout.order},
           {listKey(list, QStringLiteral("columnWidths")), widths}});
}

SolarUtl::SolarRange LoadLastRange(const QString& list)
{
    QSettings settings = OpenSettings();
    // Keys that were never written read as empty strings, which gives the empty range.
    return {settings.value(listKey(list, QStringLiteral("fromDate"))).toString(),
            settings.value(listKey(list, QStringLiteral("toDate"))).toString()};
}

void SaveLastRange(const QString& list, const SolarUtl::SolarRange& range)
{
    WriteSettings({{listKey(list, QStringLiteral("fromDate")), range.from}, {listKey(list, QStringLiteral("toDate")), range.to}});
}

QString LoadExportFolder()
{
    return OpenSettings().value(userKey(QStringLiteral("exportFolder"))).toString();
}

void SaveExportFolder(const QString& folder) { WriteSettings({{userKey(QStringLiteral("exportFolder")), folder}}); }

} // namespace Quillon
