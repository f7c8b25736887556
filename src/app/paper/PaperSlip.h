#pragma once
// A slip: a narrow run of lines as on a till receipt (a heading, a title, rules, labelled lines
// and amounts, a footer), right to left in Vazirmatn. On an 80 mm roll the page is as long as
// the slip; on A4 the slip sits in a framed block at the top of the page. Receipts and the
// day report's roll print are slips. Long texts wrap onto further lines and the roll grows to
// hold them; nothing is cut or shortened.
#include "app/paper/PaperDocument.h"

#include <QColor>
#include <QList>
#include <QPageSize>
#include <QString>

class QPainter;

namespace Quillon {

struct SlipRow {
    enum Kind { Heading, Title, Rule, Line, Amount, Footer } kind = Line;
    QString label;          // Line and Amount: printed at the right with a colon
    QString text;           // the value at the left, or the centred text
    bool emphasised = false; // bold in a frame (a Title: framed, as a receipt's copy mark)
    QColor colour{};        // of the text; black when not valid
};

QPageSize SlipPageSize(const QList<SlipRow>& rows, PaperLayout layout);
void PaintSlip(QPainter& painter, const QList<SlipRow>& rows, PaperLayout layout);

} // namespace Quillon
