#include "app/widgets/AmountEntry.h"

#include <QLineEdit>
#include <QVariant>

namespace {

// Runs a text filter over a box. Assigning a different text fires the box's textChanged again,
// so the filter runs once more, nested, finds the text final and assigns nothing; the outer
// pass then places the caret last. An unchanged text is not assigned at all: QLineEdit::setText
// would otherwise clear the undo history at every keystroke.
template <typename Filter>
void filterBox(QLineEdit* edit, Filter filter)
{
    if (!edit)
        return;
    const QString oldText = edit->text();
    const int caret = edit->cursorPosition();
    const QString newText = filter(oldText);
    if (newText != oldText)
        edit->setText(newText);
    // The length the box really holds now (a maximum length may have cut the new text).
    edit->setCursorPosition(Quillon::CaretAfterFilter(caret, oldText.size(), edit->text().size()));
}

} // namespace

namespace Quillon {

namespace {
const char* const kFilterProperty = "quillonEntryFilter";

template <typename Filter>
void wire(QLineEdit* edit, const char* kind, Filter filter)
{
    if (!edit || edit->property(kFilterProperty).isValid())
        return;
    edit->setProperty(kFilterProperty, QString::fromLatin1(kind));
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, filter] { filter(edit); });
}
} // namespace

void MakeNumberBox(QLineEdit* edit)
{
    wire(edit, "number", &TLib::NumberEdit);
}

void MakePriceBox(QLineEdit* edit)
{
    wire(edit, "price", &TLib::PriceEdit);
}

} // namespace Quillon

namespace TLib {

void NumberEdit(QLineEdit* Edit)
{
    filterBox(Edit, [](const QString& text) { return Quillon::FilterNumberText(text, 0).text; });
}

void PriceEdit(QLineEdit* Edit)
{
    const QString separator = Quillon::AmountSeparator();
    filterBox(Edit, [&separator](const QString& text) { return Quillon::FilterPriceText(text, 0, separator).text; });
}

} // namespace TLib
