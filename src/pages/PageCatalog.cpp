// The pages and commands the main window and the home page open by name (see app/PageHost.h).
// A page whose header exists is registered under its class name; one whose header does not
// exist yet is left out, and its button does nothing until it is written.
#include "app/PageHost.h"

#include "pages/HomeForm.h"
#include "pages/LoginForm.h"
#include "pages/SupportForm.h"

#if __has_include("pages/OrderNewForm.h")
#include "pages/OrderNewForm.h"
#define QUILLON_HAVE_ORDER_NEW 1
#endif
#if __has_include("pages/RezerveNewForm.h")
#include "pages/RezerveNewForm.h"
#define QUILLON_HAVE_REZERVE_NEW 1
#endif
#if __has_include("pages/ProductListForm.h")
#include "pages/ProductListForm.h"
#define QUILLON_HAVE_PRODUCT_LIST 1
#endif
#if __has_include("pages/RezerveListForm.h")
#include "pages/RezerveListForm.h"
#define QUILLON_HAVE_REZERVE_LIST 1
#endif
#if __has_include("pages/OrderListForm.h")
#include "pages/OrderListForm.h"
#define QUILLON_HAVE_ORDER_LIST 1
#endif
#if __has_include("pages/PayRequest.h")
#include "pages/PayRequest.h"
#define QUILLON_HAVE_PAY_REQUEST 1
#endif
#if __has_include("pages/CashListForm.h")
#include "pages/CashListForm.h"
#define QUILLON_HAVE_CASH_LIST 1
#endif

namespace Quillon {

void RegisterKnownPages()
{
    PageRegistry::add(QStringLiteral("TMainMenuForm"), [] { TLib::Show<TMainMenuForm>(); });
    PageRegistry::add(QStringLiteral("TLoginForm"), [] { TLib::Show<TLoginForm>(); });
    PageRegistry::add(QStringLiteral("TSupportForm"), [] { TLib::Show<TSupportForm>(); });
#ifdef QUILLON_HAVE_ORDER_NEW
    PageRegistry::add(QStringLiteral("TOrderNewForm"), [] { TLib::Show<TOrderNewForm>(); });
#endif
#ifdef QUILLON_HAVE_REZERVE_NEW
    PageRegistry::add(QStringLiteral("TRezerveNewForm"), [] { TLib::Show<TRezerveNewForm>(); });
#endif
#ifdef QUILLON_HAVE_PRODUCT_LIST
    PageRegistry::add(QStringLiteral("TProductListForm"), [] { TLib::Show<TProductListForm>(); });
#endif
#ifdef QUILLON_HAVE_REZERVE_LIST
    PageRegistry::add(QStringLiteral("TRezerveListForm"), [] { TLib::Show<TRezerveListForm>(); });
#endif
#ifdef QUILLON_HAVE_ORDER_LIST
    PageRegistry::add(QStringLiteral("TOrderListForm"), [] { TLib::Show<TOrderListForm>(); });
#endif
#ifdef QUILLON_HAVE_CASH_LIST
    PageRegistry::add(QStringLiteral("TCashListForm"), [] { TLib::Show<TCashListForm>(); });
#endif
#ifdef QUILLON_HAVE_PAY_REQUEST
    PageRegistry::add(QStringLiteral("aPayRequest"), [] { aPayRequestExecute(); });
#endif
    // Commands that open no page (the settlement request "aPayRequest") are added here the same
    // way by the file that implements them.
}

} // namespace Quillon
