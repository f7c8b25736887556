/*
 * Writes a Json value as compact text by recursion: write() walks objects and arrays in their
 * stored order, sends every key and string through writeString for escaping, and leaves numbers,
 * booleans and null to the JSON library's own output.
 */
#include "service/JsonWriter.h"

#include <QString>

namespace Quillon {

namespace {

void writeString(QByteArray& out, const std::string& s)
{
    // Round trip through UTF-16 so that invalid UTF-8 cannot reach the wire.
    const QByteArray utf8 = QString::fromUtf8(s.data(), qsizetype(s.size())).toUtf8();
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
            } else {
                // Bytes of 0x80 and above pass unchanged, already valid UTF-8 after the round
                // trip.
                out += ch;
            }
        }
    }
    out += '"';
}

void write(QByteArray& out, const Json& v)
{
    switch (v.type()) {
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            // A comma goes before every member but the first, so an empty object writes "{}".
            if (!first)
                out += ',';
            first = false;
            writeString(out, it.key());
            out += ':';
            write(out, it.value());
        }
        out += '}';
        break;
    }
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const Json& e : v) {
            if (!first)
                out += ',';
            first = false;
            write(out, e);
        }
        out += ']';
        break;
    }
    case Json::value_t::string:
        writeString(out, v.get_ref<const std::string&>());
        break;
    // A discarded value, as ParseJson returns for text that is no JSON, is written as null so the
    // output stays valid JSON.
    case Json::value_t::discarded:
        out += "null";
        break;
    default: {
        // Numbers, booleans and null as the JSON library writes them.
        const std::string text = v.dump();
        out.append(text.data(), qsizetype(text.size()));
        break;
    }
    }
}

} // namespace

QByteArray WriteCompactJson(const Json& value)
{
    QByteArray out;
    write(out, value);
    return out;
}

} // namespace Quillon
