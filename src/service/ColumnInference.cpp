#include "service/ColumnInference.h"
#include "service/RowPlace.h"

#include <QSet>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace Quillon::Mapping {

namespace {

QString tooWideText()
{
    return QStringLiteral("پاسخ سرور بیش از %1 ستون دارد و در جدول جا نمی‌گیرد").arg(kMaxColumns);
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
        bool anyRow = true;
        walkToRows(
            doc, place, BesideRows::Stop, [&](od::array rows, int) { anyRow = sample(std::move(rows)); },
            [&](od::object onlyRow) { walkFirst(std::move(onlyRow), m_root, 0); });
        if (!anyRow)
            return {};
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
            if (++m_members > kMaxFirstElementMembers)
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
                if (depth + 1 > kMaxNestingDepth)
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
                if (int(out.size()) == kMaxColumns)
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

} // namespace

bool keepsColumns(const ResultTable& table)
{
    const auto& columns = table.Columns();
    if (columns.empty())
        return false;
    if (columns.size() == 1 && columns.front().name.compare(QStringLiteral("value"), Qt::CaseInsensitive) == 0)
        return false;
    return true;
}

std::vector<ResultTable::Column> inferColumns(od::document& doc, const RowPlace& place)
{
    return ColumnInference().run(doc, place);
}

} // namespace Quillon::Mapping
