#pragma once
// A combo box whose items carry a value beside their caption. Its value is the value of the
// first item whose caption equals the box's text; when no item matches, or that item's value
// is empty, it is the box's text itself.
#include <QComboBox>
#include <QString>

namespace Quillon {

class ValueComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ValueComboBox(QWidget* parent = nullptr);
    void addValueItem(const QString& caption, const QString& value);
    QString value() const;
};

} // namespace Quillon
