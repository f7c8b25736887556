#pragma once
// Where the rows of an answer are, and the one walk from the start of the answer to them that
// every pass over the answer takes.
#include "service/AnswerReader.h"

#include <QtGlobal>

#include <cstddef>
#include <optional>
#include <string>

namespace Quillon::Mapping {

// Where the rows are: the answer itself when it is an array, one of its members, or the
// answer object standing alone as the only row.
struct RowPlace {
    enum Kind { Answer, Member, OnlyRow } kind = Answer;
    std::size_t member = 0;   // index of the member holding the rows
    // A whole-number member beside the rows that counts all the rows matching the request
    // ("totalCount" and its usual spellings), when the answer has one: a paged list says so
    // how many rows its other pages hold.
    std::optional<qint64> count;
};

// Finds the rows for the member name `arrayField` (empty: any): the answer when it is an array;
// for an object, the member of that name holding an array, else its first member holding an
// array, else the object itself. Throws InvalidJsonAnswer for an answer of another kind.
RowPlace findRows(od::document& doc, const std::string& arrayField);

// What a walk to the rows does with the answer's other members: a pass that needs only the
// rows stops at them; a pass that checks the whole answer reads every other member through.
enum class BesideRows { Stop, ReadThrough };

// Walks from the start of the answer (rewound) to the rows at `place`: `onArray(array, depth)`
// gets the row array and its nesting level (the answer itself is 1), `onObject(object)` the
// answer object standing alone as the only row.
template <typename OnArray, typename OnObject>
void walkToRows(od::document& doc, const RowPlace& place, BesideRows beside, OnArray&& onArray, OnObject&& onObject)
{
    switch (place.kind) {
    case RowPlace::Answer:
        onArray(take(doc.get_array()), 1);
        return;
    case RowPlace::Member: {
        std::size_t index = 0;
        for (auto member : take(doc.get_object())) {
            od::field f = take(std::move(member));
            take(f.unescaped_key());
            od::value& v = f.value();
            if (index++ == place.member) {
                onArray(take(v.get_array()), 2);
                if (beside == BesideRows::Stop)
                    return;
            } else if (beside == BesideRows::ReadThrough) {
                skipValue(v, 2);
            }
        }
        return;
    }
    case RowPlace::OnlyRow:
        onObject(take(doc.get_object()));
        return;
    }
}

} // namespace Quillon::Mapping
