// Preferences keyed by who the user is: the user information's user and shop ids key the column
// layouts, ranges and export folder. Two staff with one display name keep their own, a renamed
// user keeps his, and what was kept under the display name is copied once to each user of
// that name. Signed in against the in-process sandbox, whose user information answer is
// replaced to play the different users.
#include "SignInFixture.h"
#include "TestSupport.h"

#include "app/export/ListPreferences.h"
#include "service/AccountApi.h"
#include "service/SessionState.h"
#include "service/UserSettings.h"

#include <QtTest>

using namespace QuillonTest;
using namespace Quillon;

namespace {

const QString kName = u"زهرا احمدی"_qs;
const QString kList = u"OrderListForm"_qs;

ColumnLayout layoutOf(const QStringList& order, int width)
{
    ColumnLayout layout;
    layout.order = order;
    for (const QString& field : order)
        layout.widths.insert(field, width);
    return layout;
}

} // namespace

class TestPreferences : public QObject {
    Q_OBJECT

    // Signs in as the user the answer names; false when the user information failed.
    static bool signInAs(SandboxSession& s, int userId, int shopId, const QString& name)
    {
        const QString body = uR"({"shop": true, "name": "%1", "shopName": "فروشگاه", "userId": %2, "shopId": %3})"_qs
                                 .arg(name)
                                 .arg(userId)
                                 .arg(shopId);
        s.sandbox.failNext("GetUserInfo", 200, {}, body.toStdString());
        QString error;
        return TLib::Api_GetUserInfo(error) && error.isEmpty();
    }

private slots:
    void twoUsersWithOneName()
    {
        TempSettingsHome home;
        SandboxSession s;
        QVERIFY(s.storeRefreshToken(QString::fromLatin1(halvora::sandbox::kShopUserMobile)));

        // What an earlier version kept under the display name.
        const ColumnLayout named = layoutOf({u"personFullName"_qs, u"personId"_qs}, 120);
        const QString nameGroup = UserSettingsGroup(kName);
        WriteSettings({{nameGroup + u"/Lists/"_qs + kList + u"/columnOrder"_qs, named.order},
                       {nameGroup + u"/Lists/"_qs + kList + u"/columnWidths"_qs,
                        QVariantMap{{u"personFullName"_qs, 120}, {u"personId"_qs, 120}}},
                       {nameGroup + u"/Lists/"_qs + kList + u"/fromDate"_qs, u"1405/09/01"_qs},
                       {nameGroup + u"/Lists/"_qs + kList + u"/toDate"_qs, u"1405/09/30"_qs},
                       {nameGroup + u"/exportFolder"_qs, u"/shop/exports"_qs}});

        // The first of the two: the ids come from the answer; the name's entry is hers now.
        QVERIFY(signInAs(s, 11, 1, kName));
        QCOMPARE(Session().UserId, u"11"_qs);
        QCOMPARE(Session().ShopId, u"1"_qs);
        QCOMPARE(LoadColumnLayout(kList).order, named.order);
        QCOMPARE(LoadColumnLayout(kList).widths, named.widths);
        QCOMPARE(LoadLastRange(kList).from, u"1405/09/01"_qs);
        QCOMPARE(LoadExportFolder(), u"/shop/exports"_qs);
        const ColumnLayout first = layoutOf({u"sumProductPrice"_qs, u"personFullName"_qs}, 200);
        SaveColumnLayout(kList, first);
        SaveExportFolder(u"/first"_qs);

        // The second, with the same name: a copy of the name's entry, not the first's changes.
        QVERIFY(signInAs(s, 12, 1, kName));
        QCOMPARE(LoadColumnLayout(kList).order, named.order);
        QCOMPARE(LoadExportFolder(), u"/shop/exports"_qs);
        const ColumnLayout second = layoutOf({u"personId"_qs}, 90);
        SaveColumnLayout(kList, second);
        SaveLastRange(kList, {u"1405/08/01"_qs, u"1405/08/30"_qs});

        // From then on each keeps her own, whatever happens to the name's entry.
        WriteSettings({{nameGroup + u"/exportFolder"_qs, u"/changed"_qs}});
        QVERIFY(signInAs(s, 11, 1, kName));
        QCOMPARE(LoadColumnLayout(kList).order, first.order);
        QCOMPARE(LoadColumnLayout(kList).widths, first.widths);
        QCOMPARE(LoadExportFolder(), u"/first"_qs);
        QCOMPARE(LoadLastRange(kList).from, u"1405/09/01"_qs);
        QVERIFY(signInAs(s, 12, 1, kName));
        QCOMPARE(LoadColumnLayout(kList).order, second.order);
        QCOMPARE(LoadLastRange(kList).from, u"1405/08/01"_qs);
        QCOMPARE(LoadExportFolder(), u"/shop/exports"_qs);

        // Renamed: still hers.
        QVERIFY(signInAs(s, 11, 1, u"زهرا احمدی نیا"_qs));
        QCOMPARE(LoadColumnLayout(kList).order, first.order);

        // The same user id at another shop is another person.
        QVERIFY(signInAs(s, 11, 2, u"رضا"_qs));
        QVERIFY(LoadColumnLayout(kList).isEmpty());
        QCOMPARE(LoadExportFolder(), QString());
        SaveExportFolder(u"/other-shop"_qs);
        QVERIFY(signInAs(s, 11, 1, kName));
        QCOMPARE(LoadExportFolder(), u"/first"_qs);
    }
};

QTEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
