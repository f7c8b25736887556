/*
 * A non-editable combo box whose value() finds the first item whose caption equals the current
 * text and returns its string data, falling back to the text when nothing matches or the data is
 * empty.
 */
#include "app/widgets/ValueComboBox.h"

namespace Quillon {

ValueComboBox::ValueComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);   // the box takes no typed text
}

void ValueComboBox::addValueItem(const QString& caption, const QString& value)
{
    addItem(caption, value);
}

QString ValueComboBox::value() const
{
    const QString text = currentText();
    for (int i = 0; i < count(); ++i) {
        if (itemText(i) == text) {
            const QString v = itemData(i).toString();
            return v.isEmpty() ? text : v;
        }
    }
    return text;
}

} // namespace Quillon
