#pragma once
// The stage of the page tests: the shop user signed in against an in-process sandbox, settings
// in a temporary home, an English (United States) locale, and a shown right-to-left window whose
// page area TLib::Show fills. Used by the new-order and order-code page tests.
#include "SignInFixture.h"
#include "app/widgets/ActionButton.h"
#include "TestSupport.h"

#include "app/PageHost.h"
#include "service/AccountApi.h"

#include <QStringList>
#include <QTabWidget>
#include <QtTest>

#include <string>

namespace QuillonTest {

class ShopPageArea {
public:
    ShopPageArea() = default;
    explicit ShopPageArea(halvora::sandbox::Options options) : session(std::move(options)) {}
    ~ShopPageArea() { Quillon::PageHost::instance().setArea(nullptr, nullptr); }

    // Signs the shop user in and shows the page area; empty on success, else what failed.
    QString start()
    {
        if (!session.storeRefreshToken(QString::fromLatin1(halvora::sandbox::kShopUserMobile)))
            return QStringLiteral("the shop user got no refresh token");
        QString error;
        if (!TLib::Api_GetAccessToken(error))
            return error;
        host.setLayoutDirection(Qt::RightToLeft);
        auto* sheet = new QWidget;
        host.addTab(sheet, QString());
        Quillon::PageHost::instance().setArea(&host, sheet);
        host.resize(1000, 680);
        host.show();
        if (!QTest::qWaitForWindowExposed(&host))
            return QStringLiteral("the page area window was not shown");
        return {};
    }

    // The requests the shop API received for operation ("CreateOrder", ...), each as its
    // method and query ("POST orderId=7"), in arrival order.
    QStringList shopQueries(const std::string& operation) const
    {
        QStringList list;
        const std::string path = "/Panel/api/ShopApi/" + operation;
        for (const auto& r : session.sandbox.requests())
            if (r.path == path)
                list << QString::fromStdString(r.method + " " + r.query);
        return list;
    }

    TempSettingsHome home;
    LocalePin locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    SandboxSession session;
    QTabWidget host;
};

// The objectNames of the tabs shown, in tab order.
inline QStringList VisibleTabs(const QTabWidget* tabs)
{
    QStringList names;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->isTabVisible(i))
            names << tabs->widget(i)->objectName();
    return names;
}

} // namespace QuillonTest
