#pragma once
// The printer choice of the quick print: which printer takes the receipts, on which paper, and
// how many copies each print makes (1 to 3). A line at the top says why it asks.
#include "app/paper/QuickPrint.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace Quillon {

class PrinterChoiceDialog : public QDialog {
public:
    // printers must not be empty; the current choice starts from settings (its printer when
    // listed, else fallbackPrinter when listed, else the first).
    PrinterChoiceDialog(const QStringList& printers, const QuickPrintSettings& settings, const QString& fallbackPrinter,
                        const QString& reason, QWidget* parent);

    QuickPrintSettings choice() const;

    QLabel* ReasonLabel = nullptr;
    QComboBox* PrinterCombo = nullptr;
    QComboBox* PaperCombo = nullptr;
    QSpinBox* CopiesSpin = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
};

} // namespace Quillon
