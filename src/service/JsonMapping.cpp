#include "JsonMapping.h"
#include "QuillonError.h"
#include "ResultTable.h"

#include <QSet>

#include <cmath>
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

// The members of the first element that give columns, as a tree of keys: a node is a member,
// its children the members of the object it holds.
struct MemberNode {
    int column = -1;   // index of the column this member gives; -1 for an object, or a name taken
    std::unordered_map<std::string, std::unique_ptr<MemberNode>> children;
};

// A number or boolean decides the kind of its column; anything else decides nothing.
std::optional<FieldKind> kindOf(const Json& v)
{
    if (v.is_boolean())
        return FieldKind::Boolean;
    if (v.is_number_integer())
        return FieldKind::LargeInt;
    if (v.is_number_float())
        return hasFraction(v.get<double>()) ? FieldKind::Float : FieldKind::LargeInt;
    return std::nullopt;
}

// Walks one sampled element along the tree and decides the columns still undecided whose
// member it holds, each in its own place (nested members included).
void decideFrom(const Json& object, const MemberNode& node, std::vector<std::optional<FieldKind>>& kinds)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto child = node.children.find(it.key());
        if (child == node.children.end())
            continue;
        const MemberNode& member = *child->second;
        if (it->is_object()) {
            if (!member.children.empty())
                decideFrom(*it, member, kinds);
        } else if (member.column >= 0 && !kinds[std::size_t(member.column)]) {
            kinds[std::size_t(member.column)] = kindOf(*it);
        }
    }
}

// Columns from the first element. The kind of each is decided by the first of the first five
// elements holding a boolean or a number in the column's place; otherwise it is text. Each
// sampled element is walked once, so a wide element costs no more than its size.
std::vector<ResultTable::Column> inferColumns(const RowArray& rows)
{
    std::vector<ResultTable::Column> columns;
    const Json& first = rows.at(0);
    MemberNode root;
    if (first.is_object()) {
        struct Pending {
            const Json* object;
            std::string prefix;
            MemberNode* node;
            int depth;
        };
        std::vector<Pending> stack;
        stack.push_back({&first, {}, &root, 0});
        QSet<QString> taken;
        while (!stack.empty()) {
            Pending cur = std::move(stack.back());
            stack.pop_back();
            if (cur.depth > MaxNestingDepth)
                throw QuillonError(QStringLiteral("ساختار پاسخ سرور بیش از حد تو در تو است"));
            for (auto it = cur.object->begin(); it != cur.object->end(); ++it) {
                std::string name = cur.prefix.empty() ? it.key() : cur.prefix + '_' + it.key();
                auto& slot = cur.node->children[it.key()];
                slot = std::make_unique<MemberNode>();
                if (it->is_object()) {
                    stack.push_back({&*it, std::move(name), slot.get(), cur.depth + 1});
                    continue;
                }
                const QString qname = QString::fromStdString(name);
                const QString key = qname.toCaseFolded();
                if (taken.contains(key))
                    continue;
                taken.insert(key);
                slot->column = int(columns.size());
                columns.push_back({qname, FieldKind::Text, 0});
            }
        }
    }
    if (columns.empty()) {
        columns.push_back({QStringLiteral("value"), FieldKind::Text, 255});
        return columns;
    }
    std::vector<std::optional<FieldKind>> kinds(columns.size());
    const std::size_t sample = std::min<std::size_t>(5, rows.size());
    for (std::size_t i = 0; i < sample; ++i)
        if (rows.at(i).is_object())
            decideFrom(rows.at(i), root, kinds);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        columns[c].kind = kinds[c].value_or(FieldKind::Text);
        columns[c].width = columns[c].kind == FieldKind::Text ? 255 : 0;
    }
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

    // Room for the rows to come. Only object elements become rows: an answer of many tiny
    // non-objects behind one wide object must not reserve a row for each of them.
    const std::size_t count = rows.size();
    std::size_t objects = 0;
    for (std::size_t i = 0; i < count; ++i)
        objects += rows.at(i).is_object() ? 1 : 0;
    table.ReserveRows(int(std::min<std::size_t>(objects, std::size_t(std::numeric_limits<int>::max()))));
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
