#include "pages/lists/Organisations.h"

#include "app/widgets/ValueComboBox.h"
#include "service/ApiClient.h"
#include "service/ResultTable.h"

namespace Quillon {

namespace {
const QString kSazmanEndpoint = QStringLiteral("/Panel/api/ShopApi/GetAllSazman");
} // namespace

void LoadOrganisations(ValueComboBox* combo)
{
    // A table for this one request; it goes when the step ends, also when the request fails.
    ResultTable organisations;
    TLib::Api_Execute(kSazmanEndpoint, ApiMethod::GET, &organisations, false);
    if (organisations.RecordCount() > 0) {
        const ResultField name = organisations.FieldByName(QStringLiteral("sazmanName"));
        const ResultField id = organisations.FieldByName(QStringLiteral("sazmanId"));
        for (organisations.First(); !organisations.Eof(); organisations.Next())
            combo->addValueItem(name.AsString(), id.AsString());
    }
    combo->setCurrentIndex(-1);
}

} // namespace Quillon
