#include "SandboxService.h"

namespace halvora::sandbox {

namespace {

// Open settlement requests at least settleAfterSeconds old count as settled. Creation times
// are whole seconds, so "older than the cut-off" keeps a request open for the full time.
void settleOldRequests(Db& db, int settleAfterSeconds)
{
    if (settleAfterSeconds <= 0)
        return;
    const std::string cutoff = stamp(QDateTime::currentDateTime().addSecs(-settleAfterSeconds));
    Stmt q(db, "UPDATE settlements SET open = 0 WHERE open = 1 AND created < ?");
    q.bind(1, cutoff);
    q.run();
}

} // namespace

int Service::closeAllSettlements()
{
    db->exec("UPDATE settlements SET open = 0 WHERE open = 1");
    return db->changes();
}

void Service::addSettlementRoutes(httplib::Server& s)
{
    const std::string api = "/Panel/api/ShopApi/";

    // A shop files one settlement request at a time: while an earlier one is open the answer
    // is success false. Requests close settleAfterSeconds after filing, or by the helpers.
    s.Get(api + "RequestPayShop", shop([this](const Req&, Res& res, const ShopUser& u) {
        settleOldRequests(*db, opt.settleAfterSeconds); // before the transaction: a refusal below rolls that back
        Transaction tx(*db);
        Stmt open(*db, "SELECT id FROM settlements WHERE shop_id = ? AND open = 1");
        open.bind(1, u.shopId);
        if (open.step())
            return sendJson(res, json{{"success", false}, {"message", "درخواست تسویه قبلی شما هنوز در حال بررسی است"}});
        Stmt last(*db, "SELECT COALESCE(MAX(upto_order_id), 0) FROM settlements WHERE shop_id = ?");
        last.bind(1, u.shopId);
        last.step();
        const std::int64_t from = last.i64(0);
        Stmt due(*db, "SELECT COALESCE(SUM(off_price + vam_price + wallet_price), 0), COALESCE(MAX(id), ?2) FROM orders "
                      "WHERE shop_id = ?1 AND state = 'final' AND id > ?2");
        due.bind(1, u.shopId).bind(2, from);
        due.step();
        const std::int64_t amount = due.i64(0), upto = due.i64(1);
        Stmt ins(*db, "INSERT INTO settlements (shop_id, created, amount, upto_order_id, open) VALUES (?, ?, ?, ?, 1)");
        ins.bind(1, u.shopId).bind(2, nowStamp()).bind(3, amount).bind(4, upto);
        ins.run();
        const std::int64_t id = db->lastInsertId();
        tx.commit();
        sendJson(res, json{{"success", true}, {"message", "درخواست تسویه ثبت شد"}, {"requestId", id}, {"amount", amount}});
    }));

    // Test and demo helper.
    s.Post("/sandbox/settlements/close", guarded([this](const Req&, Res& res) {
        std::lock_guard lock(dbMutex);
        const int closed = closeAllSettlements();
        sendJson(res, json{{"status", true}, {"message", "closed"}, {"closed", closed}});
    }));
}

void Sandbox::closeSettlements()
{
    d->openDb();
    std::lock_guard lock(d->dbMutex);
    d->closeAllSettlements();
}

} // namespace halvora::sandbox
