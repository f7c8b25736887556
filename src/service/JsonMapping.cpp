#include "service/JsonMapping.h"
#include "service/ColumnStore.h"
#include "service/ResultTable.h"

#include <simdjson.h>

#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Quillon {

Json ParseJson(const char* data, std::size_t size)
{
    return Json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
}

InvalidJsonAnswer::InvalidJsonAnswer() : QuillonError(QStringLiteral("Invalid JSON response format")) {}

namespace {

namespace od = simdjson::ondemand;
using simdjson::error_code;

QString tooDeepText() { return QStringLiteral("ساختار پاسخ سرور بیش از حد تو در تو است"); }

QString tooWideText()
{
    return QStringLiteral("پاسخ سرور بیش از %1 ستون دارد و در جدول جا نمی‌گیرد").arg(MaxColumns);
}

QString tooManyCellsText() { return QStringLiteral("پاسخ سرور بیش از اندازه بزرگ است و در جدول جا نمی‌گیرد"); }

// An answer the reader will not go through (nested too deep, too many cells); unlike a refused
// value it says nothing about the table.
class ReadRefused : public QuillonError {
public:
    using QuillonError::QuillonError;
};

[[noreturn]] void readFailed(error_code e)
{
    if (e == simdjson::DEPTH_ERROR)
        throw ReadRefused(tooDeepText());
    throw InvalidJsonAnswer();
}

// The result of one reading step; a failed step means the text is no JSON.
template <typename T>
T take(simdjson::simdjson_result<T> result)
{
    T value;
    const error_code e = std::move(result).get(value);
    if (e)
        readFailed(e);
    return value;
}

// Whether `token` is one JSON number and nothing else.
bool isJsonNumber(std::string_view token)
{
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < token.size() && token[i] >= '0' && token[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < token.size() && token[i] == '-')
        ++i;
    if (i < token.size() && token[i] == '0')
        ++i;
    else if (digits() == 0)
        return false;
    if (i < token.size() && token[i] == '.') {
        ++i;
        if (digits() == 0)
            return false;
    }
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == token.size();
}

// A JSON number as a double. simdjson refuses exponents of twenty digits or more, which are
// JSON all the same ("0e12345678901234567890" is zero): those are read from the token here.
// A number too large for a double is no number the answer can hold, as with the body library.
double readDouble(od::value& v)
{
    double d = 0;
    const error_code e = v.get_double().get(d);
    if (e == simdjson::SUCCESS)
        return d;
    if (e != simdjson::NUMBER_ERROR)
        readFailed(e);
    std::string_view token = v.raw_json_token();
    while (!token.empty() && (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' || token.back() == '\r'))
        token.remove_suffix(1);
    if (!isJsonNumber(token))
        throw InvalidJsonAnswer();
    const char* first = token.data();
    const std::from_chars_result r = std::from_chars(first, token.data() + token.size(), d);
    if (r.ec == std::errc::result_out_of_range) {
        // Too small for a double reads as zero; too large is refused.
        const std::size_t exp = token.find_first_of("eE");
        if (exp == std::string_view::npos || token.substr(exp + 1, 1) != "-")
            throw InvalidJsonAnswer();
        return token.front() == '-' ? -0.0 : 0.0;
    }
    if (r.ec != std::errc() || r.ptr != token.data() + token.size() || !std::isfinite(d))
        throw InvalidJsonAnswer();
    return d;
}

void checkDepth(int depth)
{
    if (depth > MaxReadDepth)
        throw ReadRefused(tooDeepText());
}

// Reads a value whole without keeping it, so that every part of the answer is checked. `depth`
// is the nesting level of the value (the answer itself is 1).
void skipValue(od::value& v, int depth)
{
    checkDepth(depth);
    switch (take(v.type())) {
    case od::json_type::object:
        for (auto member : take(v.get_object())) {
            od::field f = take(std::move(member));
            take(f.unescaped_key());
            skipValue(f.value(), depth + 1);
        }
        return;
    case od::json_type::array:
        for (auto element : take(v.get_array())) {
            od::value e = take(std::move(element));
            skipValue(e, depth + 1);
        }
        return;
    case od::json_type::number:
        readDouble(v);
        return;
    case od::json_type::string:
        take(v.get_string());
        return;
    case od::json_type::boolean:
        take(v.get_bool());
        return;
    case od::json_type::null:
        if (!take(v.is_null()))
            throw InvalidJsonAnswer();
        return;
    }
}

// Nothing but blanks may follow the answer's value.
void checkEnd(od::document& doc)
{
    const char* rest = nullptr;
    if (doc.current_location().get(rest) == simdjson::SUCCESS)
        throw InvalidJsonAnswer();
}

// A member's key, straight from the text when it holds no escape (the reader has checked its
// bytes already), otherwise unescaped.
std::string_view keyOf(od::field& f)
{
    const char* raw = f.key().raw();   // just after the opening quote
    const char* end = raw;
    while (*end != '"' && *end != '\\')
        ++end;
    if (*end == '"')
        return std::string_view(raw, std::size_t(end - raw));
    return take(f.unescaped_key());
}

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

bool hasFraction(double d) { return std::isfinite(d) && d != std::floor(d); }

// A number or boolean decides the kind of its column; anything else decides nothing.
std::optional<FieldKind> kindOf(od::value& v, od::json_type type)
{
    if (type == od::json_type::boolean)
        return FieldKind::Boolean;
    if (type != od::json_type::number)
        return std::nullopt;
    if (take(v.get_number_type()) != od::number_type::floating_point_number)
        return FieldKind::LargeInt;   // integers, those beyond 64 bits included
    return hasFraction(readDouble(v)) ? FieldKind::Float : FieldKind::LargeInt;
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

// Where the rows are: the answer itself when it is an array, one of its members, or the
// answer object standing alone as the only row.
struct RowPlace {
    enum Kind { Answer, Member, OnlyRow } kind = Answer;
    std::size_t member = 0;   // index of the member holding the rows
};

RowPlace findRows(od::document& doc, const std::string& arrayField)
{
    switch (take(doc.type())) {
    case od::json_type::array:
        return {RowPlace::Answer};
    case od::json_type::object:
        break;
    default:
        throw InvalidJsonAnswer();
    }
    std::optional<std::size_t> firstArray;
    std::size_t index = 0;
    for (auto member : take(doc.get_object())) {
        od::field f = take(std::move(member));
        const std::string_view key = take(f.unescaped_key());
        if (take(f.value().type()) == od::json_type::array) {
            if (arrayField.empty() || key == arrayField)
                return {RowPlace::Member, index};
            if (!firstArray)
                firstArray = index;
        }
        ++index;
    }
    return firstArray ? RowPlace{RowPlace::Member, *firstArray} : RowPlace{RowPlace::OnlyRow};
}

// The members of the first element as a tree: a node is a member, its children the members of
// the object it holds, in the answer's order.
struct MemberNode {
    std::string key;
    bool isObject = false;
    std::optional<FieldKind> kind;   // decided by the first sampled value that decides
    std::vector<std::unique_ptr<MemberNode>> children;
    std::unordered_map<std::string_view, MemberNode*> byKey;   // the first child of each key
};

class ColumnInference {
public:
    // Columns from the first element of the rows at `place`, kinds from the first five
    // elements. Empty when there are no rows.
    std::vector<ResultTable::Column> run(od::document& doc, const RowPlace& place)
    {
        switch (place.kind) {
        case RowPlace::Answer:
            if (!sample(take(doc.get_array())))
                return {};
            break;
        case RowPlace::Member: {
            std::size_t index = 0;
            for (auto member : take(doc.get_object())) {
                od::field f = take(std::move(member));
                take(f.unescaped_key());
                if (index++ == place.member) {
                    if (!sample(take(f.value().get_array())))
                        return {};
                    break;
                }
            }
            break;
        }
        case RowPlace::OnlyRow:
            walkFirst(take(doc.get_object()), m_root, 0);
            break;
        }
        return columns();
    }

private:
    // Returns whether there was any element.
    bool sample(od::array array)
    {
        int n = 0;
        bool firstIsObject = false;
        for (auto element : array) {
            od::value v = take(std::move(element));
            const bool isObject = take(v.type()) == od::json_type::object;
            if (n == 0) {
                firstIsObject = isObject;
                if (isObject)
                    walkFirst(take(v.get_object()), m_root, 0);
            } else if (isObject && firstIsObject) {
                decide(take(v.get_object()), m_root);
            }
            if (++n == 5)
                break;
        }
        return n > 0;
    }

    void walkFirst(od::object object, MemberNode& node, int depth)
    {
        for (auto member : object) {
            od::field f = take(std::move(member));
            const std::string_view key = take(f.unescaped_key());
            if (++m_members > MaxFirstElementMembers)
                throw QuillonError(tooWideText());
            auto child = std::make_unique<MemberNode>();
            MemberNode& c = *child;
            c.key.assign(key);
            node.children.push_back(std::move(child));
            node.byKey.try_emplace(c.key, &c);
            od::value& v = f.value();
            const od::json_type type = take(v.type());
            if (type == od::json_type::object) {
                c.isObject = true;
                if (depth + 1 > MaxNestingDepth)
                    throw QuillonError(tooDeepText());
                walkFirst(take(v.get_object()), c, depth + 1);
            } else {
                c.kind = kindOf(v, type);
            }
        }
    }

    // Decides the kinds still open whose member this later element holds, each in its place.
    void decide(od::object object, MemberNode& node)
    {
        for (auto member : object) {
            od::field f = take(std::move(member));
            const auto it = node.byKey.find(take(f.unescaped_key()));
            if (it == node.byKey.end())
                continue;
            MemberNode& c = *it->second;
            od::value& v = f.value();
            const od::json_type type = take(v.type());
            if (type == od::json_type::object) {
                if (c.isObject)
                    decide(take(v.get_object()), c);
            } else if (!c.isObject && !c.kind) {
                c.kind = kindOf(v, type);
            }
        }
    }

    // The first element's own members that are not objects, in the answer's order; then the
    // members of its nested objects, the nested object met last coming first. The first of
    // names equal but for letter case wins.
    std::vector<ResultTable::Column> columns() const
    {
        std::vector<ResultTable::Column> out;
        QSet<QString> taken;
        struct Pending {
            const MemberNode* node;
            std::string prefix;
        };
        std::vector<Pending> stack{{&m_root, {}}};
        while (!stack.empty()) {
            Pending cur = std::move(stack.back());
            stack.pop_back();
            for (const auto& child : cur.node->children) {
                std::string name = cur.prefix.empty() ? child->key : cur.prefix + '_' + child->key;
                if (child->isObject) {
                    stack.push_back({child.get(), std::move(name)});
                    continue;
                }
                const QString qname = QString::fromStdString(name);
                const QString folded = qname.toCaseFolded();
                if (taken.contains(folded))
                    continue;
                if (int(out.size()) == MaxColumns)
                    throw QuillonError(tooWideText());
                taken.insert(folded);
                const FieldKind kind = child->kind.value_or(FieldKind::Text);
                out.push_back({qname, kind, kind == FieldKind::Text ? 255 : 0});
            }
        }
        if (out.empty())
            out.push_back({QStringLiteral("value"), FieldKind::Text, 255});
        return out;
    }

    MemberNode m_root;
    int m_members = 0;
};

bool keepsColumns(const ResultTable& table)
{
    const auto& columns = table.Columns();
    if (columns.empty())
        return false;
    if (columns.size() == 1 && columns.front().name.compare(QStringLiteral("value"), Qt::CaseInsensitive) == 0)
        return false;
    return true;
}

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
            switch (place.kind) {
            case RowPlace::Answer:
                rows(take(doc.get_array()), 1, doc);
                break;
            case RowPlace::Member: {
                std::size_t index = 0;
                for (auto member : take(doc.get_object())) {
                    od::field f = take(std::move(member));
                    take(f.unescaped_key());
                    od::value& v = f.value();
                    if (index++ == place.member)
                        rows(take(v.get_array()), 2, doc);
                    else
                        skipValue(v, 2);
                }
                break;
            }
            case RowPlace::OnlyRow: {
                open();
                const int row = m_load.AppendRow();
                storeMembers(take(doc.get_object()), 1, row);
                m_load.PostRow();
                break;
            }
            }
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
            if (std::size_t(m_table.RecordCount() + 1) * std::size_t(std::max(1, m_table.FieldCount())) > MaxCells)
                throw ReadRefused(tooManyCellsText());
            const int row = m_load.AppendRow();
            m_place = 0;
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
            const Member& m = resolve(key);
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

    struct Target {
        int field;
        FieldKind kind;
        ColumnStore* store;   // nullptr for a calculated field
    };

    // What a member name leads to: the field it fills, or whether an object under it is walked.
    struct Member {
        std::string name;
        const Target* target = nullptr;
        bool nested = false;
    };

    // The member `key` under the prefix now in m_name. The elements of an answer mostly repeat
    // the same members in the same order, so the name met at the same place of the previous
    // element is tried first (compared in its parts, without building the name), before the
    // look-up by name.
    const Member& resolve(std::string_view key)
    {
        const std::size_t place = m_place++;
        const std::size_t base = m_name.size();
        if (place < m_seen.size()) {
            const std::string_view seen = m_seen[place].name;
            const std::size_t full = base == 0 ? key.size() : base + 1 + key.size();
            if (seen.size() == full && sameText(seen.substr(full - key.size()), key) &&
                (base == 0 || (seen[base] == '_' && sameText(seen.substr(0, base), m_name))))
                return m_seen[place];
        }
        Member m;
        m.name = m_name;
        if (base > 0)
            m.name += '_';
        m.name.append(key);
        const auto target = m_targets.find(m.name);
        m.target = target == m_targets.end() ? nullptr : &target->second;
        m.nested = m_nestedPrefixes.count(m.name) > 0;
        if (place < m_seen.size()) {
            m_seen[place] = std::move(m);
            return m_seen[place];
        }
        if (place == m_seen.size() && m_seen.size() < MaxRemembered) {
            m_seen.push_back(std::move(m));
            return m_seen.back();
        }
        m_unremembered = std::move(m);
        return m_unremembered;
    }
    static constexpr std::size_t MaxRemembered = 4096;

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
    std::vector<Member> m_seen;   // by place in the element, the members met last there
    std::size_t m_place = 0;      // place of the next member in the element being read
    Member m_unremembered;
};

// Reads a whole answer without a table: checks that it is a JSON array or object.
void checkAnswer(od::document& doc)
{
    switch (take(doc.type())) {
    case od::json_type::object:
        for (auto member : take(doc.get_object())) {
            od::field f = take(std::move(member));
            take(f.unescaped_key());
            skipValue(f.value(), 2);
        }
        break;
    case od::json_type::array:
        for (auto element : take(doc.get_array())) {
            od::value e = take(std::move(element));
            skipValue(e, 2);
        }
        break;
    default:
        throw InvalidJsonAnswer();
    }
    checkEnd(doc);
}

// The reader of one answer. Answers share one reader per thread, so that they do not each
// allocate (and fault in) its buffers: a list loaded again, or the many small answers of a
// session, reuse them. The buffers of a large answer are kept for the next one and given back
// when a much smaller answer comes. A load inside a load gets a reader of its own.
class ReaderLease {
public:
    explicit ReaderLease(std::size_t size)
    {
        thread_local od::parser shared;
        thread_local bool sharedBusy = false;
        if (!sharedBusy) {
            sharedBusy = true;
            m_busy = &sharedBusy;
            m_parser = &shared;
            const std::size_t fits = std::max(size, KeptCapacity);
            if (shared.capacity() > 4 * fits) {
                [[maybe_unused]] const error_code shrunk = shared.allocate(fits);   // failed: the read allocates anew
            }
        } else {
            m_own = std::make_unique<od::parser>();
            m_parser = m_own.get();
        }
    }
    ~ReaderLease()
    {
        if (m_busy)
            *m_busy = false;
    }
    ReaderLease(const ReaderLease&) = delete;
    ReaderLease& operator=(const ReaderLease&) = delete;

    od::parser& parser() { return *m_parser; }

private:
    static constexpr std::size_t KeptCapacity = std::size_t(1) << 20;
    od::parser* m_parser = nullptr;
    std::unique_ptr<od::parser> m_own;
    bool* m_busy = nullptr;
};

} // namespace

void LoadJsonTextIntoTable(std::string_view text, const QString& arrayField, ResultTable* table, std::size_t readable)
{
    static_assert(AnswerReadSlack >= simdjson::SIMDJSON_PADDING);
    simdjson::padded_string copy;
    simdjson::padded_string_view padded(text.data(), text.size(), readable);
    if (readable < text.size() + AnswerReadSlack) {
        copy = simdjson::padded_string(text.data(), text.size());
        padded = copy;
    }
    ReaderLease reader(text.size());
    od::document doc = take(reader.parser().iterate(padded));
    if (!table) {
        checkAnswer(doc);
        return;
    }

    const RowPlace place = findRows(doc, arrayField.toStdString());
    std::optional<std::vector<ResultTable::Column>> newColumns;
    if (!keepsColumns(*table)) {
        doc.rewind();
        newColumns = ColumnInference().run(doc, place);
        if (newColumns->empty())
            newColumns.reset();   // no rows: the table stays as it is
    }
    doc.rewind();
    RowLoader(*table, std::move(newColumns), text.size()).run(doc, place);
}

void LoadJsonIntoTable(const Json& answer, const QString& arrayField, ResultTable& table)
{
    LoadJsonTextIntoTable(answer.dump(), arrayField, &table);
}

} // namespace Quillon
