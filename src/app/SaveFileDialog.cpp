/*
 * Runs the save-path question as a loop: ConfirmSavePath calls the given picker, adds the suffix,
 * and returns a path only when no file has that name or the user agrees to replace it.
 * SaveDialogPath is the picker used by the dialog.
 */
#include "app/SaveFileDialog.h"

#include "app/MessageDialog.h"
#include "core/SafeSave.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace Quillon {

QString WithSuffix(const QString& path, const QString& suffix)
{
    // The check ignores case, so "orders.XLSX" is kept as it is and "orders" becomes
    // "orders.xlsx".
    return path.endsWith(suffix, Qt::CaseInsensitive) ? path : path + suffix;
}

QString ReplaceQuestionText(const QString& path)
{
    return QStringLiteral("فایلی با نام «%1» از قبل وجود دارد. فایل تازه جای آن را بگیرد؟")
        .arg(ShownPath(path));
}

QString ConfirmSavePath(const SavePathPicker& pick, const QString& startPath, const QString& suffix)
{
    QString start = startPath;
    for (;;) {
        const QString picked = pick(start);
        if (picked.isEmpty())
            return {};
        const QString path = WithSuffix(picked, suffix);
        // The existence test uses the name with the suffix, and the question is asked only when
        // that file exists.
        if (!QFileInfo::exists(path) || TLib::Message(ReplaceQuestionText(path), IMsgType::Warning, IMsgButton::YesNo))
            return path;
        start = path;
    }
}

QString SaveDialogPath(QWidget* parent, const QString& caption, const QString& startPath, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, startPath, filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

} // namespace Quillon
