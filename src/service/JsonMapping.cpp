#include "JsonMapping.h"
#include "QuillonError.h"
#include "ResultTable.h"

#include <QSet>

#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Quillon {

Json ParseJson(const char* data, std::size_t size)
{
    return Json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
}

namespace {

// The elements that become rows: a JSON array of the answer, or a single object of the answer
// standing alone (so the object need not be copied into a new array).
struct RowArray {
    const Json* array = nullptr;
    const Json* single = nullptr;

    std::size_t size() const { return array ? array->size() : (single ? 1 : 0); }
    const Json& at(std::size_t i) const { return array ? (*array)[i] : *single; }
};

RowArray findRowArray(const Json& answer, const QString& arrayField)
{
    RowArray rows;
    if (answer.is_array()) {
        rows.array = &answer;
        return rows;
    }
    if (!arrayField.isEmpty()) {
        const auto it = answer.find(arrayField.toStdString());
        if (it != answer.end() && it->is_array()) {
            rows.array = &*it;
            return rows;
        }
    }
    for (auto it = answer.begin(); it != answer.end(); ++it) {
        if (it->is_array()) {
            rows.array = &*it;
            return rows;
        }
    }
    rows.single = &answer;
    return rows;
}

bool hasFraction(double d) { return std::isfinite(d) && d != std::floor(d); }

// Kind of the column whose member sits at `path` (keys from the element down): the first of
// the first five elements holding a boolean or a number there decides it; otherwise text.
FieldKind decideKind(const RowArray& rows, const std::vector<std::string>& path)
{
    const std::size_t sample = std::min<std::size_t>(5, rows.size());
    for (std::size_t i = 0; i < sample; ++i) {
        const Json* cur = &rows.at(i);
        bool found = true;
        for (const std::string& key : path) {
            if (!cur->is_object()) {
                found = false;
                break;
            }
            const auto it = cur->find(key);
            if (it == cur->end()) {
                found = false;
                break;
            }
            cur = &*it;
        }
        if (!found)
            continue;
        if (cur->is_boolean())
            return FieldKind::Boolean;
        if (cur->is_number_integer())
            return FieldKind::LargeInt;
        if (cur->is_number_float())
            return hasFraction(cur->get<double>()) ? FieldKind::Float : FieldKind::LargeInt;
    }
    return FieldKind::Text;
}

std::vector<ResultTable::Column> inferColumns(const RowArray& rows)
{
    std::vector<ResultTable::Column> columns;
    const Json& first = rows.at(0);
    if (first.is_object()) {
        struct Pending {
            const Json* object;
            std::string prefix;
            std::vector<std::string> path;
        };
        std::vector<Pending> stack;
        stack.push_back({&first, {}, {}});
        QSet<QString> taken;
        while (!stack.empty()) {
            Pending cur = std::move(stack.back());
            stack.pop_back();
            if (int(cur.path.size()) > MaxNestingDepth)
                throw QuillonError(QStringLiteral("ساختار پاسخ سرور بیش از حد تو در تو است"));
            for (auto it = cur.object->begin(); it != cur.object->end(); ++it) {
                std::string name = cur.prefix.empty() ? it.key() : cur.prefix + '_' + it.key();
                std::vector<std::string> path = cur.path;
                path.push_back(it.key());
                if (it->is_object()) {
                    stack.push_back({&*it, std::move(name), std::move(path)});
                    continue;
                }
                const QString qname = QString::fromStdString(name);
                const QString key = qname.toCaseFolded();
                if (taken.contains(key))
                    continue;
                taken.insert(key);
                const FieldKind kind = decideKind(rows, path);
                columns.push_back({qname, kind, kind == FieldKind::Text ? 255 : 0});
            }
        }
    }
    if (columns.empty())
        columns.push_back({QStringLiteral("value"), FieldKind::Text, 255});
    return columns;
}

bool keepsColumns(const ResultTable& table)
{
    const auto& columns = table.Columns();
    if (columns.empty())
        return false;
    if (columns.size() == 1 && columns.front().name.compare(QStringLiteral("value"), Qt::CaseInsensitive) == 0)
        return false;
    return true;
}

QVariant wholeNumber(const Json& v)
{
    if (v.is_number_integer()) {
        if (v.is_number_unsigned()) {
            const auto u = v.get<std::uint64_t>();
            if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
                return {};
            return QVariant(qint64(u));
        }
        return QVariant(qint64(v.get<std::int64_t>()));
    }
    if (v.is_number_float()) {
        // Halves go to the even neighbour (the default rounding mode).
        const double r = std::nearbyint(v.get<double>());
        if (!(r > -9223372036854775808.0 && r < 9223372036854775808.0))
            return {};
        return QVariant(qint64(r));
    }
    return {};
}

QVariant storedValue(FieldKind kind, const Json& v)
{
    switch (kind) {
    case FieldKind::Boolean:
        return QVariant(v.is_boolean() && v.get<bool>());
    case FieldKind::Float:
        if (v.is_number())
            return QVariant(v.get<double>());
        return {};
    case FieldKind::LargeInt:
        return wholeNumber(v);
    case FieldKind::Text:
        break;
    }
    switch (v.type()) {
    case Json::value_t::string: {
        const std::string& s = v.get_ref<const std::string&>();
        return QVariant(QString::fromUtf8(s.data(), qsizetype(s.size())));
    }
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return QVariant(QString::fromStdString(v.dump()));
    case Json::value_t::boolean:
        return QVariant(v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false"));
    case Json::value_t::null:
        return QVariant(QStringLiteral("null"));
    default:
        return QVariant(QString());   // an array: empty text (a set value, not null)
    }
}

// Holds the grids back for the whole load and lets them follow again on every way out.
struct ControlsDisabled {
    ResultTable& table;
    explicit ControlsDisabled(ResultTable& t) : table(t) { table.DisableControls(); }
    ~ControlsDisabled()
    {
        table.DiscardRow();
        table.EnableControls();
    }
};

} // namespace

void LoadJsonIntoTable(const Json& answer, const QString& arrayField, ResultTable& table)
{
    const RowArray rows = findRowArray(answer, arrayField);
    if (rows.size() == 0)
        return;

    ControlsDisabled hold(table);

    if (!keepsColumns(table))
        table.SetColumns(inferColumns(rows));
    table.OpenEmpty();

    // Fields that receive values, by exact name. With declared fields, a field receives values
    // only when the column set has a column of its name.
    QSet<QString> columnNames;
    for (const auto& c : table.Columns())
        columnNames.insert(c.name.toCaseFolded());
    std::unordered_map<std::string, int> fieldByName;
    std::unordered_set<std::string> nestedPrefixes;   // names of nested objects worth walking
    std::vector<FieldKind> kinds;
    const QList<ResultField> fields = table.Fields();
    for (const ResultField& f : fields) {
        kinds.push_back(f.Kind());
        if (!columnNames.contains(f.FieldName().toCaseFolded()))
            continue;
        const std::string name = f.FieldName().toStdString();
        fieldByName.emplace(name, f.Index());
        for (std::size_t p = name.find('_'); p != std::string::npos; p = name.find('_', p + 1))
            if (p > 0)
                nestedPrefixes.insert(name.substr(0, p));
    }

    struct Nested {
        const Json* object;
        std::string prefix;
    };
    std::vector<Nested> nested;

    table.ReserveRows(int(std::min<std::size_t>(rows.size(), std::size_t(std::numeric_limits<int>::max()))));
    const std::size_t count = rows.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Json& element = rows.at(i);
        if (!element.is_object())
            continue;
        const int row = table.AppendRow();
        for (auto it = element.begin(); it != element.end(); ++it) {
            const std::string& key = it.key();
            if (it->is_object()) {
                if (nestedPrefixes.count(key))
                    nested.push_back({&*it, key});
                continue;
            }
            const auto f = fieldByName.find(key);
            if (f != fieldByName.end())
                table.SetStoredValue(row, f->second, storedValue(kinds[std::size_t(f->second)], *it));
        }
        while (!nested.empty()) {
            Nested cur = std::move(nested.back());
            nested.pop_back();
            for (auto it = cur.object->begin(); it != cur.object->end(); ++it) {
                std::string name = cur.prefix + '_' + it.key();
                if (it->is_object()) {
                    if (nestedPrefixes.count(name))
                        nested.push_back({&*it, std::move(name)});
                    continue;
                }
                const auto f = fieldByName.find(name);
                if (f != fieldByName.end())
                    table.SetStoredValue(row, f->second, storedValue(kinds[std::size_t(f->second)], *it));
            }
        }
        table.PostRow();
    }
    table.FinishLoad();
}

} // namespace Quillon
