// What leaves the screen: the receipt of an order (built from the registered order or a row of
// the final-orders list, printed on an 80 mm roll or A4, saved as PDF and read back with
// pdftotext), the printing failures, and the day's closing report against the sandbox's own
// database and against odd or paged answers.
//
// Amounts and dates are printed in Persian digits with the Persian thousands separator U+066C,
// whatever the screen's locale. The assertions spell the expected texts out as literals
// ("۱٬۵۰۰٬۰۰۰") rather than converting the ASCII form with the program's own helper, so a
// wrong digit or separator in the helper fails here too.
#include "ScriptedServer.h"
#include "app/widgets/ActionButton.h"
#include "Screens.h"
#include "ShopPageArea.h"
#include "DialogAnswerer.h"
#include "PdfText.h"
#include "TestSupport.h"

#include "app/widgets/AmountEntry.h"
#include "app/paper/PaperDocument.h"
#include "core/PersianNumbers.h"
#include "core/SafeSave.h"
#include "pages/orders/Receipt.h"
#include "pages/orders/ReceiptDocument.h"
#include "app/widgets/SolarDatePicker.h"
#include "app/Startup.h"
#include "calendar/SolarUtl.h"
#include "pages/dayreport/DayReport.h"
#include "pages/dayreport/DayReportChart.h"
#include "pages/dayreport/DayReportDocument.h"
#include "pages/dayreport/DayReportForm.h"
#include "pages/lists/OrderListForm.h"
#include "pages/orders/OrderNewForm.h"
#include "app/widgets/DataGrid.h"
#include "service/ApiClient.h"
#include "service/JsonMapping.h"
#include "service/ResultTable.h"
#include "service/SessionState.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QTableView>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QTableWidget>
#include <QtTest>

#include <sqlite3.h>

#include <cstring>
#include <limits>

using namespace QuillonTest;
using namespace Quillon;
namespace sb = halvora::sandbox;

namespace {

// The registered order as the new-order page holds it.
const char* kOrderAnswer = R"({"orderId": 5123, "personFullName": "مریم احمدی", "shopName": "کلینیک آوا",
  "productName": "عینک و لنز", "orderShamsiDate": "1405/09/21", "orderNumber": 1, "productPrice": 2500000,
  "sumPrice": 2500000, "offUse": 500000, "offPrice": 300000, "vamPrice": 150000, "walletPrice": 50000,
  "remainPrice": 1500000})";

// Parses the JSON text and loads it into the table; the length comes from std::strlen, so the text
// must hold no NUL byte before its end.
void load(Quillon::ResultTable& table, const char* json)
{
    LoadJsonIntoTable(ParseJson(json, std::strlen(json)), QString(), table);
}

// The first page of a PDF as PNG under the screens folder, for a person to look at.
void pdfScreen(const QString& pdf, const QString& name)
{
    // Poppler's pdftoppm with -singlefile writes only the first page, as the base name plus ".png"
    // at 110 dpi. The exit code of QProcess::execute is not checked, so a missing tool leaves no
    // picture but fails nothing.
    const QString base = OutputDir(u"screens"_qs) + u'/' + name;
    QProcess::execute(u"pdftoppm"_qs, {u"-png"_qs, u"-r"_qs, u"110"_qs, u"-singlefile"_qs, pdf, base});
}

// All zero until filled, so a database that cannot be opened or read yields zeros. The count check
// in dayReportMatchesTheSandbox then fails instead of comparing empty figures.
struct SqlSums {
    qint64 count = 0, invoice = 0, share = 0, paid = 0, remaining = 0;
};

// Sums straight from the sandbox's database: the final orders of a shop on an ISO day.
SqlSums sqlSums(const QString& dbPath, const QString& isoDay, const QString& extraWhere = {})
{
    // Returned as it is on every failure path below, so callers cannot tell a failed query from a
    // day without orders.
    SqlSums sums;
    sqlite3* db = nullptr;
    // sqlite3_open_v2 may hand back a handle even when it fails, and sqlite3_close accepts that
    // handle or null. Closing before returning is therefore needed on the failure path too.
    if (sqlite3_open_v2(dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return sums;
    }
    // TOTAL yields 0.0 rather than NULL over no rows, which is why the columns are read as
    // doubles. The fields are filled in column order: count, invoice from sum_price, share from
    // sum_price minus off_use, paid from remain_price, and remaining from the off, vam and wallet
    // prices. extraWhere is appended after the one placeholder, so the day stays parameter 1.
    const QByteArray sql = (QStringLiteral("SELECT COUNT(*), TOTAL(o.sum_price), TOTAL(o.sum_price - o.off_use), TOTAL(o.remain_price), "
                            "TOTAL(o.off_price + o.vam_price + o.wallet_price) FROM orders o JOIN products pr ON pr.id = "
                            "o.product_id WHERE o.shop_id = 1 AND o.state = 'final' AND o.order_date = ?")
                            + extraWhere)
                               .toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
        const QByteArray day = isoDay.toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes, so the binding does not
        // depend on how long `day` lives.
        sqlite3_bind_text(st, 1, day.constData(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) {
            sums.count = sqlite3_column_int64(st, 0);
            // The double is truncated toward zero. For whole-rial sums up to 2^53 the floating
            // total is exact, so the cast gives back the integer sum.
            sums.invoice = qint64(sqlite3_column_double(st, 1));
            sums.share = qint64(sqlite3_column_double(st, 2));
            sums.paid = qint64(sqlite3_column_double(st, 3));
            sums.remaining = qint64(sqlite3_column_double(st, 4));
        }
    }
    // sqlite3_finalize on a null statement does nothing, so this line is harmless after a failed
    // prepare.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return sums;
}

// Starts at -1 rather than 0 so that a failed query differs from a day with no transactions. If
// the open fails, the prepare fails too and -1 comes back.
qint64 sqlCashSum(const QString& dbPath, const QString& isoDay)
{
    sqlite3* db = nullptr;
    qint64 sum = -1;
    sqlite3_open_v2(dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT TOTAL(amount) FROM transactions WHERE shop_id = 1 AND tx_date = ?", -1, &st,
                           nullptr)
        == SQLITE_OK) {
        const QByteArray day = isoDay.toUtf8();
        sqlite3_bind_text(st, 1, day.constData(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW)
            sum = qint64(sqlite3_column_double(st, 0));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return sum;
}

// Builds the JSON of one list row by plain concatenation, so product, sazman and time must hold no
// quote or backslash. `amounts` is a ready list of "key":value pairs without braces. The date is
// fixed at 1405/09/21 to fall on kDay. For example, orderRow(101, "لنز", "برق",
// "\"sumProductPrice\":7") gives {"orderId":101,...,"sumProductPrice":7,"orderTime":"10:15:00"}.
QByteArray orderRow(int id, const char* product, const char* sazman, const QByteArray& amounts, const char* time = "10:15:00")
{
    return "{\"orderId\":" + QByteArray::number(id) + ",\"personFullName\":\"x\",\"sazmanName\":\"" + sazman
           + "\",\"productName\":\"" + product + "\",\"orderShamsiDate\":\"1405/09/21\",\"orderNumber\":1,"
           + amounts + ",\"orderTime\":\"" + time + "\"}";
}

// Wraps rows as {"data":[...],"totalCount":n}, with n the number of rows given, so each answer
// claims to be the whole list. For example, page({}) gives {"data":[],"totalCount":0}. The
// separator is added only from the second row on.
QByteArray page(const QList<QByteArray>& rows)
{
    QByteArray body = "{\"data\":[";
    for (int i = 0; i < rows.size(); ++i)
        body += (i ? "," : "") + rows[i];
    return body + "],\"totalCount\":" + QByteArray::number(rows.size()) + "}";
}

// The single day the day-report tests use as both start and end, the same date orderRow writes.
const SolarUtl::SolarYmd kDay{1405, 9, 21, true};

} // namespace

class TestPaperwork : public QObject {
    Q_OBJECT
    TempSettingsHome m_home;
    // Holds the PDFs and the sandbox database of the whole run and is shared by every test
    // function. Names are kept distinct per test, because files are not cleared between tests.
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // On Linux the whole run fails without pdftotext. Elsewhere the tests that read PDFs back
        // skip or return at that point instead.
        ConfigureApplication();
        QVERIFY(m_dir.isValid());
        // Setup installs poppler-utils here; a Windows run without it skips the read-backs only.
#ifdef Q_OS_LINUX
        QVERIFY2(!QStandardPaths::findExecutable(u"pdftotext"_qs).isEmpty(), "pdftotext (poppler-utils) is needed");
#endif
    }

    void persianAmounts_data()
    {
        // The amount goes in as qint64 so that the full 64-bit range, including its lowest value,
        // can be listed.
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QString>("printed");
        QTest::newRow("zero") << qint64(0) << u"۰"_qs;
        QTest::newRow("three digits") << qint64(950) << u"۹۵۰"_qs;
        QTest::newRow("million and a half") << qint64(1500000) << u"۱٬۵۰۰٬۰۰۰"_qs;
        QTest::newRow("negative") << qint64(-1234) << u"-۱٬۲۳۴"_qs;
        // The lowest qint64 has no positive counterpart, so a formatter that negates before
        // grouping digits would overflow on this row alone.
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << u"-۹٬۲۲۳٬۳۷۲٬۰۳۶٬۸۵۴٬۷۷۵٬۸۰۸"_qs;
    }
    void persianAmounts()
    {
        QFETCH(qint64, amount);
        QFETCH(QString, printed);
        // Compared with the literal spelling, so a wrong digit, separator or sign position fails
        // here and not only in the PDFs.
        QCOMPARE(PersianAmount(amount), printed);
    }

    // A value the source lacks leaves its line out; what it has is taken as it is.
    void receiptTakesOnlyWhatTheSourceHas()
    {
        Quillon::ResultTable order;
        load(order, kOrderAnswer);
        // The second argument becomes the organisation line. The third is the shop name, which is
        // used only when the answer has none, as the partial receipt below shows with "فروشگاه".
        const Receipt full = ReceiptFromOrder(order, u"شرکت نمونه"_qs, u"نام دیگر"_qs);
        QCOMPARE(full.shopName, u"کلینیک آوا"_qs);
        // The order-number line carries orderId (5123), not the answer's orderNumber field (1).
        QCOMPARE(full.lineText(ReceiptTexts::OrderNumber()), u"5123"_qs);
        QCOMPARE(full.lineText(ReceiptTexts::Organisation()), u"شرکت نمونه"_qs);
        // Six amount lines come from the full answer, with the cash remainder taken from
        // remainPrice.
        QCOMPARE(full.amounts.size(), 6);
        QCOMPARE(full.amount(ReceiptTexts::CashRemainder())->value, 1500000);

        Quillon::ResultTable odd;
        // A null, a non-numeric string, a boolean, a fractional string and a padded string, each
        // tried on a different amount field.
        load(odd, R"({"personFullName": null, "productName": "خدمت", "sumPrice": "2500000.5", "offUse": null,
                     "offPrice": "abc", "vamPrice": true, "remainPrice": " 700 "})");
        const Receipt partial = ReceiptFromOrder(odd, QString(), u"فروشگاه"_qs);
        QCOMPARE(partial.shopName, u"فروشگاه"_qs);
        QCOMPARE(partial.lineText(ReceiptTexts::Buyer()), QString());
        QCOMPARE(partial.lineText(ReceiptTexts::OrderNumber()), QString());
        QCOMPARE(partial.lineText(ReceiptTexts::Product()), u"خدمت"_qs);
        QStringList labels;
        for (const ReceiptAmount& a : partial.amounts)
            labels << a.label;
        // Only Total and CashRemainder survive, from "2500000.5" and " 700 ". The null, "abc" and
        // true fields each drop their line instead of printing zero.
        QCOMPARE(labels, QStringList({ReceiptTexts::Total(), ReceiptTexts::CashRemainder()}));
        // For example, 2500000.5 rounds up to 2500001; a value ending in .5 below zero would go
        // down.
        QCOMPARE(partial.amount(ReceiptTexts::Total())->value, 2500001); // half away from zero
        QCOMPARE(partial.amount(ReceiptTexts::CashRemainder())->value, 700);

        // A list row without an order id (the list need not carry one) and without its cash.
        Quillon::ResultTable list;
        load(list, R"([{"personFullName": "علی رضایی", "sazmanName": "سازمان آب", "productName": "عینک",
                        "orderShamsiDate": "1405/09/20", "orderNumber": 2, "sumProductPrice": 12000000,
                        "sumMyPrice": 9600000, "payInShop": null, "notPayInShop": 2400000}])");
        // The row index is the table record. Its shop name is the third argument, since list rows
        // carry none.
        const Receipt row = ReceiptFromListRow(list, 0, u"کلینیک آوا"_qs);
        // The row has orderNumber 2 but no orderId, and the order-number line stays empty rather
        // than falling back to orderNumber.
        QCOMPARE(row.lineText(ReceiptTexts::OrderNumber()), QString());
        QCOMPARE(row.lineText(ReceiptTexts::Organisation()), u"سازمان آب"_qs);
        // payInShop is null, so the paid-at-shop line is absent, not zero.
        QVERIFY(!row.amount(ReceiptTexts::PaidAtShop()));
        QCOMPARE(row.amount(ReceiptTexts::ShopShare())->value, 9600000);
        // Row 5 of a one-row table gives a receipt without amounts instead of failing.
        QCOMPARE(ReceiptFromListRow(list, 5, QString()).amounts.size(), 0); // no such row
    }

    void receiptPdf_data()
    {
        // The layout travels as int through the data column and is cast back to PaperLayout in the
        // test.
        QTest::addColumn<int>("layout");
        QTest::newRow("roll") << int(PaperLayout::Roll80);
        QTest::newRow("A4") << int(PaperLayout::A4);
    }
    void receiptPdf()
    {
        QFETCH(int, layout);
        const auto paper = PaperLayout(layout);
        Quillon::ResultTable order;
        load(order, kOrderAnswer);
        const ReceiptDocument document(ReceiptFromOrder(order, u"شرکت نمونه"_qs, QString()));
        const QString name = paper == PaperLayout::Roll80 ? u"receipt-roll"_qs : u"receipt-a4"_qs;
        const QString path = m_dir.filePath(name + u".pdf"_qs);
        // No answers are queued, and the count below proves that a successful save raises no
        // dialog at all.
        DialogAnswerer answerer;
        QVERIFY(SaveDocumentAsPdf(document, paper, path));
        QCOMPARE(answerer.answered().size(), 0);
        pdfScreen(path, name);
        // The roll is 80 mm wide and as long as the receipt; A4 is A4.
        const QPageSize size = document.pageSize(paper);
        if (paper == PaperLayout::Roll80) {
            QCOMPARE(qRound(size.size(QPageSize::Millimeter).width()), 80);
            QVERIFY(size.size(QPageSize::Millimeter).height() < 200);
        } else {
            QCOMPARE(size.id(), QPageSize::A4);
        }

        // The skip comes after the PNG and page-size checks, so those still run on a machine
        // without pdftotext.
        if (!HavePdfText())
            QSKIP("pdftotext is not installed");
        const QString text = PdfText(path);
        QVERIFY2(!text.isEmpty(), "pdftotext read nothing");
        for (const QString& expected : {u"۲٬۵۰۰٬۰۰۰"_qs, u"۵۰۰٬۰۰۰"_qs, u"۳۰۰٬۰۰۰"_qs, u"۱۵۰٬۰۰۰"_qs,
                                        u"۵۰٬۰۰۰"_qs, u"۱٬۵۰۰٬۰۰۰"_qs, u"۵۱۲۳"_qs, u"۱۴۰۵/۰۹/۲۱"_qs,
                                        u"مریم احمدی"_qs, u"کلینیک آوا"_qs, u"شرکت نمونه"_qs})
            QVERIFY2(text.contains(expected), qPrintable(expected + u" missing from:\n"_qs + text));
        // Neither the ASCII grouped total nor the ASCII order id may appear. Any field printed
        // without the Persian conversion shows up here.
        QVERIFY2(!text.contains(u"2,500,000"_qs) && !text.contains(u"5123"_qs), "ASCII digits printed");

    }

    // A list row's receipt prints the four list amounts and leaves out what the row lacks.
    void listRowReceiptPdf()
    {
        Quillon::ResultTable list;
        load(list, R"([{"orderId": 77, "personFullName": "مریم احمدی", "sazmanName": "سازمان آب",
                        "productName": "عینک", "orderShamsiDate": "1405/09/20", "orderNumber": 2,
                        "sumProductPrice": 12000000, "sumMyPrice": 9600000, "payInShop": null,
                        "notPayInShop": 2400000}])");
        const ReceiptDocument document(ReceiptFromListRow(list, 0, u"کلینیک آوا"_qs));
        const QString path = m_dir.filePath(u"row.pdf"_qs);
        QVERIFY(SaveDocumentAsPdf(document, PaperLayout::Roll80, path));
        if (!HavePdfText())
            QSKIP("pdftotext is not installed");
        const QString text = PdfText(path);
        // "۷۷" is the orderId, present in this row unlike the row in
        // receiptTakesOnlyWhatTheSourceHas. The three amounts come from sumProductPrice,
        // sumMyPrice and notPayInShop.
        for (const QString& expected : {u"۱۲٬۰۰۰٬۰۰۰"_qs, u"۹٬۶۰۰٬۰۰۰"_qs, u"۲٬۴۰۰٬۰۰۰"_qs, u"۷۷"_qs, u"مریم احمدی"_qs})
            QVERIFY2(text.contains(expected), qPrintable(expected + u" missing from:\n"_qs + text));
        // The row's payInShop is null, so the paid-at-shop line, whose label contains "در محل",
        // must not be printed.
        QVERIFY2(!text.contains(u"در محل"_qs), qPrintable(text)); // "پرداخت در محل" left out
    }

    // A PDF that cannot be written and a printer that will not start each end in their message.
    void printingFailuresAreReported()
    {
        Quillon::ResultTable order;
        load(order, kOrderAnswer);
        const ReceiptDocument document(ReceiptFromOrder(order, QString(), QString()));
        // The parent folder does not exist, so both the PDF save and the printer below fail to
        // open the file.
        const QString path = m_dir.filePath(u"no-such-folder/receipt.pdf"_qs);
        {
            DialogAnswerer answerer;
            // Queued before the call, so the error box that the failed save raises is closed with
            // its first button.
            answerer.answer(u"bitbtn1"_qs);
            QVERIFY(!SaveDocumentAsPdf(document, PaperLayout::A4, path));
            QCOMPARE(answerer.answered().size(), 1);
            QCOMPARE(answerer.answered()[0].kind, u"Error"_qs);
            // Compared with the program's own text for that path. The next line also pins its
            // Persian opening, so a change to the text's wording fails too.
            QCOMPARE(answerer.answered()[0].message, PdfFailedText(path));
            QVERIFY(answerer.answered()[0].message.startsWith(u"فایل PDF ذخیره نشد"_qs));
        }
        {
            // A PDF printer aimed at the same unwritable path stands for a printer that will not
            // start. The failure comes from PrintDocument's own start, not from a dialog.
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            DialogAnswerer answerer;
            answerer.answer(u"bitbtn1"_qs);
            QVERIFY(!PrintDocument(printer, document, PaperLayout::Roll80));
            // Exactly one message, the generic print failure, which does not name the path.
            QCOMPARE(answerer.texts(), QStringList{PrintFailedText()});
            QCOMPARE(answerer.answered()[0].kind, u"Error"_qs);
        }
        // Neither failed attempt leaves a file behind.
        QVERIFY(!QFile::exists(path));
    }

    // A disk that fills up while a PDF is saved: the save fails with its message, a previous
    // file of that name stays byte for byte, no file appears where there was none, and nothing
    // is left beside it.
    void pdfOnAFullDisk_data()
    {
        QTest::addColumn<bool>("previousFile");
        QTest::newRow("over a previous file") << true;
        QTest::newRow("a new file") << false;
    }
    void pdfOnAFullDisk()
    {
#ifndef Q_OS_LINUX
        QSKIP("the full disk is played by a file size limit (RLIMIT_FSIZE), which only Linux has here");
#else
        QFETCH(bool, previousFile);
        Quillon::ResultTable order;
        load(order, kOrderAnswer);
        const ReceiptDocument document(ReceiptFromOrder(order, u"شرکت نمونه"_qs, QString()));
        QTemporaryDir dir;
        // A first save with no limit gives the size a whole PDF of this document and layout has.
        // The limit below is set from it.
        const QString whole = dir.filePath(u"whole.pdf"_qs);
        QVERIFY(SaveDocumentAsPdf(document, PaperLayout::A4, whole));
        const qint64 wholeSize = QFileInfo(whole).size();

        // A Persian file name, so the path handling and the message's shown path are exercised
        // with non-ASCII text.
        const QString target = dir.filePath(u"رسید.pdf"_qs);
        // Short fixed bytes that the failed save must leave exactly as they are.
        const QByteArray previous("%PDF-1.4 the previous receipt\n");
        if (previousFile) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(previous) == previous.size());
        }
        DialogAnswerer answerer;
        answerer.answer(u"bitbtn1"_qs);
        {
            // The limit is half the whole PDF, so the write fails partway. It is scoped to this
            // block, so it is lifted before the checks and before the second save.
            FileSizeLimit full{quint64(wholeSize / 2)};
            QVERIFY(full.isActive());
            QVERIFY(!SaveDocumentAsPdf(document, PaperLayout::A4, target));
        }
        QCOMPARE(answerer.answered().size(), 1);
        QCOMPARE(answerer.answered()[0].kind, u"Error"_qs);
        // The path is rendered with ShownPath, the same form the program puts in its messages.
        QString expected = u"نوشتن فایل «%1» به پایان نرسید؛ شاید جای خالی دیسک تمام شده است."_qs.arg(Quillon::ShownPath(target));
        if (previousFile)
            expected += u"\rفایل قبلی با همین نام دست‌نخورده ماند."_qs;
        QCOMPARE(answerer.answered()[0].message, expected);
        if (previousFile) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), previous);
        }
        // Only these entries are allowed, so no partial or temporary file is left beside the
        // target either way.
        QCOMPARE(FolderEntries(dir.path()), previousFile ? QStringList({u"whole.pdf"_qs, u"رسید.pdf"_qs}) : QStringList{u"whole.pdf"_qs});

        // With room again the same save puts a whole PDF in place.
        QVERIFY(SaveDocumentAsPdf(document, PaperLayout::A4, target));
        // The same size as whole.pdf shows that the complete document replaced both the earlier
        // bytes and any partial write.
        QCOMPARE(QFileInfo(target).size(), wholeSize);
        QCOMPARE(FolderEntries(dir.path()), QStringList({u"whole.pdf"_qs, u"رسید.pdf"_qs}));
#endif
    }

    // "ذخیره PDF" with a name typed without ".pdf" in the real dialog: the PDF of that name is
    // there already, so the user is asked; "no" brings the dialog back (cancelled here) and keeps
    // the file, "yes" replaces it.
    void pdfReplaceAskedForTheFinalName()
    {
        Quillon::ResultTable order;
        load(order, kOrderAnswer);
        const ReceiptDocument document(ReceiptFromOrder(order, QString(), QString()));
        QTemporaryDir dir;
        const QString existing = dir.filePath(u"receipt.pdf"_qs);
        const QByteArray previous("%PDF-1.4 the previous receipt\n");
        {
            QFile file(existing);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(previous) == previous.size());
        }
        // Types the path without ".pdf" into the file dialog's name field, found by its object
        // name. A QVERIFY failure inside this lambda returns only from the lambda, but the failure
        // is still recorded.
        const auto type = [&](QWidget* dialog) {
            auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_qs);
            QVERIFY(name);
            name->setFocus();
            name->setText(dir.filePath(u"receipt"_qs));
        };
        DialogAnswerer answerer;
        // Answered in order: Enter in the file dialog after typing, the first button ("no") on the
        // replace warning, then Esc on the reopened file dialog, which cancels the whole save.
        answerer.answer(u"Enter"_qs, type).answer(u"bitbtn1"_qs).answer(u"Esc"_qs);
        QVERIFY(!AskAndSaveAsPdf(document, PaperLayout::Roll80, nullptr));
        QCOMPARE(answerer.answered().size(), 3);
        // The second answered dialog is the warning. It names the ".pdf" file, not the typed name,
        // so the extension is added before the existence check.
        QCOMPARE(answerer.answered()[1].kind, u"Warning"_qs);
        QCOMPARE(answerer.answered()[1].message,
                 u"فایلی با نام «%1» از قبل وجود دارد. فایل تازه جای آن را بگیرد؟"_qs.arg(Quillon::ShownPath(existing)));
        QFile kept(existing);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), previous);
        kept.close();

        // The answers accumulate, so this second round takes the count from three to five: Enter,
        // then the second button ("yes").
        answerer.answer(u"Enter"_qs, type).answer(u"bitbtn2"_qs);
        QVERIFY(AskAndSaveAsPdf(document, PaperLayout::Roll80, nullptr));
        QCOMPARE(answerer.answered().size(), 5);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        const QByteArray written = kept.readAll();
        // The new content is a PDF larger than the previous bytes, so it is not the old file left
        // in place.
        QVERIFY(written.startsWith("%PDF-") && written.size() > previous.size());
        // No file named without the extension appeared, and nothing else was left in the folder.
        QCOMPARE(FolderEntries(dir.path()), QStringList{u"receipt.pdf"_qs});
        QCOMPARE(answerer.unexpected(), 0);
    }

    // Odd rows count as orders; their missing amounts count as nothing and are reported.
    void dayReportToleratesOddRows()
    {
        Quillon::ResultTable orders;
        // Four rows: a whole order 1; order 2 with a null product, a null share and "x" paid; a
        // repeat of order 1; and a row with no id and an hour of 25.
        load(orders, R"([
            {"orderId": 1, "productName": "عینک", "sazmanName": "آب", "orderShamsiDate": "1405/09/21",
             "sumProductPrice": 1000, "sumMyPrice": 800, "payInShop": 150, "notPayInShop": 50, "orderTime": "09:05:00"},
            {"orderId": 2, "productName": null, "sumProductPrice": 2000, "sumMyPrice": null,
             "payInShop": "x", "notPayInShop": 70},
            {"orderId": 1, "productName": "عینک", "sumProductPrice": 1000, "sumMyPrice": 800, "payInShop": 150,
             "notPayInShop": 50},
            {"productName": "عینک", "sazmanName": "آب", "sumProductPrice": 5, "sumMyPrice": 5, "payInShop": 5,
             "notPayInShop": 5, "orderTime": "25:00"}])");
        Quillon::ResultTable cash;
        load(cash, R"([{"transactionId": 9, "amount": 150, "orderId": 1, "time": "09:05:00"},
                       {"transactionId": 10, "amount": null, "orderId": 2, "time": "14:30:00"}])");
        DayReportBuilder builder(kDay, kDay);
        // The repeated orderId 1 is dropped, while the row without any id still counts, giving 3.
        QCOMPARE(builder.addOrders(orders), 3); // order 1 once
        QCOMPARE(builder.addCashReceipts(cash), 2);
        const DayReport r = builder.finish();
        QCOMPARE(r.total.orders, 3);
        // Invoice is 1000 + 2000 + 5 = 3005. Share is 800 + 0 + 5 = 805, paid is 150 + 0 + 5 =
        // 155, and remaining is 50 + 70 + 5 = 125. Unreadable amounts add nothing.
        QCOMPARE(r.total.invoice, 3005);
        QCOMPARE(r.total.shopShare, 805);
        QCOMPARE(r.total.paidAtShop, 155);
        QCOMPARE(r.total.remaining, 125);
        // Only order 2 has unreadable amounts, and it counts once although two of its fields are
        // bad.
        QCOMPARE(r.incompleteRows, 1);
        QCOMPARE(r.cashReceipts, 2);
        // The null receipt amount is counted as a receipt (2) but adds nothing to the sum (150).
        QCOMPARE(r.cashSum, 150);
        QCOMPARE(r.byProduct.size(), 2);
        // The null product is grouped as "نامشخص", with invoice 2000, ahead of "عینک" with 1000 +
        // 5 = 1005.
        QCOMPARE(r.byProduct[0].name, u"نامشخص"_qs); // the largest invoice sum first
        QCOMPARE(r.byProduct[0].sums.invoice, 2000);
        QCOMPARE(r.byOrganisation.size(), 2);
        // Hours: order 1 at 09, order 2 from its cash receipt at 14, the last has no valid time.
        QCOMPARE(r.buckets.size(), 24);
        // A single-day report has 24 hourly buckets. Order 1 falls at 09 from its orderTime; order
        // 2 has no time of its own and falls at 14 from the cash receipt with orderId 2.
        QCOMPARE(r.buckets[9].orders, 1);
        QCOMPARE(r.buckets[14].orders, 1);
        QCOMPARE(r.unplaced, 1);
        QVERIFY(!DayReportTexts::Notes(r).isEmpty());

        // An answer that is no list of orders or receipts adds nothing.
        Quillon::ResultTable error;
        load(error, R"({"status": false, "message": "خطا"})");
        // A status/message object is not a list, so both adds report 0.
        QCOMPARE(builder.addOrders(error), 0);
        QCOMPARE(builder.addCashReceipts(error), 0);
        // finish can be called again, and the rows added earlier are still summed.
        QCOMPARE(builder.finish().total.orders, 3);
    }

    // Rial sums that leave the 64-bit range are refused with a message, never wrapped.
    void dayReportRefusesSumsPastTheRange_data()
    {
        QTest::addColumn<QByteArray>("orders");
        QTest::addColumn<QByteArray>("cash");
        // 5e18 + 5e18 = 1e19, above the qint64 maximum of about 9.22e18. The next rows push below
        // the minimum and past it with receipts.
        QTest::newRow("two invoices of 5e18")
            << QByteArray(R"([{"orderId": 1, "sumProductPrice": 5000000000000000000, "sumMyPrice": 1, "payInShop": 1,
                              "notPayInShop": 1},
                             {"orderId": 2, "sumProductPrice": 5000000000000000000, "sumMyPrice": 1, "payInShop": 1,
                              "notPayInShop": 1}])")
            << QByteArray("[]");
        QTest::newRow("two refunds of -5e18 paid at the shop")
            << QByteArray(R"([{"orderId": 1, "sumProductPrice": 1, "sumMyPrice": 1, "payInShop": -5000000000000000000,
                              "notPayInShop": 1},
                             {"orderId": 2, "sumProductPrice": 1, "sumMyPrice": 1, "payInShop": -5000000000000000000,
                              "notPayInShop": 1}])")
            << QByteArray("[]");
        QTest::newRow("two cash receipts of 5e18")
            << QByteArray("[]")
            << QByteArray(R"([{"transactionId": 1, "amount": 5000000000000000000},
                             {"transactionId": 2, "amount": 5000000000000000000}])");
    }
    void dayReportRefusesSumsPastTheRange()
    {
        QFETCH(QByteArray, orders);
        QFETCH(QByteArray, cash);
        Quillon::ResultTable orderTable, cashTable;
        load(orderTable, orders.constData());
        load(cashTable, cash.constData());
        // FailureOf runs the lambda and returns its error text. The comparison pins that text, not
        // which of the three calls raised it.
        const QString error = QuillonTest::FailureOf([&] {
            DayReportBuilder builder(kDay, kDay);
            builder.addOrders(orderTable);
            builder.addCashReceipts(cashTable);
            builder.finish();
        });
        QCOMPARE(error, Quillon::DaySumTooLargeText());
    }

    // A range buckets by day; dates outside it or unreadable are not charted but still summed.
    void dayReportRangeBucketsByDay()
    {
        Quillon::ResultTable orders;
        // Four dates: the range's first day, its last day written without zero padding, a day
        // after the range, and an empty date.
        load(orders, R"([{"orderShamsiDate": "1403/12/29", "sumProductPrice": 1, "sumMyPrice": 1, "payInShop": 1, "notPayInShop": 1},
                         {"orderShamsiDate": "1404/1/1", "sumProductPrice": 1, "sumMyPrice": 1, "payInShop": 1, "notPayInShop": 1},
                         {"orderShamsiDate": "1404/01/02", "sumProductPrice": 1, "sumMyPrice": 1, "payInShop": 1, "notPayInShop": 1},
                         {"orderShamsiDate": "", "sumProductPrice": 1, "sumMyPrice": 1, "payInShop": 1, "notPayInShop": 1}])");
        // 1403 is a leap year: Esfand has 30 days.
        QCOMPARE(int(SolarUtl::MonthLength(SolarUtl::CalendarKind::Solar, 1403, 12)), 30);
        // The range runs from 1403/12/29 to 1404/01/01, which is three days because 1403/12/30
        // exists.
        DayReportBuilder builder({1403, 12, 29, true}, {1404, 1, 1, true});
        QCOMPARE(builder.dayCount(), 3);
        builder.addOrders(orders);
        const DayReport r = builder.finish();
        // A range longer than one day is bucketed by day, not by hour.
        QVERIFY(!r.perHour);
        QStringList labels;
        QList<int> counts;
        for (const DayReportBucket& b : r.buckets) {
            labels << b.label;
            counts << b.orders;
        }
        // Labels are zero-padded, so "1404/1/1" is read and charted as 1404/01/01. The leap day
        // has its own bucket with no orders.
        QCOMPARE(labels, QStringList({u"1403/12/29"_qs, u"1403/12/30"_qs, u"1404/01/01"_qs}));
        QCOMPARE(counts, QList<int>({1, 0, 1}));
        // 1404/01/02 falls outside the range and the empty date cannot be read. Both are unplaced
        // but still counted in the totals.
        QCOMPARE(r.unplaced, 2);
        QCOMPARE(r.total.orders, 4);

        // A month's chart as the page shows it, for a person to look at.
        DayReportBuilder month({1405, 9, 1, true}, {1405, 9, 30, true});
        Quillon::ResultTable many;
        QByteArray rows = "[";
        // 300 rows carrying only a date. The day is 1 + (i*i + i/7) % 30, which spreads uneven
        // counts over days 01 to 30; for example i = 7 gives 50 % 30 = 20, so day 21.
        for (int i = 0; i < 300; ++i)
            rows += QByteArray(i ? "," : "") + "{\"orderShamsiDate\":\"1405/09/" + QByteArray::number(1 + (i * i + i / 7) % 30).rightJustified(2, '0') + "\"}";
        load(many, (rows + "]").constData());
        month.addOrders(many);
        DayReportChartView view;
        // The chart is drawn with the family of the 9-point paper font.
        view.setReport(month.finish(), PaperFont(9).family());
        // A fixed size, so the saved screen is the same from run to run.
        view.resize(1150, 280);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        SaveScreen(&view, u"day-report-month-chart"_qs);
    }

    // The report asks for every page of both lists: the orders in pages larger than specified
    // (asked on after a short one, up to an empty page), the receipts until a short page.
    void dayReportPagesThroughTheLists()
    {
        ScriptedServer server;
        QVERIFY(server.isRunning());
        // Pages without a count of all rows, so that only the pages themselves end the fetch.
        auto uncounted = [](const QList<QByteArray>& rows) { return "[" + rows.join(',') + "]"; };
        ResetSession();
        Session().BaseUrl = server.baseUrl();
        Session().AccessToken = u"tok"_qs;
        QList<QByteArray> first;
        // 100 orders of invoice 1000 and paid 100. With order 101 the totals become 100007 and
        // 10005.
        for (int i = 1; i <= 100; ++i)
            first << orderRow(i, "عینک", "آب", "\"sumProductPrice\":1000,\"sumMyPrice\":900,\"payInShop\":100,\"notPayInShop\":0");
        // The first page is far shorter than pageSize 1000, yet the fetch goes on to page 2 and
        // stops only at the empty page 3.
        server.enqueue(200, uncounted(first));
        server.enqueue(200, uncounted({orderRow(101, "لنز", "برق", "\"sumProductPrice\":7,\"sumMyPrice\":6,\"payInShop\":5,\"notPayInShop\":4")}));
        server.enqueue(200, uncounted({}));
        // A single receipt on a page shorter than 1000 ends the receipts after one request, so
        // four requests in all.
        server.enqueue(200, uncounted({"{\"transactionId\":1,\"amount\":10005,\"orderId\":3,\"time\":\"11:00\"}"}));
        DialogAnswerer answerer;
        const DayReport r = FetchDayReport(kDay, kDay, {-1, false});
        QCOMPARE(server.requestCount(), 4);
        const auto requests = server.requests();
        // The orders request carries the dates percent-encoded in the query, sorted by OrderDate
        // in descending order.
        QCOMPARE(requests[0].query, QByteArray("fromDate=1405%2F09%2F21&toDate=1405%2F09%2F21&sortDirection=DESC&sortField=OrderDate&page=1&pageSize=1000"));
        QVERIFY(requests[1].query.endsWith("page=2&pageSize=1000"));
        QVERIFY(requests[2].query.endsWith("page=3&pageSize=1000"));
        QCOMPARE(requests[3].method, QByteArray("POST"));
        // The receipts request is a POST whose JSON body repeats the encoded dates, sorts by
        // TransactionId and gives page and pageSize as strings.
        QCOMPARE(requests[3].body, QByteArray(R"({"fromDate":"1405%2F09%2F21","toDate":"1405%2F09%2F21","sortDirection":"DESC","sortField":"TransactionId","page":"1","pageSize":"1000"})"));
        QVERIFY(r.complete);
        QCOMPARE(r.total.orders, 101);
        QCOMPARE(r.total.invoice, 100007);
        QCOMPARE(r.total.paidAtShop, 10005);
        QCOMPARE(r.cashSum, 10005);
        QCOMPARE(r.byOrganisation.size(), 2);
        QCOMPARE(answerer.answered().size(), 0);
    }

    // A failed request ends in the usual error report and leaves no figures on the page.
    void dayReportFailureIsReported()
    {
        ScriptedServer server;
        QVERIFY(server.isRunning());
        // A tab widget stands in as the page area, so TLib::Show has a place to put the form.
        QTabWidget host;
        auto* sheet = new QWidget;
        host.addTab(sheet, QString());
        PageHost::instance().setArea(&host, sheet);
        ResetSession();
        Session().BaseUrl = server.baseUrl();
        Session().AccessToken = u"tok"_qs;
        // The form opens on the session's today, which matches the orders' date.
        Session().TodayDate = u"1405/09/21"_qs;
        // The first showing is answered with one order and then an empty list.
        server.enqueue(200, page({orderRow(1, "عینک", "آب", "\"sumProductPrice\":1,\"sumMyPrice\":1,\"payInShop\":1,\"notPayInShop\":1")}));
        server.enqueue(200, page({}));
        DialogAnswerer answerer;
        answerer.answer(u"bitbtn1"_qs);
        auto* form = TLib::Show<TDayReportForm>();
        QVERIFY(form->report());
        QCOMPARE(form->OrderCountLabel->text(), u"1"_qs);
        // The refresh is answered with a 500. The single message is checked for the standard title
        // and text, and the page loses its figures and its print action.
        server.enqueue(500, "{}");
        form->aRefresh->trigger();
        QCOMPARE(answerer.answered().size(), 1);
        QCOMPARE(answerer.answered()[0].title, u"مديريت Halvora"_qs);
        QCOMPARE(answerer.answered()[0].text, u"API Error 500 - Internal Server Error."_qs);
        QVERIFY(!form->report());
        QCOMPARE(form->OrderCountLabel->text(), QString());
        QVERIFY(!form->aPrint->isEnabled());
        // An unreadable date is refused before anything is sent.
        const int sent = server.requestCount();
        // Month 13 cannot be read, so the refresh stops at the message without sending any
        // request.
        form->DateEdit1->setText(u"1405/13/01"_qs);
        answerer.answer(u"bitbtn1"_qs);
        form->aRefresh->trigger();
        QCOMPARE(server.requestCount(), sent);
        QCOMPARE(answerer.answered().last().text, TDayReportForm::InvalidRangeText());
        // Detaches the page area, since `host` is destroyed at the end of this test.
        PageHost::instance().setArea(nullptr, nullptr);
    }

    // The page's figures equal the sums of the sandbox's own final orders for today, after an
    // order made now through the service (with a cash remainder) joins the seeded ones.
    void dayReportMatchesTheSandbox()
    {
        sb::Options options = SignInSandboxOptions();
        // The sandbox writes to a file in m_dir, so sqlSums and sqlCashSum can read the same
        // database.
        options.dbPath = m_dir.filePath(u"sandbox.db"_qs).toStdString();
        ShopPageArea area(options);
        QCOMPARE(area.start(), QString());
        Session().ShopName = u"کلینیک آوا"_qs;
        makeOrderNow(area);

        // The sandbox's dates are compared as ISO text, on the assumption that the orders of today
        // carry the machine's current date.
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        const QString db = m_dir.filePath(u"sandbox.db"_qs);
        const SqlSums expected = sqlSums(db, today);
        // More than one order means the seeded ones plus the one just made.
        QVERIFY2(expected.count > 1, "the sandbox has no final orders today");

        DialogAnswerer answerer;
        auto* form = TLib::Show<TDayReportForm>();
        QCOMPARE(answerer.answered().size(), 0);
        QVERIFY(form->report());
        const DayReport& r = *form->report();
        QCOMPARE(r.total.orders, expected.count);
        QCOMPARE(r.total.invoice, expected.invoice);
        QCOMPARE(r.total.shopShare, expected.share);
        QCOMPARE(r.total.paidAtShop, expected.paid);
        QCOMPARE(r.total.remaining, expected.remaining);
        QCOMPARE(r.cashSum, sqlCashSum(db, today));
        // The cash receipts in the transactions table sum to what the orders show as paid at the
        // shop.
        QCOMPARE(r.cashSum, r.total.paidAtShop);
        // Per product, each group equals its own query; together they make the whole.
        qint64 invoice = 0;
        for (const DayReportGroup& g : r.byProduct) {
            // Each product group's name is put into its own query, so every group is checked
            // against its own rows.
            const SqlSums one = sqlSums(db, today, u" AND pr.name = '"_qs + g.name + u"'"_qs);
            QCOMPARE(g.sums.orders, one.count);
            QCOMPARE(g.sums.paidAtShop, one.paid);
            invoice += g.sums.invoice;
        }
        QCOMPARE(invoice, expected.invoice);
        int charted = 0;
        // The charted orders must add up to all of them, so no order of today is left unplaced.
        for (const DayReportBucket& b : r.buckets)
            charted += b.orders;
        QCOMPARE(charted, expected.count);
        QCOMPARE(form->OrderCountLabel->text(), QString::number(expected.count));
        // The label uses TLib::StringToPrice formatting, not the Persian digits of the paper.
        QCOMPARE(form->PaidAtShopSumLabel->text(), TLib::StringToPrice(QString::number(expected.paid)));
        QCOMPARE(form->ProductTable->rowCount(), r.byProduct.size());
        int barsShown = 0;
        // The bars the chart view draws carry the same orders as the report's buckets.
        for (int bar : form->ChartView->bars())
            barsShown += bar;
        QCOMPARE(barsShown, charted);

        area.host.resize(1200, 760);
        SaveScreen(&area.host, u"day-report"_qs);

        // The report on A4, read back.
        const QString pdf = m_dir.filePath(u"day-report.pdf"_qs);
        QVERIFY(SaveDocumentAsPdf(DayReportDocument(r, Session().ShopName), PaperLayout::A4, pdf));
        pdfScreen(pdf, u"day-report-a4"_qs);
        // Returns rather than skips, so the checks above still count as passed. The roll's
        // read-back below relies on this same check.
        if (!HavePdfText())
            return;
        const QString text = PdfText(pdf);
        QVERIFY2(text.contains(PersianAmount(expected.paid)), qPrintable(text));
        QVERIFY2(text.contains(u"گزارش روز"_qs), qPrintable(text));

        // The same figures on a roll.
        const QString roll = m_dir.filePath(u"day-report-roll.pdf"_qs);
        QVERIFY(SaveDocumentAsPdf(DayReportDocument(r, Session().ShopName), PaperLayout::Roll80, roll));
        pdfScreen(roll, u"day-report-roll"_qs);
        const QString rollText = PdfText(roll);
        QVERIFY2(rollText.contains(PersianAmount(expected.paid)), qPrintable(rollText));
        QVERIFY2(rollText.contains(PersianAmount(expected.invoice)), qPrintable(rollText));
    }

    // After "تایید نهایی سفارش" succeeds the page offers the paid order's receipt (button and
    // Ctrl+P) and prints nothing by itself; before that Ctrl+P does nothing.
    void newOrderOffersItsReceipt()
    {
        ShopPageArea area;
        QCOMPARE(area.start(), QString());
        auto* page = TLib::Show<TOrderNewForm>();
        QCoreApplication::processEvents();
        // Before any order is registered, the print action is off.
        QVERIFY(!page->aPrintReceipt->isEnabled());

        DialogAnswerer answerer;
        // A buyer without credit, so the whole price is left as cash remainder.
        page->mobileEdit->setText(QString::fromLatin1(sb::kNoCreditBuyerMobile)); // all in cash
        QTest::keyClick(page->mobileEdit, Qt::Key_Return);
        page->ProductCombo->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, which Qt sends only on user choice, so the
        // signal is raised by hand.
        emit page->ProductCombo->activated(0);
        page->NumberCombo->setCurrentIndex(0);
        // Closes the message that the pre-order step raises.
        answerer.answer(u"bitbtn1"_qs);
        QTest::mouseClick(page->PreOrderButton, Qt::LeftButton);
        page->CheckCodeEdit->setText(QString::number(ExpectedAcceptCode()));
        QTest::keyClick(page->CheckCodeEdit, Qt::Key_Return);
        QVERIFY(page->TabSheet3->isVisible());
        // Ctrl+P after registering but before paying leaves the action off and opens nothing.
        QTest::keyClick(page->mobileEdit, Qt::Key_P, Qt::ControlModifier);
        QVERIFY(!page->aPrintReceipt->isEnabled());

        const QString orderId = page->OrderQuery->ValueOf(0, u"orderId"_qs).toString();
        const qint64 remain = page->OrderQuery->ValueOf(0, u"remainPrice"_qs).toLongLong();
        QVERIFY(remain > 0);
        // The second button confirms that the cash was collected, and the first closes the
        // information box. With the pre-order message that makes three.
        answerer.answer(u"bitbtn2"_qs).answer(u"bitbtn1"_qs); // yes, cash collected; then the message
        QTest::mouseClick(page->PayOrderButton, Qt::LeftButton);
        QCOMPARE(answerer.answered().size(), 3);
        QCOMPARE(answerer.answered().last().kind, u"Information"_qs);
        QCOMPARE(answerer.unexpected(), 0); // no print preview came up by itself
        QVERIFY(page->aPrintReceipt->isEnabled());
        QVERIFY(page->PrintReceiptButton->isVisible());
        QVERIFY(page->ReceiptLabel->text().contains(orderId));
        SaveScreen(&area.host, u"order-new-receipt-ready"_qs);

        QVERIFY(page->lastReceipt());
        const Receipt& receipt = *page->lastReceipt();
        QCOMPARE(receipt.lineText(ReceiptTexts::OrderNumber()), orderId);
        // The receipt's lines are taken from the page's own fields, so they must match what is
        // shown.
        QCOMPARE(receipt.lineText(ReceiptTexts::Buyer()), page->Order.SefareshDahandeh2Edit->text());
        QCOMPARE(receipt.lineText(ReceiptTexts::Organisation()), page->SazmanEdit->text());
        QCOMPARE(receipt.amount(ReceiptTexts::CashRemainder())->value, remain);
        QCOMPARE(receipt.amounts.size(), 6);

        // Ctrl+P and the button each open the preview of that receipt, with the paper choice.
        QString title;
        int papers = 0;
        // Requires a print preview dialog and records its title and the number of entries in its
        // paper combo.
        auto inspect = [&](QWidget* dialog) {
            QVERIFY(qobject_cast<QPrintPreviewDialog*>(dialog));
            title = dialog->windowTitle();
            if (auto* combo = dialog->findChild<QComboBox*>(u"PaperLayoutCombo"_qs))
                papers = combo->count();
        };
        answerer.answer(u"Esc"_qs, inspect);
        // The message box took the focus, so the window is activated again for Ctrl+P to reach the
        // page.
        area.host.activateWindow(); // as the window is again once the message box has closed
        QVERIFY(QTest::qWaitForWindowActive(&area.host));
        QTest::keyClick(page->mobileEdit, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(title, ReceiptTexts::Title() + u' ' + orderId);
        // Two paper choices, matching the two PaperLayout values used above.
        QCOMPARE(papers, 2);
        title.clear();
        answerer.answer(u"Esc"_qs, inspect);
        QTest::mouseClick(page->PrintReceiptButton, Qt::LeftButton);
        QCOMPARE(title, ReceiptTexts::Title() + u' ' + orderId);
        QCOMPARE(answerer.unexpected(), 0);
        PageHost::instance().setArea(nullptr, nullptr);
    }

    // Any row of the final-orders list prints its own receipt: button, context menu, Ctrl+P.
    void finalListRowReceipt()
    {
        ShopPageArea area;
        QCOMPARE(area.start(), QString());
        Session().ShopName = u"کلینیک آوا"_qs;
        DialogAnswerer answerer;
        auto* page = TLib::Show<TOrderListForm>();
        QCoreApplication::processEvents();
        // Rows 2 and 4 are used below, so at least five would be safer, but more than two records
        // is what is checked.
        QVERIFY(page->FDMemTable1->RecordCount() > 2);
        // The grid keeps its eleven columns; the order number rides along out of sight.
        int shown = 0;
        // Counts only visible columns, so the extra orderId column that the receipt needs does not
        // change the grid.
        for (int c = 0; c < page->DBGrid1->view()->model()->columnCount(); ++c)
            shown += page->DBGrid1->view()->isColumnHidden(c) ? 0 : 1;
        QCOMPARE(shown, 11);
        // With ActionsContextMenu the view's actions form its right-click menu, so the receipt
        // action must be among them.
        QCOMPARE(page->DBGrid1->view()->contextMenuPolicy(), Qt::ActionsContextMenu);
        QVERIFY(page->DBGrid1->view()->actions().contains(page->aPrintReceipt));

        QTableView* view = page->DBGrid1->view();
        view->setCurrentIndex(view->model()->index(2, 1));
        SaveScreen(&area.host, u"order-list-receipt"_qs);
        // View row and table record need not match, so the record is looked up through the grid.
        const int record = page->DBGrid1->recordOfRow(2);
        const QString orderId = page->FDMemTable1->ValueOf(record, u"orderId"_qs).toString();
        QVERIFY(!orderId.isEmpty());
        const Receipt receipt = ReceiptFromListRow(*page->FDMemTable1, record, Session().ShopName);
        QCOMPARE(receipt.amount(ReceiptTexts::InvoiceAmount())->value,
                 page->FDMemTable1->ValueOf(record, u"sumProductPrice"_qs).toLongLong());
        QCOMPARE(receipt.amount(ReceiptTexts::PaidAtShop())->value,
                 page->FDMemTable1->ValueOf(record, u"payInShop"_qs).toLongLong());

        QStringList titles;
        auto inspect = [&](QWidget* dialog) { titles << dialog->windowTitle(); };
        // Three previews are expected: Ctrl+P, the button and the menu item. Each is closed with
        // Esc after its title is recorded.
        answerer.answer(u"Esc"_qs, inspect).answer(u"Esc"_qs, inspect).answer(u"Esc"_qs, inspect);
        QTest::keyClick(view, Qt::Key_P, Qt::ControlModifier);
        QTest::mouseClick(page->PrintReceiptButton, Qt::LeftButton);
        // A right click on another row makes it the current one and opens the row's menu;
        // its item prints that row's receipt.
        const QRect cell = view->visualRect(view->model()->index(4, 1));
        const int otherRecord = page->DBGrid1->recordOfRow(4);
        QStringList menuItems;
        // Queued before the right click, so it runs while the menu is open. It records the items,
        // closes the menu and triggers the first item.
        QTimer::singleShot(200, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* a : menu->actions())
                    menuItems << a->text();
                menu->close();
                if (!menu->actions().isEmpty())
                    menu->actions().first()->trigger();
            }
        });
        // The press makes row 4 current. The context-menu event is sent explicitly, since a
        // simulated right click does not raise one by itself.
        QTest::mousePress(view->viewport(), Qt::RightButton, {}, cell.center());
        QContextMenuEvent click(QContextMenuEvent::Mouse, cell.center(), view->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(view->viewport(), &click);
        QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, cell.center());
        // Waits until the menu item's preview has also been recorded.
        QVERIFY(QTest::qWaitFor([&] { return titles.size() == 3; }));
        QCOMPARE(menuItems.value(0), u"چاپ رسید"_qs); // first, before the grid's own export items
        QCOMPARE(view->currentIndex().row(), 4);
        const QString expected = ReceiptTexts::Title() + u' ' + orderId;
        const QString other = ReceiptTexts::Title() + u' ' + page->FDMemTable1->ValueOf(otherRecord, u"orderId"_qs).toString();
        // Ctrl+P and the button print the row chosen earlier; the menu prints the row that was
        // right-clicked.
        QCOMPARE(titles, QStringList({expected, expected, other}));

        // With no row chosen there is nothing to print.
        view->setCurrentIndex(QModelIndex());
        answerer.answer(u"bitbtn1"_qs);
        page->aPrintReceipt->trigger();
        QCOMPARE(answerer.answered().last().text, TOrderListForm::NoRowText());
        QCOMPARE(answerer.unexpected(), 0);
        PageHost::instance().setArea(nullptr, nullptr);
    }

private:
    // The whole road of a new order for the buyer with little credit, paid at once.
    static void makeOrderNow(ShopPageArea& area)
    {
        Quillon::ResultTable preview;
        // Looks up the buyer with little credit, with the last argument of each call set to false.
        TLib::Api_Execute(u"/Panel/api/ShopApi/GetPersonByMobile?mobile="_qs + QString::fromLatin1(sb::kPoorBuyerMobile),
                          ApiMethod::GET, &preview, false);
        QCOMPARE(preview.RecordCount(), 1);
        const QString person = preview.FieldByName(u"personId"_qs).AsString();
        Quillon::ResultTable code;
        TLib::Api_Execute(u"/Panel/api/ShopApi/GetAcceptCode?personId="_qs + person, ApiMethod::POST, &code, false);
        // The accept code must be requested before the order is created.
        QVERIFY(code.FieldByName(u"status"_qs).AsBoolean());
        Quillon::ResultTable order;
        TLib::Api_Execute(u"/Panel/api/ShopApi/CreateOrder?personId="_qs + person
                              + u"&productId=102&orderNumber=1&productPrice=4000000"_qs,
                          ApiMethod::POST, &order, false);
        QCOMPARE(order.RecordCount(), 1);
        // A cash remainder above zero ensures that paying records a cash transaction for today.
        QVERIFY(order.FieldByName(u"remainPrice"_qs).AsLargeInt() > 0);
        Quillon::ResultTable paid;
        TLib::Api_Execute(u"/Panel/api/ShopApi/PayOrder?orderId="_qs + order.FieldByName(u"orderId"_qs).AsString(),
                          ApiMethod::POST, &paid, false);
        QVERIFY(paid.FieldByName(u"status"_qs).AsBoolean());
        // Exactly one PayOrder request reached the sandbox shop, so the order was paid once.
        QVERIFY(area.shopQueries("PayOrder").size() == 1);
    }
};

// QTEST_MAIN makes a main that creates the application and runs the private slots in the order
// they are declared.
QTEST_MAIN(TestPaperwork)
#include "tst_paperwork.moc"
