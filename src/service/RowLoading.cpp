#include "service/RowLoading.h"
#include "service/ColumnStore.h"
#include "service/RowPlace.h"

#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace Quillon::Mapping {

namespace {

QString tooManyCellsText() { return QStringLiteral("پاسخ سرور بیش از اندازه بزرگ است و در جدول جا نمی‌گیرد"); }

// Names are short: a plain loop beats a call of memcmp for each member.
bool sameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

std::optional<qint64> roundedWhole(double d)
{
    // Halves go to the even neighbour (the default rounding mode).
    const double r = std::nearbyint(d);
    if (!(r > -9223372036854775808.0 && r < 9223372036854775808.0))
        return std::nullopt;
    return qint64(r);
}

// A number for a whole-number column: integers as written, fractions rounded half to even,
// nothing for values beyond the signed 64-bit range.
std::optional<qint64> wholeNumber(od::value& v)
{
    std::int64_t plain = 0;   // the common case first: an integer that fits
    if (v.get_int64().get(plain) == simdjson::SUCCESS)
        return qint64(plain);
    // An unsigned integer past the signed range holds no value here; integers beyond 64 bits
    // and fractions are read through double precision.
    std::uint64_t past = 0;
    if (take(v.get_number_type()) == od::number_type::unsigned_integer && v.get_uint64().get(past) == simdjson::SUCCESS)
        return std::nullopt;
    return roundedWhole(readDouble(v));
}

// A number's text for a text column, as the JSON library of request bodies writes it: integers
// in plain digits, other numbers in the shortest form that reads back the same ("1.5", "1e+25").
std::string numberText(od::value& v)
{
    char buf[24];
    switch (take(v.get_number_type())) {
    case od::number_type::signed_integer: {
        std::int64_t i = 0;
        if (v.get_int64().get(i) == simdjson::SUCCESS)
            return std::string(buf, std::to_chars(buf, buf + sizeof buf, i).ptr);
        break;
    }
    case od::number_type::unsigned_integer: {
        std::uint64_t u = 0;
        if (v.get_uint64().get(u) == simdjson::SUCCESS)
            return std::string(buf, std::to_chars(buf, buf + sizeof buf, u).ptr);
        break;
    }
    case od::number_type::floating_point_number:
        break;
    }
    return Json(readDouble(v)).dump();
}

// The field a value goes to: its index, kind and store.
struct Target {
    int field;
    FieldKind kind;
    ColumnStore* store;   // nullptr for a calculated field
};

// What a member name leads to: the field it fills, or whether an object under it is walked.
struct MemberPath {
    std::string name;   // the column name: the member's key under its objects' prefix
    const Target* target = nullptr;
    bool nested = false;
};

// The paths of the members met at each place of the element read last. The elements of an
// answer mostly repeat the same members in the same order (a wide object row after row), so
// the path met at the same place of the previous element is tried first, compared in its parts
// without building the name; only a member that differs costs the building of its name and a
// look-up by name.
class MemberPathCache {
public:
    // The next element starts: its first member is at place 0.
    void startElement() { m_place = 0; }

    // The path of member `key` of an object whose column names have the prefix `prefix` ("" for
    // an element's own members). For a member not met at this place before, `lookUp(path)`
    // fills in what the path's name leads to.
    template <typename LookUp>
    const MemberPath& resolve(const std::string& prefix, std::string_view key, LookUp&& lookUp)
    {
        const std::size_t place = m_place++;
        const std::size_t base = prefix.size();
        if (place < m_seen.size()) {
            const std::string_view seen = m_seen[place].name;
            const std::size_t full = base == 0 ? key.size() : base + 1 + key.size();
            if (seen.size() == full && sameText(seen.substr(full - key.size()), key) &&
                (base == 0 || (seen[base] == '_' && sameText(seen.substr(0, base), prefix))))
                return m_seen[place];
        }
        MemberPath m;
        m.name = prefix;
        if (base > 0)
            m.name += '_';
        m.name.append(key);
        lookUp(m);
        if (place < m_seen.size()) {
            m_seen[place] = std::move(m);
            return m_seen[place];
        }
        if (place == m_seen.size() && m_seen.size() < kMaxRemembered) {
            m_seen.push_back(std::move(m));
            return m_seen.back();
        }
        m_unremembered = std::move(m);
        return m_unremembered;
    }

private:
    static constexpr std::size_t kMaxRemembered = 4096;

    std::vector<MemberPath> m_seen;   // by place in the element, the members met last there
    std::size_t m_place = 0;          // place of the next member in the element being read
    MemberPath m_unremembered;        // a path past kMaxRemembered places
};

// Holds the grids back for the whole load and lets them follow again on every way out.
struct ControlsDisabled {
    ResultTable::Loader& load;
    explicit ControlsDisabled(ResultTable::Loader& l) : load(l) { load.table().DisableControls(); }
    ~ControlsDisabled()
    {
        load.DiscardRow();
        load.table().EnableControls();
    }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;
};

// The pass that stores the rows. It reads the whole answer, so that a fault anywhere in it is
// found, and opens the table at the first element of the rows (an empty row array leaves the
// table as it was).
class RowLoader {
public:
    RowLoader(ResultTable& table, std::optional<std::vector<ResultTable::Column>> newColumns, std::size_t textSize)
        : m_table(table), m_load(table), m_newColumns(std::move(newColumns)), m_textSize(textSize)
    {
    }

    void run(od::document& doc, const RowPlace& place)
    {
        try {
            walkToRows(
                doc, place, BesideRows::ReadThrough,
                [&](od::array array, int depth) { rows(std::move(array), depth, doc); },
                [&](od::object onlyRow) {
                    open();
                    const int row = m_load.AppendRow();
                    storeMembers(std::move(onlyRow), 1, row);
                    m_load.PostRow();
                });
            checkEnd(doc);
        } catch (const InvalidJsonAnswer&) {
            abandon();
            throw;
        } catch (const ReadRefused&) {
            abandon();
            throw;
        }
        if (m_hold)
            m_load.FinishLoad();
    }

private:
    void rows(od::array array, int depth, od::document& doc)
    {
        std::size_t index = 0;
        const char* first = nullptr;
        for (auto element : array) {
            od::value v = take(std::move(element));
            open();
            if (index < 2)
                makeRoom(doc, ++index, first);
            if (take(v.type()) != od::json_type::object) {
                skipValue(v, depth + 1);   // only objects become rows
                continue;
            }
            if (std::size_t(m_table.RecordCount() + 1) * std::size_t(std::max(1, m_table.FieldCount())) > kMaxCells)
                throw ReadRefused(tooManyCellsText());
            const int row = m_load.AppendRow();
            m_paths.startElement();
            storeMembers(take(v.get_object()), depth + 1, row);
            m_load.PostRow();
        }
    }

    // Room for the rows to come, guessed from the size of the first element (the text from the
    // first element's start to the second's), and never more values than the answer has bytes
    // for: one wide element before many small ones must not reserve room for all of them.
    void makeRoom(od::document& doc, std::size_t index, const char*& first)
    {
        const char* here = nullptr;
        if (doc.current_location().get(here) != simdjson::SUCCESS)
            return;
        if (index == 1) {
            first = here;
            return;
        }
        const std::size_t span = std::size_t(std::max<std::ptrdiff_t>(1, here - first));
        const std::size_t fields = std::max<std::size_t>(1, m_targets.size());
        const std::size_t rows = std::min(m_textSize / span + 1, m_textSize / (sizeof(qint64) * fields) + 1);
        m_load.ReserveRows(int(std::min<std::size_t>(rows, std::size_t(std::numeric_limits<int>::max()))));
    }

    void open()
    {
        if (m_hold)
            return;
        m_hold.emplace(m_load);
        if (m_newColumns) {
            m_previousColumns = m_table.Columns();
            m_load.SetColumns(std::move(*m_newColumns));
            m_newColumns.reset();
            m_replacedColumns = true;
        }
        m_load.OpenEmpty();

        // Fields that receive values, by exact name. With declared fields, a field receives
        // values only when the column set has a column of its name.
        QSet<QString> columnNames;
        for (const auto& c : m_table.Columns())
            columnNames.insert(c.name.toCaseFolded());
        for (const ResultField& f : m_table.Fields()) {
            if (!columnNames.contains(f.FieldName().toCaseFolded()))
                continue;
            const std::string name = f.FieldName().toStdString();
            m_targets.emplace(name, Target{f.Index(), f.Kind(), m_load.StoreOfField(f.Index())});
            for (std::size_t p = name.find('_'); p != std::string::npos; p = name.find('_', p + 1))
                if (p > 0)
                    m_nestedPrefixes.insert(name.substr(0, p));
        }
    }

    // A fault in the text after the table was opened: no rows of a broken answer stay, and the
    // table gets back the column set it had.
    void abandon()
    {
        if (!m_hold)
            return;
        m_load.DiscardRow();
        if (m_replacedColumns)
            m_load.SetColumns(std::move(m_previousColumns));
        else
            m_table.Close();
    }

    // Stores the members of an element (or of an object nested in it, whose column names have
    // the prefix now in m_name).
    void storeMembers(od::object object, int depth, int row)
    {
        checkDepth(depth);
        const std::size_t base = m_name.size();
        for (auto member : object) {
            od::field f = take(std::move(member));
            const std::string_view key = keyOf(f);
            const MemberPath& m = m_paths.resolve(m_name, key, [this](MemberPath& path) {
                const auto target = m_targets.find(path.name);
                path.target = target == m_targets.end() ? nullptr : &target->second;
                path.nested = m_nestedPrefixes.count(path.name) > 0;
            });
            od::value& v = f.value();
            const od::json_type type = take(v.type());
            if (type == od::json_type::object) {
                if (m.nested) {
                    m_name = m.name;
                    storeMembers(take(v.get_object()), depth + 1, row);
                    m_name.resize(base);
                } else {
                    skipValue(v, depth + 1);
                }
            } else if (m.target) {
                store(*m.target, v, type, row, depth + 1);
            } else {
                skipValue(v, depth + 1);
            }
        }
    }

    // Values go straight into the field's store (of the field's kind): the loader appends one
    // row at a time, which is all the table's setters would check.
    void store(const Target& t, od::value& v, od::json_type type, int row, int depth)
    {
        if (!t.store) {
            m_load.SetStoredNull(row, t.field);   // a calculated field: the table refuses it
            return;
        }
        ColumnStore& s = *t.store;
        switch (t.kind) {
        case FieldKind::Boolean:
            if (type == od::json_type::boolean) {
                s.setBoolean(row, take(v.get_bool()));
            } else {
                skipValue(v, depth);
                s.setBoolean(row, false);
            }
            return;
        case FieldKind::Float:
            if (type == od::json_type::number) {
                s.setFloat(row, readDouble(v));
            } else {
                skipValue(v, depth);
                s.clearRow(row);
            }
            return;
        case FieldKind::LargeInt: {
            std::optional<qint64> n;
            if (type == od::json_type::number)
                n = wholeNumber(v);
            else
                skipValue(v, depth);
            if (n)
                s.setInteger(row, *n);
            else
                s.clearRow(row);
            return;
        }
        case FieldKind::Text:
            break;
        }
        switch (type) {
        case od::json_type::string:
            s.setText(row, take(v.get_string()));
            return;
        case od::json_type::number:
            s.setText(row, numberText(v));
            return;
        case od::json_type::boolean:
            s.setText(row, take(v.get_bool()) ? "true" : "false");
            return;
        case od::json_type::null:
            if (!take(v.is_null()))
                throw InvalidJsonAnswer();
            s.setText(row, "null");
            return;
        case od::json_type::array:
            skipValue(v, depth);
            s.setText(row, {});   // an empty text, not null
            return;
        case od::json_type::object:
            return;   // walked by storeMembers, never stored
        }
    }

    ResultTable& m_table;
    ResultTable::Loader m_load;
    std::optional<std::vector<ResultTable::Column>> m_newColumns;
    std::size_t m_textSize;
    std::vector<ResultTable::Column> m_previousColumns;
    bool m_replacedColumns = false;
    std::optional<ControlsDisabled> m_hold;
    std::unordered_map<std::string, Target> m_targets;
    std::unordered_set<std::string> m_nestedPrefixes;
    std::string m_name;   // column-name prefix of the object being read ("" for an element)
    MemberPathCache m_paths;
};

} // namespace

void loadRows(od::document& doc, const RowPlace& place, ResultTable& table,
              std::optional<std::vector<ResultTable::Column>> newColumns, std::size_t textSize)
{
    RowLoader(table, std::move(newColumns), textSize).run(doc, place);
}

} // namespace Quillon::Mapping
