#pragma once
// Number and amount boxes: digits-only boxes and amount boxes that group their digits as the
// user types. The text rules themselves (grouping, the filters, the conversions) live in
// core/AmountFormat.h, which this header brings along.
#include "core/AmountFormat.h"

class QLineEdit;

namespace TLib {

// Strips the box down to ASCII digits. Called from the box's change handler with that box. The
// caret stays where it was relative to the end of the text: dropping k characters moves it k
// places towards the start. Nothing is selected afterwards.
void NumberEdit(QLineEdit* Edit);

// Like NumberEdit for an amount box: each blank becomes "000", every other non-digit (the
// separators included) is dropped, leading zeros vanish and the digits are grouped in threes.
// An empty digit string leaves the box empty. The caret follows the same rule as NumberEdit.
void PriceEdit(QLineEdit* Edit);

} // namespace TLib

namespace Quillon {

// Wires a box to its filter: every change of its text (typed, pasted, or set by the program)
// runs TLib::NumberEdit or TLib::PriceEdit on it. Wiring the same box twice does nothing more.
// Wire the box before connecting other handlers to its textChanged, and have them read
// edit->text(): a change the filter alters fires textChanged again, nested, so a later handler
// runs twice and only the box's text (not the first signal's argument) is the filtered one.
void MakeNumberBox(QLineEdit* edit);
void MakePriceBox(QLineEdit* edit);

} // namespace Quillon
