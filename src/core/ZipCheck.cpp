/*
 * Checks that a ZIP file reads back whole. It finds the end record by scanning back from the
 * file's end, then walks each central directory entry to its local header and data. Each entry is
 * inflated to its recorded size, its CRC-32 is compared, and parts named .xml or .rels must parse
 * to their end. Any bounds, signature, size or checksum mismatch returns false at once.
 */
#include "core/ZipCheck.h"

#include <QByteArray>
#include <QFile>
#include <QXmlStreamReader>

#include <zlib.h>

namespace Quillon {

namespace {

// Record signatures and fixed record sizes of the ZIP format; the end record's size excludes its
// trailing comment.
constexpr quint32 kEndOfDirectory = 0x06054b50;
constexpr quint32 kDirectoryEntry = 0x02014b50;
constexpr quint32 kLocalHeader = 0x04034b50;
constexpr qsizetype kEndRecordSize = 22;
constexpr qsizetype kDirectoryEntrySize = 46;
constexpr qsizetype kLocalHeaderSize = 30;
// The ZIP compression method numbers for stored and deflated data; any other method fails the
// check.
constexpr int kStored = 0;
constexpr int kDeflated = 8;

// Little-endian fields at an offset the caller has checked to lie inside data.
quint32 u16(const QByteArray& data, qsizetype at)
{
    return quint32(quint8(data[at])) | quint32(quint8(data[at + 1])) << 8;
}
quint32 u32(const QByteArray& data, qsizetype at) { return u16(data, at) | u16(data, at + 2) << 16; }

bool inside(const QByteArray& data, qsizetype at, qsizetype size)
{
    // Compares size against the room left after at, rather than adding at and size, so huge
    // offsets read from the file cannot overflow.
    return at >= 0 && size >= 0 && at <= data.size() && size <= data.size() - at;
}

// The entry's bytes inflated into out; false when they do not inflate whole to expectedSize.
bool inflateEntry(const char* compressed, qsizetype size, int method, quint32 expectedSize, QByteArray* out)
{
    if (method == kStored) {
        // A stored entry is its data as is, so its length must equal the recorded size exactly.
        if (quint32(size) != expectedSize)
            return false;
        *out = QByteArray(compressed, size);
        return true;
    }
    if (method != kDeflated)
        return false;
    // One byte more than expected, so that an entry longer than it says is noticed as well.
    out->resize(qsizetype(expectedSize) + 1);
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)   // raw deflate, as ZIP stores it
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed));
    stream.avail_in = uInt(size);
    stream.next_out = reinterpret_cast<Bytef*>(out->data());
    stream.avail_out = uInt(out->size());
    const int result = inflate(&stream, Z_FINISH);
    // Both conditions matter: with the one spare byte, an entry that holds more than it records
    // reaches expectedSize + 1 or stops short of Z_STREAM_END, and a shorter one gives a smaller
    // total_out.
    const bool whole = result == Z_STREAM_END && stream.total_out == expectedSize;
    inflateEnd(&stream);
    // Drops the spare byte, so a successful result is exactly expectedSize long.
    out->resize(qsizetype(expectedSize));
    return whole;
}

// Reads every token; a truncated part leaves elements unclosed, which the reader reports as an
// error at its end.
bool parsesToItsEnd(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

} // namespace

bool ZipArchiveIsWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    if (data.size() < kEndRecordSize)
        return false;

    // The end record is the last thing in the file, after a comment of at most 64 KiB.
    qsizetype end = -1;
    // Steps back one byte at a time from the last place an end record fits, no further than the
    // longest comment (0xFFFF bytes) allows.
    for (qsizetype at = data.size() - kEndRecordSize; at >= 0 && at >= data.size() - kEndRecordSize - 0xFFFF; --at) {
        // A candidate counts only if its comment length, at offset 20, reaches exactly to the
        // file's last byte.
        if (u32(data, at) == kEndOfDirectory && at + kEndRecordSize + qsizetype(u16(data, at + 20)) == data.size()) {
            end = at;
            break;
        }
    }
    if (end < 0)
        return false;
    // From the end record: the total entry count at offset 10, the directory's size at 12 and its
    // start at 16.
    const quint32 entries = u16(data, end + 10);
    const qsizetype directorySize = u32(data, end + 12);
    const qsizetype directoryAt = u32(data, end + 16);
    // The directory must end exactly where the end record starts; an archive with no entries is
    // rejected.
    if (entries == 0 || directoryAt + directorySize != end)
        return false;

    qsizetype at = directoryAt;
    for (quint32 i = 0; i < entries; ++i) {
        if (!inside(data, at, kDirectoryEntrySize) || u32(data, at) != kDirectoryEntry)
            return false;
        const int method = int(u16(data, at + 10));
        const quint32 crc = u32(data, at + 16);
        const qsizetype compressedSize = u32(data, at + 20);
        const quint32 size = u32(data, at + 24);
        const qsizetype nameSize = u16(data, at + 28);
        // The next entry follows this one's fixed part plus its name, extra-field and comment
        // lengths.
        const qsizetype next = at + kDirectoryEntrySize + nameSize + u16(data, at + 30) + u16(data, at + 32);
        const qsizetype local = u32(data, at + 42);
        if (!inside(data, at + kDirectoryEntrySize, nameSize) || next > end)
            return false;
        const QByteArray name = data.mid(at + kDirectoryEntrySize, nameSize);

        if (!inside(data, local, kLocalHeaderSize) || u32(data, local) != kLocalHeader)
            return false;
        // Data starts after the local header's own name and extra lengths, which may differ from
        // the directory's.
        const qsizetype start = local + kLocalHeaderSize + u16(data, local + 26) + u16(data, local + 28);
        // The entry's data must end before the central directory begins.
        if (!inside(data, start, compressedSize) || start + compressedSize > directoryAt)
            return false;
        QByteArray content;
        if (!inflateEntry(data.constData() + start, compressedSize, method, size, &content))
            return false;
        // The CRC is computed over the inflated bytes and checked against the directory's value,
        // not the local header's.
        const auto sum = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(content.constData()), uInt(content.size()));
        if (quint32(sum) != crc)
            return false;
        // Only XML-like parts are parsed; other entries need just their size and checksum to
        // match.
        if ((name.endsWith(".xml") || name.endsWith(".rels")) && !parsesToItsEnd(content))
            return false;
        at = next;
    }
    // The last entry must end exactly at the end record, so any trailing bytes after the directory
    // reject the file.
    return at == end;
}

} // namespace Quillon
