/*
 * Derives a list grid's layout key and export name from its page and, when they are given, its two
 * date pickers.
 */
#include "pages/lists/ListGrid.h"

#include "app/PageHost.h"
#include "app/widgets/DataGrid.h"
#include "app/widgets/SolarDatePicker.h"

#include <functional>

namespace Quillon {

QString ListRangeText(const QString& fromDate, const QString& toDate)
{
    // The date is trimmed first, so a date of blanks counts as absent; "1405/01/01" becomes
    // "1405-01-01".
    auto forFile = [](QString date) { return date.trimmed().replace(QLatin1Char('/'), QLatin1Char('-')); };
    const QString from = forFile(fromDate);
    const QString to = forFile(toDate);
    if (!from.isEmpty() && !to.isEmpty())
        return QStringLiteral("%1 تا %2").arg(from, to);
    if (!from.isEmpty())
        return QStringLiteral("از %1").arg(from);
    if (!to.isEmpty())
        return QStringLiteral("تا %1").arg(to);
    return {};
}

void SetUpListGrid(DataGrid* grid, TPageForm* page, SolarDatePicker* from, SolarDatePicker* to)
{
    grid->setLayoutKey(page->objectName());
    std::function<QString()> range;
    // With either picker missing, range stays an empty function and the export name rests on the
    // caption alone.
    if (from && to)
        range = [from, to] { return ListRangeText(from->text(), to->text()); };
    grid->setExportName(page->caption(), range);
}

} // namespace Quillon
