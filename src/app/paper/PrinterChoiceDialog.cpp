/*
 * Builds the modal dialog that picks the quick print's printer, paper layout and number of copies,
 * and reads the picked values back through choice(). The constructor fills each control from the
 * given settings, falling back where a saved value is not among those offered. OK accepts and
 * Cancel rejects, so a caller reads choice() once exec() has returned Accepted. The controls are
 * public fields with object names, so code holding the dialog can reach each of them directly.
 */
#include "app/paper/PrinterChoiceDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Quillon {

PrinterChoiceDialog::PrinterChoiceDialog(const QStringList& printers, const QuickPrintSettings& settings,
                                         const QString& fallbackPrinter, const QString& reason, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PrinterChoiceDialog"));
    setWindowTitle(QStringLiteral("چاپگر رسید"));
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    // An empty reason shows the general request to choose a printer instead of an empty line.
    ReasonLabel = new QLabel(reason.isEmpty() ? ChoosePrinterText() : reason, this);
    ReasonLabel->setObjectName(QStringLiteral("ReasonLabel"));
    ReasonLabel->setWordWrap(true);
    layout->addWidget(ReasonLabel);

    auto* form = new QFormLayout;
    PrinterCombo = new QComboBox(this);
    PrinterCombo->setObjectName(QStringLiteral("PrinterCombo"));
    PrinterCombo->addItems(printers);
    // Example: a saved printer that is not listed gives -1, then a fallback that is not listed
    // gives -1 again, and std::max turns that into 0, the first printer in the list.
    int index = printers.indexOf(settings.printer);
    if (index < 0)
        index = printers.indexOf(fallbackPrinter);
    PrinterCombo->setCurrentIndex(std::max(0, index));
    form->addRow(QStringLiteral("چاپگر:"), PrinterCombo);

    PaperCombo = new QComboBox(this);
    PaperCombo->setObjectName(QStringLiteral("PaperCombo"));
    // Each item carries the layout's enum value as its data, which findData matches against the
    // saved paper and choice() turns back into a PaperLayout.
    for (PaperLayout paper : {PaperLayout::Roll80, PaperLayout::A4})
        PaperCombo->addItem(LayoutCaption(paper), int(paper));
    // A saved paper that is not found gives -1, so the first item, the roll, is chosen.
    PaperCombo->setCurrentIndex(std::max(0, PaperCombo->findData(int(settings.paper))));
    form->addRow(QStringLiteral("کاغذ:"), PaperCombo);

    CopiesSpin = new QSpinBox(this);
    CopiesSpin->setObjectName(QStringLiteral("CopiesSpin"));
    CopiesSpin->setRange(kMinQuickCopies, kMaxQuickCopies);
    // QSpinBox clamps the value to its range, so a saved count outside
    // kMinQuickCopies..kMaxQuickCopies shows as the nearest bound.
    CopiesSpin->setValue(settings.copies);
    form->addRow(QStringLiteral("تعداد نسخه:"), CopiesSpin);
    layout->addLayout(form);

    auto* note = new QLabel(QStringLiteral("نسخه اول برای خریدار و نسخه دوم برای فروشگاه است."), this);
    note->setObjectName(QStringLiteral("CopiesNote"));
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* buttons = new QHBoxLayout;
    OkButton = new QPushButton(QStringLiteral("تایید"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    // As the default button, OK is the one that Enter triggers in the dialog.
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("انصراف"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

QuickPrintSettings PrinterChoiceDialog::choice() const
{
    // Reads the controls at the time of the call; the printer is the combo's text, the name
    // exactly as it was listed.
    return {PrinterCombo->currentText(), PaperLayout(PaperCombo->currentData().toInt()), CopiesSpin->value()};
}

} // namespace Quillon
