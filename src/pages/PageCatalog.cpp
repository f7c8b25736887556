// The pages and commands the main window and the home page open by name (see app/PageHost.h),
// registered under their class names (the settlement request, which opens no page, under its
// action's name).
#include "app/PageHost.h"

#include "pages/lists/CashListForm.h"
#include "pages/dayreport/DayReportForm.h"
#include "pages/HomeForm.h"
#include "pages/LoginForm.h"
#include "pages/lists/OrderListForm.h"
#include "pages/orders/OrderNewForm.h"
#include "pages/lists/PayRequest.h"
#include "pages/lists/ProductListForm.h"
#include "pages/lists/RezerveListForm.h"
#include "pages/orders/RezerveNewForm.h"
#include "pages/SupportForm.h"

namespace Quillon {

void RegisterKnownPages()
{
    PageRegistry::add(QStringLiteral("TMainMenuForm"), [] { TLib::Show<TMainMenuForm>(); });
    PageRegistry::add(QStringLiteral("TLoginForm"), [] { TLib::Show<TLoginForm>(); });
    PageRegistry::add(QStringLiteral("TSupportForm"), [] { TLib::Show<TSupportForm>(); });
    PageRegistry::add(QStringLiteral("TOrderNewForm"), [] { TLib::Show<TOrderNewForm>(); });
    PageRegistry::add(QStringLiteral("TRezerveNewForm"), [] { TLib::Show<TRezerveNewForm>(); });
    PageRegistry::add(QStringLiteral("TProductListForm"), [] { TLib::Show<TProductListForm>(); });
    PageRegistry::add(QStringLiteral("TRezerveListForm"), [] { TLib::Show<TRezerveListForm>(); });
    PageRegistry::add(QStringLiteral("TOrderListForm"), [] { TLib::Show<TOrderListForm>(); });
    PageRegistry::add(QStringLiteral("TCashListForm"), [] { TLib::Show<TCashListForm>(); });
    PageRegistry::add(QStringLiteral("TDayReportForm"), [] { TLib::Show<TDayReportForm>(); });
    PageRegistry::add(QStringLiteral("aPayRequest"), [] { aPayRequestExecute(); });
}

} // namespace Quillon
