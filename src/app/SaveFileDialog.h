#pragma once
// Asking where to save a file: the save dialog, the extension added to a name typed without it,
// and the question before a file of that final name is replaced. The question is ours, asked in
// Persian after the extension is added: the dialog's own question would look at the name as
// typed, so "orders" would replace an existing "orders.xlsx" without asking.
#include <QString>

#include <functional>

class QWidget;

namespace Quillon {

// path with suffix (".xlsx") added, unless it already ends with it in any case.
QString WithSuffix(const QString& path, const QString& suffix);

// The question asked before an existing file is replaced.
QString ReplaceQuestionText(const QString& path);

// Picks a file starting at startPath; empty when the user cancelled.
using SavePathPicker = std::function<QString(const QString& startPath)>;

// Asks pick for a file and adds suffix; when that file is there already, asks whether to
// replace it, and on "no" asks pick again, starting at the file refused. Empty when cancelled.
QString ConfirmSavePath(const SavePathPicker& pick, const QString& startPath, const QString& suffix);

// The save dialog, without its own replace question (ConfirmSavePath asks it).
QString SaveDialogPath(QWidget* parent, const QString& caption, const QString& startPath, const QString& filter);

} // namespace Quillon
