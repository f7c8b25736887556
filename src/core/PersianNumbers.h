#pragma once
// Numbers as printed on paper: Persian digits (U+06F0..U+06F9) and the Persian thousands
// separator U+066C, whatever the screen's number settings are. Receipts and reports follow
// Persian typography; the screens keep the user's own format.
#include "core/PersianText.h"

#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <optional>

namespace Quillon {

// A whole amount grouped in threes with U+066C, in Persian digits, "-" before a negative one.
QString PersianAmount(qint64 amount);
// The whole number a service value stands for: a JSON number or a text of one (blanks around
// it allowed, a fraction rounded half away from zero). Nothing for empty text, text that is no
// number, and numbers outside the 64-bit range.
std::optional<qint64> WholeAmount(const QVariant& value);

} // namespace Quillon
