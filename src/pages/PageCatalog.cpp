// The pages and commands the main window and the home page open by name (see app/PageHost.h),
// registered under their class names (the settlement request, which opens no page, under its
// action's name).
#include "app/PageHost.h"

#include "pages/CashListForm.h"
#include "pages/DayReportForm.h"
#include "pages/HomeForm.h"
#include "pages/LoginForm.h"
#include "pages/OrderListForm.h"
#include "pages/OrderNewForm.h"
#include "pages/PayRequest.h"
#include "pages/ProductListForm.h"
#include "pages/RezerveListForm.h"
#include "pages/RezerveNewForm.h"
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
