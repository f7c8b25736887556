// The entry of the JSON mapping: the answer's text handed to a kept reader, then the passes
// over it (AnswerReader, RowPlace, ColumnInference, RowLoading).
#include "service/JsonMapping.h"
#include "service/AnswerReader.h"
#include "service/ColumnInference.h"
#include "service/ResultTable.h"
#include "service/RowLoading.h"
#include "service/RowPlace.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Quillon {

Json ParseJson(const char* data, std::size_t size)
{
    return Json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
}

InvalidJsonAnswer::InvalidJsonAnswer() : QuillonError(QStringLiteral("Invalid JSON response format")) {}

namespace {

namespace od = simdjson::ondemand;

// The reader of one answer. Answers share one reader per thread, so that they do not each
// allocate (and fault in) its buffers: a list loaded again, or the many small answers of a
// session, reuse them. A reader grown for an answer larger than kMaxKeptCapacity is given back
// as soon as that answer is read, so that no large answer leaves its buffers behind. A load
// inside a load gets a reader of its own.
class ReaderLease {
public:
    ReaderLease()
    {
        thread_local bool sharedBusy = false;
        if (!sharedBusy) {
            sharedBusy = true;
            m_busy = &sharedBusy;
            m_parser = &sharedParser();
        } else {
            m_own = std::make_unique<od::parser>();
            m_parser = m_own.get();
        }
    }
    ~ReaderLease()
    {
        if (!m_busy)
            return;
        if (m_parser->capacity() > kMaxKeptCapacity)
            *m_parser = od::parser();
        *m_busy = false;
    }
    ReaderLease(const ReaderLease&) = delete;
    ReaderLease& operator=(const ReaderLease&) = delete;

    od::parser& parser() { return *m_parser; }

private:
    // The answer size up to which the shared reader keeps its buffers between answers. A reader
    // holds about six bytes per byte of answer it can take (four for the places of the
    // answer's structure, five thirds for its unescaped texts): 4 MiB keeps at most some 24 MiB,
    // enough for the lists and small answers that follow one another in a session, while a
    // larger answer, rare and read once, pays for its own buffers.
    static constexpr std::size_t kMaxKeptCapacity = std::size_t(4) << 20;

    static od::parser& sharedParser()
    {
        thread_local od::parser shared;
        return shared;
    }

    od::parser* m_parser = nullptr;
    std::unique_ptr<od::parser> m_own;
    bool* m_busy = nullptr;
};

} // namespace

void LoadJsonTextIntoTable(std::string_view text, const QString& arrayField, ResultTable* table, std::size_t readable)
{
    static_assert(kAnswerReadSlack >= simdjson::SIMDJSON_PADDING);
    // A UTF-8 byte order mark at the very start is no part of the JSON: the JSON library of
    // request bodies (and of the service) passes over it, while simdjson leaves that to us.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
        readable = readable > kByteOrderMark.size() ? readable - kByteOrderMark.size() : 0;
    }
    simdjson::padded_string copy;
    simdjson::padded_string_view padded(text.data(), text.size(), readable);
    if (readable < text.size() + kAnswerReadSlack) {
        copy = simdjson::padded_string(text.data(), text.size());
        padded = copy;
    }
    ReaderLease reader;
    od::document doc = Mapping::take(reader.parser().iterate(padded));
    if (!table) {
        Mapping::checkAnswer(doc);
        return;
    }

    const Mapping::RowPlace place = Mapping::findRows(doc, arrayField.toStdString());
    std::optional<std::vector<ResultTable::Column>> newColumns;
    if (!Mapping::keepsColumns(*table)) {
        doc.rewind();
        newColumns = Mapping::inferColumns(doc, place);
        if (newColumns->empty())
            newColumns.reset();   // no rows: the table stays as it is
    }
    doc.rewind();
    Mapping::loadRows(doc, place, *table, std::move(newColumns), text.size());
    ResultTable::Loader(*table).SetAnswerCount(place.count);
}

void LoadJsonIntoTable(const Json& answer, const QString& arrayField, ResultTable& table)
{
    LoadJsonTextIntoTable(answer.dump(), arrayField, &table);
}

} // namespace Quillon
