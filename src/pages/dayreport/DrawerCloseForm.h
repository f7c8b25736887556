#pragma once
// The "بستن صندوق" dialog of today's day report: the cashier types the cash counted in the
// drawer and sees, as they type, what the drawer should hold (the cash paid at the shop), the
// difference (over in green, short in red) and the shop's last closing on this computer.
// Recording the closing gives it the shop's next closing number; its slip then prints on the
// 80 mm roll or A4 and saves as PDF.
#include "pages/dayreport/DrawerClose.h"

#include <QDialog>

#include <optional>

class QAction;
class QLabel;
class QLineEdit;

class TDrawerCloseForm : public QDialog {
    Q_OBJECT
public:
    // expected and cashReceipts come from today's report; the shop and the cashier from the
    // user information.
    TDrawerCloseForm(qint64 expected, int cashReceipts, QString shopKey, QString shopName, QString cashier,
                     QWidget* parent = nullptr);

    QLineEdit* CountedEdit = nullptr;
    QLabel* ExpectedLabel = nullptr;
    QLabel* DifferenceLabel = nullptr;
    QLabel* CashReceiptsLabel = nullptr;
    QLabel* CashierLabel = nullptr;
    QLabel* NumberLabel = nullptr;
    QLabel* LastClosingLabel = nullptr;
    QAction* aRecord = nullptr; // "ثبت بستن صندوق"
    QAction* aPrint = nullptr; // "چاپ"
    QAction* aSavePdf = nullptr; // "ذخیره PDF"
    QAction* aReturn = nullptr; // "بازگشت"

    // The closing once recorded.
    const std::optional<Quillon::DrawerClosing>& closing() const { return m_closing; }

    void aRecordExecute();
    void aPrintExecute();
    void aSavePdfExecute();

private:
    void updateDifference();
    void showLastClosing();

    qint64 m_expected;
    int m_cashReceipts;
    QString m_shopKey;
    QString m_shopName;
    QString m_cashier;
    std::optional<Quillon::DrawerClosing> m_closing;
};
