/*
 * Runs the modal dialog in which the cashier counts the drawer and records the closing. The caller
 * passes the expected cash, the day's cash-receipt count and the shop and cashier details. As the
 * counted box changes, updateDifference shows the signed gap from DrawerFiguresOf in colour, or an
 * error text in red. aRecordExecute computes the figures again, has RecordDrawerClosing number and
 * keep them, and only then stores m_closing, locks the box and enables print and PDF. Until then
 * m_closing is empty, and the print and PDF handlers do nothing.
 */
#include "pages/dayreport/DrawerCloseForm.h"

#include "app/MessageDialog.h"
#include "app/PageHost.h"
#include "app/widgets/ActionButton.h"
#include "app/widgets/AmountEntry.h"
#include "pages/dayreport/DrawerCloseDocument.h"
#include "service/QuillonError.h"

#include <QAction>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Quillon;

namespace {

QString grouped(qint64 amount) { return TLib::StringToPrice(QString::number(amount)); }

// Labels are selectable so that figures can be copied, and the object name lets code find them.
// Values are bold unless the caller asks otherwise.
QLabel* valueLabel(QWidget* parent, const char* name, bool bold = true)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont f = label->font();
    f.setBold(bold);
    label->setFont(f);
    return label;
}

} // namespace

TDrawerCloseForm::TDrawerCloseForm(qint64 expected, int cashReceipts, QString shopKey, QString shopName,
                                   QString cashier, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_expected(expected),
      m_cashReceipts(cashReceipts),
      m_shopKey(std::move(shopKey)),
      m_shopName(std::move(shopName)),
      m_cashier(std::move(cashier))
{
    setObjectName(QStringLiteral("DrawerCloseForm"));
    setWindowTitle(DrawerTexts::Title());
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);
    setMinimumWidth(540);

    aRecord = new QAction(QStringLiteral("ثبت بستن صندوق"), this);
    aRecord->setObjectName(QStringLiteral("aRecord"));
    aPrint = new QAction(QStringLiteral("چاپ"), this);
    aPrint->setObjectName(QStringLiteral("aPrint"));
    aPrint->setShortcut(QKeySequence::Print);
    // Adding the action to the dialog makes its Print shortcut work while the dialog has focus,
    // although no menu holds the action.
    addAction(aPrint);
    aSavePdf = new QAction(QStringLiteral("ذخیره PDF"), this);
    aSavePdf->setObjectName(QStringLiteral("aSavePdf"));
    aReturn = new QAction(QStringLiteral("بازگشت"), this);
    aReturn->setObjectName(QStringLiteral("aReturn"));
    OnTriggered(aRecord, [this] { aRecordExecute(); });
    OnTriggered(aPrint, [this] { aPrintExecute(); });
    OnTriggered(aSavePdf, [this] { aSavePdfExecute(); });
    // Return only rejects the dialog, and a closing that was already recorded stays kept.
    connect(aReturn, &QAction::triggered, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(10);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(14);
    form->setVerticalSpacing(8);

    CashierLabel = valueLabel(this, "CashierLabel", false);
    CashierLabel->setText(m_cashier.isEmpty() ? QStringLiteral("نامشخص") : m_cashier);
    CashReceiptsLabel = valueLabel(this, "CashReceiptsLabel", false);
    CashReceiptsLabel->setText(QString::number(m_cashReceipts));
    ExpectedLabel = valueLabel(this, "ExpectedLabel");
    ExpectedLabel->setText(grouped(m_expected));
    CountedEdit = new QLineEdit(this);
    CountedEdit->setObjectName(QStringLiteral("CountedEdit"));
    CountedEdit->setAlignment(Qt::AlignLeft);
    CountedEdit->setMinimumWidth(200);
    QFont big = CountedEdit->font();
    big.setPointSize(big.pointSize() + 3);
    big.setBold(true);
    CountedEdit->setFont(big);
    MakePriceBox(CountedEdit);
    DifferenceLabel = valueLabel(this, "DifferenceLabel");
    NumberLabel = valueLabel(this, "NumberLabel", false);
    LastClosingLabel = valueLabel(this, "LastClosingLabel", false);
    LastClosingLabel->setWordWrap(true);
    LastClosingLabel->setStyleSheet(QStringLiteral("color: #555555;"));

    form->addRow(DrawerTexts::Cashier() + QStringLiteral(" :"), CashierLabel);
    form->addRow(DrawerTexts::CashReceipts() + QStringLiteral(" :"), CashReceiptsLabel);
    form->addRow(DrawerTexts::Expected() + QStringLiteral(" :"), ExpectedLabel);
    form->addRow(DrawerTexts::Counted() + QStringLiteral(" :"), CountedEdit);
    form->addRow(DrawerTexts::Difference() + QStringLiteral(" :"), DifferenceLabel);
    form->addRow(DrawerTexts::Number() + QStringLiteral(" :"), NumberLabel);
    layout->addLayout(form);
    layout->addWidget(LastClosingLabel);
    auto* note = new QLabel(QStringLiteral("مبالغ به ریال. ") + DrawerTexts::LocalOnlyNote(), this);
    note->setObjectName(QStringLiteral("NoteLabel"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #7A4B00;"));
    layout->addWidget(note);

    auto* buttons = new QHBoxLayout;
    // Each action gets its own button with an object name. aRecordExecute uses the print button's
    // name to move focus to it.
    for (auto [action, name] : {std::pair{aRecord, "RecordButton"}, std::pair{aPrint, "PrintButton"},
                                std::pair{aSavePdf, "SavePdfButton"}, std::pair{aReturn, "ReturnButton"}}) {
        auto* button = new ActionButton(action, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setMinimumWidth(100);
        buttons->addWidget(button);
        // Enter in the counted box records the closing (once: the box leaves Enter to the
        // dialog's default button).
        if (action == aRecord)
            button->setDefault(true);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(CountedEdit, &QLineEdit::textChanged, this, [this] { updateDifference(); });
    // Print and PDF stay off until a closing is recorded, and the number reads as pending until
    // then.
    aPrint->setEnabled(false);
    aSavePdf->setEnabled(false);
    NumberLabel->setText(QStringLiteral("پس از ثبت"));
    // The last closing is shown before anything is recorded. updateDifference runs once here so
    // that an empty box starts with a blank difference.
    showLastClosing();
    updateDifference();
    CountedEdit->setFocus();
}

void TDrawerCloseForm::showLastClosing()
{
    // Shows the previous closing's number, time, counted amount and difference, or a note that
    // none was recorded. A record that cannot be read is shown as if there were none.
    const std::optional<DrawerClosing> last = LastDrawerClosing(m_shopKey);
    if (!last) {
        LastClosingLabel->setText(QStringLiteral("بستن صندوقی پیش از این روی این رایانه ثبت نشده است"));
        return;
    }
    LastClosingLabel->setText(QStringLiteral("آخرین بستن: شماره %1، %2، شمارش شده %3، %4 %5")
                                  .arg(QString::number(last->number), DrawerTexts::Moment(last->at, false),
                                       grouped(last->figures.counted), DrawerTexts::Difference(),
                                       DrawerTexts::DifferenceValue(last->figures)));
}

void TDrawerCloseForm::updateDifference()
{
    // Once a closing is recorded, the difference on screen is the recorded one, so later edits
    // must not change it.
    if (m_closing)
        return;
    // The style is reset first so that the colour of an earlier value does not stay on a new or
    // empty one.
    DifferenceLabel->setStyleSheet(QString());
    std::optional<qint64> counted;
    try {
        counted = CountedCashOf(CountedEdit->text());
        if (!counted) {
            DifferenceLabel->clear();
            return;
        }
        const DrawerFigures figures = DrawerFiguresOf(m_expected, *counted, m_cashReceipts);
        DifferenceLabel->setText(DrawerTexts::DifferenceValue(figures));
        const QColor colour = DrawerBalanceColour(figures.balance());
        // An exact balance gives an invalid colour, so the label keeps its normal colour.
        if (colour.isValid())
            DifferenceLabel->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    } catch (const QuillonError& e) {
        DifferenceLabel->setText(e.message());
        DifferenceLabel->setStyleSheet(QStringLiteral("color: #C00000;"));
    }
}

void TDrawerCloseForm::aRecordExecute()
{
    // A second trigger after recording does nothing, so one dialog never records two closings.
    if (m_closing)
        return;
    DrawerClosing closing;
    try {
        const std::optional<qint64> counted = CountedCashOf(CountedEdit->text());
        // An empty box is refused with a warning rather than taken as zero counted.
        if (!counted) {
            TLib::Message(DrawerTexts::CountedMissing(), IMsgType::Warning, IMsgButton::Ok);
            CountedEdit->setFocus();
            return;
        }
        closing.figures = DrawerFiguresOf(m_expected, *counted, m_cashReceipts);
        // The time is taken when the closing is recorded, not when the dialog opened.
        closing.at = QDateTime::currentDateTime();
        closing.shopName = m_shopName;
        closing.cashier = m_cashier;
        RecordDrawerClosing(m_shopKey, closing);
    } catch (const QuillonError& e) {
        TLib::Message(e.message(), IMsgType::Error, IMsgButton::Ok);
        return;
    }
    // m_closing is set only after RecordDrawerClosing returns, so a failure leaves the box
    // editable and Record enabled for another try.
    m_closing = closing;
    CountedEdit->setReadOnly(true);
    NumberLabel->setText(QString::number(closing.number) + QStringLiteral("، ثبت شده در ")
                         + DrawerTexts::Moment(closing.at, false));
    aRecord->setEnabled(false);
    aPrint->setEnabled(true);
    aSavePdf->setEnabled(true);
    if (auto* print = findChild<QWidget*>(QStringLiteral("PrintButton")))
        print->setFocus();
}

void TDrawerCloseForm::aPrintExecute()
{
    // Both outputs work from the stored closing, so they show the number and time that were
    // recorded.
    if (m_closing)
        ShowPrintPreview(DrawerCloseDocument(*m_closing), this);
}

void TDrawerCloseForm::aSavePdfExecute()
{
    // The PDF is laid out for the 80 mm roll.
    if (m_closing)
        AskAndSaveAsPdf(DrawerCloseDocument(*m_closing), PaperLayout::Roll80, this);
}
