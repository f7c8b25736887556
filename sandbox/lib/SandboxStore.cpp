/*
 * Sets up and clears the sandbox database schema and converts values for storage: isoDate and
 * solarFromIso turn dates into stored and displayed text, and foldLetters makes letter variants
 * compare alike. createSchema only creates tables and indexes that are missing, so it can run on
 * every open. dropSchema followed by createSchema gives an empty database. isSeeded tells whether
 * seeding has already been recorded in the meta table.
 */
#include "SandboxStore.h"

#include "calendar/SolarUtl.h"

namespace halvora::sandbox {

void createSchema(Db& db)
{
    // SQLite lets any number of rows hold NULL in a UNIQUE column, so orders without an
    // accept_code don't collide. accept_codes allows one row per buyer and shop, and login_codes
    // one row per mobile.
    db.exec(R"SQL(
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS shops (id INTEGER PRIMARY KEY, name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS users (
  id INTEGER PRIMARY KEY, mobile TEXT NOT NULL UNIQUE, name TEXT NOT NULL,
  shop_id INTEGER REFERENCES shops(id));
CREATE TABLE IF NOT EXISTS sazman (id INTEGER PRIMARY KEY, name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS sazman_groups (
  id INTEGER PRIMARY KEY, sazman_id INTEGER NOT NULL REFERENCES sazman(id), name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS persons (
  id INTEGER PRIMARY KEY, mobile TEXT NOT NULL UNIQUE, name TEXT NOT NULL, family TEXT NOT NULL,
  family_key TEXT NOT NULL, group_id INTEGER NOT NULL REFERENCES sazman_groups(id),
  gender TEXT NOT NULL, org_credit INTEGER NOT NULL, vam_credit INTEGER NOT NULL,
  wallet_credit INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS products (
  id INTEGER PRIMARY KEY, shop_id INTEGER NOT NULL REFERENCES shops(id), name TEXT NOT NULL,
  darsad INTEGER NOT NULL, price INTEGER NOT NULL, off_price INTEGER NOT NULL,
  off_percent INTEGER NOT NULL, gender_type_name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS orders (
  id INTEGER PRIMARY KEY, shop_id INTEGER NOT NULL REFERENCES shops(id),
  person_id INTEGER NOT NULL REFERENCES persons(id), product_id INTEGER NOT NULL REFERENCES products(id),
  state TEXT NOT NULL, order_date TEXT NOT NULL, order_time TEXT NOT NULL,
  number INTEGER NOT NULL, product_price INTEGER NOT NULL, sum_price INTEGER NOT NULL,
  off_use INTEGER NOT NULL, off_price INTEGER NOT NULL, vam_price INTEGER NOT NULL,
  wallet_price INTEGER NOT NULL, remain_price INTEGER NOT NULL, accept_code TEXT UNIQUE);
CREATE INDEX IF NOT EXISTS orders_shop_state_date_time ON orders(shop_id, state, order_date, order_time);
CREATE INDEX IF NOT EXISTS orders_person_state ON orders(person_id, state);
CREATE TABLE IF NOT EXISTS transactions (
  id INTEGER PRIMARY KEY, shop_id INTEGER NOT NULL REFERENCES shops(id),
  order_id INTEGER NOT NULL REFERENCES orders(id), person_id INTEGER NOT NULL REFERENCES persons(id),
  amount INTEGER NOT NULL, tx_date TEXT NOT NULL, tx_time TEXT NOT NULL, cmnt TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS transactions_shop_date ON transactions(shop_id, tx_date);
CREATE TABLE IF NOT EXISTS settlements (
  id INTEGER PRIMARY KEY, shop_id INTEGER NOT NULL REFERENCES shops(id), created TEXT NOT NULL,
  amount INTEGER NOT NULL, upto_order_id INTEGER NOT NULL, open INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS login_codes (
  mobile TEXT PRIMARY KEY, code TEXT NOT NULL, expires INTEGER NOT NULL, tries_left INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS accept_codes (
  person_id INTEGER NOT NULL, shop_id INTEGER NOT NULL, code TEXT NOT NULL, expires INTEGER NOT NULL,
  PRIMARY KEY (person_id, shop_id));
CREATE TABLE IF NOT EXISTS refresh_tokens (
  token TEXT PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id), expires INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS access_tokens (
  token TEXT PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id), expires INTEGER NOT NULL);
)SQL");
}

void dropSchema(Db& db)
{
    // Each table is dropped before every table it references: tokens before users, transactions
    // before orders, orders before products and persons, and so on down to shops. As a result, no
    // drop removes a table that a remaining table still points at.
    db.exec(R"SQL(
DROP TABLE IF EXISTS access_tokens; DROP TABLE IF EXISTS refresh_tokens;
DROP TABLE IF EXISTS accept_codes; DROP TABLE IF EXISTS login_codes;
DROP TABLE IF EXISTS settlements; DROP TABLE IF EXISTS transactions; DROP TABLE IF EXISTS orders;
DROP TABLE IF EXISTS products; DROP TABLE IF EXISTS persons; DROP TABLE IF EXISTS sazman_groups;
DROP TABLE IF EXISTS sazman; DROP TABLE IF EXISTS users; DROP TABLE IF EXISTS shops;
DROP TABLE IF EXISTS meta;
)SQL");
}

bool isSeeded(Db& db)
{
    // Any row under the key 'seeded' counts, whatever its value; the result is whether step found
    // a row.
    Stmt q(db, "SELECT value FROM meta WHERE key = 'seeded'");
    return q.step();
}

std::string isoDate(const QDate& date)
{
    return date.toString(Qt::ISODate).toStdString();
}

std::string solarFromIso(const std::string& iso)
{
    // A text that isn't a valid ISO date gives an invalid QDate. When the Solar decoding reports
    // failure, the input text comes back unchanged, so the caller still gets something to show.
    const QDate date = QDate::fromString(QString::fromStdString(iso), Qt::ISODate);
    const SolarUtl::SolarYmd ymd = SolarUtl::DecodeSolarYmd(date);
    if (!ymd.ok)
        return iso;
    return SolarUtl::SolarYmdToString(ymd.year, ymd.month, ymd.day, QLatin1Char('/')).toStdString();
}

std::string foldLetters(const std::string& text)
{
    // UTF-8: U+06A9 is DA A9, U+0643 is D9 83, U+06CC is DB 8C, U+0649 is D9 89, U+064A is D9 8A.
    std::string out;
    out.reserve(text.size());
    // Scans byte pairs: a matched two-byte sequence is replaced by another two-byte sequence and
    // both input bytes are skipped, so the output never outgrows the reserved size. Any other
    // byte, including a lone last byte, is copied as it is.
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (i + 1 < text.size()) {
            const auto n = static_cast<unsigned char>(text[i + 1]);
            if (c == 0xDA && n == 0xA9) { out += "\xD9\x83"; ++i; continue; }
            if (c == 0xDB && n == 0x8C) { out += "\xD9\x8A"; ++i; continue; }
            if (c == 0xD9 && n == 0x89) { out += "\xD9\x8A"; ++i; continue; }
        }
        out += static_cast<char>(c);
    }
    return out;
}

} // namespace halvora::sandbox
