#pragma once
// Saving a file without ever leaving half of it in place: the writer writes a temporary file
// beside the target (same folder, so the final move is a rename on one disk), the file is
// checked, and only then renamed over the target in one step. On any failure the temporary file
// is removed and a file of the target's name stays byte for byte as it was.
//
// It works by path rather than by an open file because some writers (the PDF printer,
// libxlsxwriter) open the file themselves by name.
#include <QString>

#include <functional>

namespace Quillon {

class SafeSave {
public:
    enum class Failure {
        None,
        NoTemporary,   // no temporary file could be made beside the target
        NotWritten,    // the writer or the check found the temporary file incomplete
        NotReplaced,   // the complete file could not be moved over the target
    };

    // Reserves an empty temporary file beside target, hidden, with an ASCII name (so libraries
    // that open files through narrow C names on Windows can open it as well).
    explicit SafeSave(const QString& target);
    // Removes the temporary file unless it was put in place.
    ~SafeSave();
    SafeSave(const SafeSave&) = delete;
    SafeSave& operator=(const SafeSave&) = delete;

    // False when no temporary file could be made (a missing or closed folder).
    bool isReady() const { return !m_temporary.isEmpty(); }
    QString target() const { return m_target; }
    QString temporaryPath() const { return m_temporary; }
    // Whether a file of the target's name was there when the save started.
    bool targetExisted() const { return m_targetExisted; }

    // Call once the writer is done: written says whether it reported success. The temporary
    // file must then pass check (given its path); it is flushed to disk and renamed over the
    // target. False, with failure() set, when any step fails; the temporary file is gone then.
    bool finish(bool written, const std::function<bool(const QString& path)>& check = {});
    // Gives up: removes the temporary file.
    void discard();

    Failure failure() const { return m_failure; }
    // The user's message for failure(): which file, what went wrong (detail, when given, is
    // added on its own line), and that a previous file of that name was kept. Empty when
    // nothing failed.
    QString failureText(const QString& detail = {}) const;

private:
    QString m_target;
    QString m_temporary;
    bool m_targetExisted = false;
    Failure m_failure = Failure::None;
};

// The sentence that ends a failure's message when a file of that name was there before.
QString PreviousFileKeptText();

// A file's path as a message shows it: the system's separators, kept left to right inside the
// right-to-left text.
QString ShownPath(const QString& path);

} // namespace Quillon
