#pragma once
// The in-memory table that every answer of the web service is loaded into. Pages read single
// values of the current row by field name, and grid models read any cell by row and column.
//
// A table has a column set (names and kinds, settled by the JSON mapping), optional fields
// declared in advance by its page (kind, title, width, calculated fields), rows of values and
// an open or closed state. Without declared fields it has one field per column; with declared
// fields only those are visible and only they hold values.
//
// Stored values are kept by column and by kind (see ColumnStore): a null takes no room, so a
// table holds no more values than its answer had members.
#include "service/FieldKind.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace Quillon {

class ColumnStore;
class ResultTable;

// A handle to one field of a table. Reading it reads the table's current row. Handles stay
// valid as long as the table's field list is unchanged. Both `f.AsString()` and
// `f->AsString()` work, so call sites may treat it as a value or as a pointer.
class ResultField {
public:
    ResultField() = default;

    QString FieldName() const;
    FieldKind Kind() const;
    QString Title() const;        // grid column title; the name when none was declared
    int Width() const;            // characters for text fields, 0 otherwise
    bool Calculated() const;
    int Index() const { return m_index; }

    QVariant Value() const;       // null QVariant for a null value
    bool IsNull() const;
    QString AsString() const;
    bool AsBoolean() const;
    qint64 AsLargeInt() const;
    int AsInteger() const;
    double AsFloat() const;

    const ResultField* operator->() const { return this; }

private:
    friend class ResultTable;
    ResultField(const ResultTable* table, int index) : m_table(table), m_index(index) {}
    const ResultTable* m_table = nullptr;
    int m_index = -1;
};

class ResultTable : public QObject {
    Q_OBJECT
public:
    using CalcHandler = std::function<QVariant(const ResultTable& table, int row)>;

    struct Column {
        QString name;
        FieldKind kind = FieldKind::Text;
        int width = 0;
    };

    explicit ResultTable(QObject* parent = nullptr);
    ~ResultTable() override;

    // --- Fields declared by the page -------------------------------------------------------
    // Declaring or clearing fields closes the table. Names are matched with the answer's
    // member names exactly as written.
    void AddField(const QString& name, FieldKind kind, const QString& title = {}, int width = 0);
    void AddCalculatedField(const QString& name, FieldKind kind, const QString& title, CalcHandler handler,
                            int width = 0);
    void ClearDeclaredFields();
    bool HasDeclaredFields() const { return !m_declared.empty(); }

    // --- State and cursor ------------------------------------------------------------------
    bool Active() const { return m_active; }
    int RecordCount() const { return m_active ? m_rowCount : 0; }
    void Close();
    void First();
    void Next();
    bool Eof() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    int CurrentRow() const { return m_active ? m_cursor : -1; }   // -1 when there is no row
    void SetCurrentRow(int row);                                   // clamped; used by grids

    // --- Fields ----------------------------------------------------------------------------
    int FieldCount() const { return int(m_fields.size()); }
    QList<ResultField> Fields() const;
    ResultField FieldAt(int index) const;
    // Letter case ignored; a missing name throws QuillonError naming the field.
    ResultField FieldByName(const QString& name) const;
    // -1 when the table has no such field (letter case ignored).
    int FieldIndex(const QString& name) const;

    // --- Cell access for grids and calculated fields ---------------------------------------
    // `fieldIndex` is a field's place in Fields() (as FieldIndex returns it); out-of-range rows
    // or fields read as null and as empty text.
    QVariant valueAt(int row, int fieldIndex) const;
    QString displayText(int row, int fieldIndex) const;
    QVariant ValueOf(int row, const QString& fieldName) const;   // throws like FieldByName

    // Text of a value of the given kind by the reading rules: whole numbers as plain digits,
    // fractions in general notation (15 significant digits, the locale's decimal separator),
    // booleans "True"/"False", null as empty text.
    static QString FormatValue(const QVariant& value, FieldKind kind);

    // How many rows match the request in all, as the answer counted them beside its rows (a
    // paged list's "totalCount"); nothing when the answer gave no count or the table is closed.
    std::optional<qint64> AnswerCount() const { return m_active ? m_answerCount : std::nullopt; }

    // Appends copies of the given records of `source` (its fields matched to this table's by
    // name; fields it lacks stay null) and announces a load, as when the rows came with the
    // answer. The table opens when it was closed. The answer's count stays as it was.
    void AppendRecordsFrom(const ResultTable& source, const std::vector<int>& records);

    // --- Column set (settled by the JSON mapping through a Loader) ------------------------
    const std::vector<Column>& Columns() const { return m_columns; }

    // Grids stop following the table between these calls; one reset is announced at the end.
    void DisableControls();
    void EnableControls();

    // Room reserved ahead of a load is capped at this many values (see Loader::ReserveRows).
    static constexpr std::size_t kMaxReservedCells = std::size_t(1) << 21;

    // Filling a table in batch: its column set and the rows of a load. Pages only read tables,
    // so these calls are not part of the table's own interface: the JSON mapping (and the tests
    // and benchmarks that build tables) reach them through a Loader on the table.
    class Loader;

    // Memory held by the stored values, in bytes.
    std::size_t StorageBytes() const;

signals:
    void aboutToReset();   // rows or fields are about to change as a whole
    void reset();          // rows or fields changed as a whole (close, load, field changes)
    void loaded();         // a load finished (once per load, after reset)
    void currentRowChanged(int row);

private:
    struct FieldDef {
        QString name;
        FieldKind kind = FieldKind::Text;
        QString title;
        int width = 0;
        CalcHandler calc;     // set for calculated fields
        int slot = -1;        // index into a row's stored values; -1 for calculated fields
    };

    void rebuildFields();
    void beginChange();
    void endChange(bool isLoad = false);

    // Loading, reached through Loader (documented there).
    void SetColumns(std::vector<Column> columns);
    void OpenEmpty();
    void FinishLoad();
    void ReserveRows(int rows);
    int AppendRow();
    void SetStoredValue(int row, int field, QVariant value);
    void SetStoredNull(int row, int field);
    ColumnStore* StoreOfField(int field);
    void PostRow();
    void DiscardRow();
    ColumnStore& writableStore(int row, int field);
    QVariant fieldValue(int row, int field) const;

    friend class ResultField;

    std::vector<Column> m_columns;
    std::vector<FieldDef> m_declared;
    std::vector<FieldDef> m_fields;
    QHash<QString, int> m_fieldByFolded;         // case-folded name -> field index
    int m_slots = 0;
    std::vector<ColumnStore> m_stores;   // one per slot
    int m_rowCount = 0;               // posted rows
    bool m_pendingRow = false;
    bool m_active = false;
    int m_cursor = -1;
    bool m_eof = true;
    int m_disableCount = 0;
    bool m_changePending = false;
    bool m_loadPending = false;
    std::optional<qint64> m_answerCount;
};

// The loading calls of one table.
class ResultTable::Loader {
public:
    explicit Loader(ResultTable& table) : m_table(table) {}

    ResultTable& table() const { return m_table; }

    // Replaces the column set; closes the table.
    void SetColumns(std::vector<Column> columns) { m_table.SetColumns(std::move(columns)); }

    // OpenEmpty announces the change and drops all rows; rows are appended; FinishLoad puts the
    // cursor on the first row and announces the new rows (reset, then loaded). Between
    // DisableControls and EnableControls both announcements are held back and made once at the
    // end.
    void OpenEmpty() { m_table.OpenEmpty(); }
    void FinishLoad() { m_table.FinishLoad(); }
    // The answer's count of all matching rows (see AnswerCount()).
    void SetAnswerCount(std::optional<qint64> count) { m_table.m_answerCount = count; }
    // Makes room for that many rows to come, up to kMaxReservedCells values; storage for rows
    // beyond that grows as they are appended.
    void ReserveRows(int rows) { m_table.ReserveRows(rows); }

    // Appends a row of nulls and returns its index; values are set with SetStoredValue (or
    // straight into the field's store) and the row becomes visible with PostRow. DiscardRow
    // drops an appended but unposted row. Only the appended row takes values, and a calculated
    // field none: either throws QuillonError. `field` is a field index.
    int AppendRow() { return m_table.AppendRow(); }
    void SetStoredValue(int row, int field, QVariant value)   // converted to the field's kind
    {
        m_table.SetStoredValue(row, field, std::move(value));
    }
    void SetStoredNull(int row, int field) { m_table.SetStoredNull(row, field); }
    // The store of `field` itself, for filling many appended rows without going through a
    // setter each time: nullptr for a calculated field (the setters refuse it).
    ColumnStore* StoreOfField(int field) { return m_table.StoreOfField(field); }
    void PostRow() { m_table.PostRow(); }
    void DiscardRow() { m_table.DiscardRow(); }

private:
    ResultTable& m_table;
};

} // namespace Quillon
