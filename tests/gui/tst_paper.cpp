// Paper that holds every name: a receipt and a day report with long shop, buyer, organisation
// and service names, on the 80 mm roll and on A4, saved as PDF and read back with pdftotext;
// the marks of a receipt printed again and of the copies printed at the counter; and the quick
// print at the counter, with PDF files standing in for the printers.
#include "DialogAnswerer.h"
#include "Screens.h"
#include "ShopPageArea.h"
#include "PdfText.h"
#include "TestSupport.h"

#include "app/Startup.h"
#include "app/paper/PaperDocument.h"
#include "app/paper/PrinterChoiceDialog.h"
#include "app/paper/PrinterPort.h"
#include "app/paper/QuickPrint.h"
#include "pages/orders/OrderNewForm.h"
#include "core/PersianNumbers.h"
#include "service/SessionState.h"
#include "service/UserSettings.h"
#include "pages/dayreport/DayReportDocument.h"
#include "pages/orders/Receipt.h"
#include "pages/orders/ReceiptDocument.h"
#include "service/JsonMapping.h"
#include "service/ResultTable.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <cstring>

using namespace QuillonTest;
using namespace Quillon;

namespace {

// Names longer than any line of the roll, and the A4 table's name column.
const QString kShop = u"فروشگاه بزرگ لوازم خانگی و صوتی و تصویری برادران محمدزاده شعبه مرکزی شهر تهران"_qs;
const QString kBuyer = u"محمدعلی عبدالرحمان زاده کرمانشاهی نژاد اصل"_qs;
const QString kOrganisation = u"سازمان آب و فاضلاب استان خراسان رضوی و شرکت های وابسته به آن"_qs;
const QString kService = u"معاینه کامل چشم با دستگاه های تمام خودکار و ساخت عینک طبی دو کانونی با عدسی"_qs;

void load(Quillon::ResultTable& table, const QString& json)
{
    const QByteArray utf8 = json.toUtf8();
    LoadJsonIntoTable(ParseJson(utf8.constData(), std::size_t(utf8.size())), QString(), table);
}

QString orderAnswer()
{
    return uR"({"orderId": 5123, "personFullName": "%1", "shopName": "%2", "productName": "%3",
        "orderShamsiDate": "1405/09/21", "orderTime": "14:05:33", "orderNumber": 3, "productPrice": 2500000,
        "sumPrice": 7500000, "offUse": 500000, "offPrice": 300000, "vamPrice": 150000, "walletPrice": 50000,
        "remainPrice": 6500000})"_qs.arg(kBuyer, kShop, kService);
}

// The text of a PDF with its lines joined by single spaces: a name wrapped onto two lines reads
// whole when its lines follow one another.
QString pdfText(const QString& path, const QRectF& crop = {}) { return PdfText(path, crop).simplified(); }

// The number of pages of a PDF, or expected itself when pdfinfo is not there.
int pdfPages(const QString& path, int expected)
{
    if (QStandardPaths::findExecutable(u"pdfinfo"_qs).isEmpty())
        return expected;
    QProcess p;
    p.start(u"pdfinfo"_qs, {path});
    p.waitForFinished(30000);
    const QRegularExpressionMatch m =
        QRegularExpression(u"Pages:\\s+(\\d+)"_qs).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Every page of a PDF as PNG under the screens folder, for a person to look at.
void pdfScreens(const QString& pdf, const QString& name)
{
    QProcess::execute(u"pdftoppm"_qs, {u"-png"_qs, u"-r"_qs, u"110"_qs, pdf, OutputDir(u"screens"_qs) + u'/' + name});
}

// A text as pdftotext reads it back from a PDF of Qt's writer when it stands whole on one
// line. The writer maps back to letters only the glyphs the font's character map names: a few
// contextual forms reached by the font's substitutions (initial peh, yeh and teh, the theh of
// "المثنی") come out as blanks. A name on the paper is whole when this form of it is found.
QString asExtracted(const QString& text, bool bold, const QString& folder)
{
    const QString path = folder + u"/reference.pdf"_qs;
    {
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QSizeF(2000, 40), QPageSize::Millimeter));
        writer.setResolution(1200);
        QPainter painter(&writer);
        painter.setFont(PaperFont(10, bold));
        painter.drawText(QRectF(0, 0, writer.width(), writer.height()), PaperRtl(text), PaperLine(Qt::AlignRight));
    }
    return pdfText(path);
}

// Each name is found whole in text: in its plain form when all its letters survive the PDF, or
// in the form a PDF of the same font gives it (see asExtracted).
void verifyHolds(const QString& text, const QStringList& names)
{
    if (!HavePdfText())
        return;
    QVERIFY2(!text.isEmpty(), "pdftotext read nothing");
    QTemporaryDir folder;
    for (const QString& name : names) {
        if (text.contains(name))
            continue;
        // Names are printed in the regular or the bold weight.
        const QString regular = asExtracted(name, false, folder.path());
        const QString bold = asExtracted(name, true, folder.path());
        QVERIFY2(regular.size() >= name.size() - 4, qPrintable(name + u" -> "_qs + regular));
        QVERIFY2(text.contains(regular) || text.contains(bold),
                 qPrintable(name + u"\n(read back as: "_qs + regular + u")\nmissing from:\n"_qs + text));
    }
}

DayReport longNamedReport()
{
    DayReport r;
    r.fromDate = r.toDate = u"1405/09/21"_qs;
    r.total = {12, 90'000'000, 72'000'000, 30'000'000, 18'000'000};
    r.byProduct = {{kService, {7, 60'000'000, 48'000'000, 20'000'000, 12'000'000}},
                   {u"عینک"_qs, {5, 30'000'000, 24'000'000, 10'000'000, 6'000'000}}};
    r.byOrganisation = {{kOrganisation, {12, 90'000'000, 72'000'000, 30'000'000, 18'000'000}}};
    r.cashReceipts = 4;
    r.cashSum = 30'000'000;
    r.buckets = {{u"14"_qs, 12}};
    return r;
}

// Printers that write PDF files into a folder, one file per print job ("<printer>-<job>.pdf"),
// in place of the system's printers. A broken printer opens but cannot write its file.
class PdfPrinters final : public PrinterPort {
public:
    explicit PdfPrinters(QString folder) : m_folder(std::move(folder)) { SetPrinterPort(this); }
    ~PdfPrinters() override { SetPrinterPort(nullptr); }

    QStringList names;
    QString broken;
    mutable QStringList jobs; // the files written, in order

    QStringList printerNames() const override { return names; }
    QString defaultPrinter() const override { return names.value(0); }
    std::unique_ptr<QPrinter> open(const QString& name) const override
    {
        if (!names.contains(name))
            return nullptr;
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        const QString file = m_folder + u'/' + name + u'-' + QString::number(jobs.size() + 1) + u".pdf"_qs;
        printer->setOutputFileName(name == broken ? m_folder + u"/no-such-folder/x.pdf"_qs : file);
        jobs << file;
        return printer;
    }

private:
    QString m_folder;
};

CopyMaker receiptCopies(const Receipt& receipt)
{
    return [receipt](int copy) { return std::make_unique<ReceiptDocument>(receipt, CopyMark(copy)); };
}

} // namespace

class TestPaper : public QObject {
    Q_OBJECT
    TempSettingsHome m_home;
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        ConfigureApplication();
        QVERIFY(m_dir.isValid());
#ifdef Q_OS_LINUX
        QVERIFY2(!QStandardPaths::findExecutable(u"pdftotext"_qs).isEmpty(), "pdftotext (poppler-utils) is needed");
#endif
    }

    // The receipt's long names wrap: every name reads whole, nothing is shortened with "…",
    // and the roll grows to hold the further lines. The order's time, count and unit price
    // are printed.
    void receiptHoldsLongNames_data()
    {
        QTest::addColumn<int>("layout");
        QTest::newRow("roll") << int(PaperLayout::Roll80);
        QTest::newRow("A4") << int(PaperLayout::A4);
    }
    void receiptHoldsLongNames()
    {
        QFETCH(int, layout);
        const auto paper = PaperLayout(layout);
        Quillon::ResultTable order;
        load(order, orderAnswer());
        const Receipt receipt = ReceiptFromOrder(order, kOrganisation, QString(), u"09:00"_qs);
        QCOMPARE(receipt.lineText(ReceiptTexts::Time()), u"14:05"_qs); // the order's own time wins
        const ReceiptDocument document(receipt);
        const QString name = paper == PaperLayout::Roll80 ? u"receipt-long-names-roll"_qs : u"receipt-long-names-a4"_qs;
        const QString path = m_dir.filePath(name + u".pdf"_qs);
        QVERIFY(SaveDocumentAsPdf(document, paper, path));
        pdfScreens(path, name);
        if (paper == PaperLayout::Roll80) {
            // Longer than the same receipt with short names, which is one line per name.
            Quillon::ResultTable shortOrder;
            QString shortAnswer = orderAnswer();
            shortAnswer.replace(kShop, u"آوا"_qs).replace(kBuyer, u"مریم"_qs).replace(kService, u"عینک"_qs);
            load(shortOrder, shortAnswer);
            const ReceiptDocument shortDocument(ReceiptFromOrder(shortOrder, u"آب"_qs, QString()));
            const QSizeF size = document.pageSize(paper).size(QPageSize::Millimeter);
            const QSizeF shortSize = shortDocument.pageSize(paper).size(QPageSize::Millimeter);
            QCOMPARE(qRound(size.width()), 80);
            QVERIFY2(size.height() > shortSize.height() + 15, qPrintable(QString::number(size.height())));
        }
        QCOMPARE(pdfPages(path, 1), 1);
        const QString text = pdfText(path);
        verifyHolds(text, {kShop, kBuyer, kOrganisation, kService, u"۱۴:۰۵"_qs, u"۲٬۵۰۰٬۰۰۰"_qs,
                           u"۶٬۵۰۰٬۰۰۰"_qs, ReceiptTexts::UnitPrice()});
        QVERIFY2(!text.contains(u'…'), qPrintable(text));
        QVERIFY2(!text.contains(ReceiptTexts::Duplicate()), qPrintable(text));
        QVERIFY(!text.isEmpty() || !HavePdfText());
    }

    // The day report on A4: the title under a long shop name is whole, and the rows of the
    // tables grow to hold long service and organisation names. On the roll the same names
    // wrap.
    void dayReportHoldsLongNames()
    {
        const DayReportDocument document(longNamedReport(), kShop);
        const QString a4 = m_dir.filePath(u"day-report-long-names-a4.pdf"_qs);
        QVERIFY(SaveDocumentAsPdf(document, PaperLayout::A4, a4));
        pdfScreens(a4, u"day-report-long-names-a4"_qs);
        verifyHolds(pdfText(a4), {DayReportTexts::Title() + u" — "_qs + kShop});
        // The name column alone (the right 28 % of the 180 mm table), so the other cells of a
        // row do not come between a name's lines.
        const double pt = 72 / 25.4;
        const QRectF nameColumn((15 + 180 * 0.72) * pt, 0, 180 * 0.28 * pt, 297 * pt);
        verifyHolds(pdfText(a4, nameColumn), {kService, kOrganisation, u"عینک"_qs});

        const QString roll = m_dir.filePath(u"day-report-long-names-roll.pdf"_qs);
        QVERIFY(SaveDocumentAsPdf(document, PaperLayout::Roll80, roll));
        pdfScreens(roll, u"day-report-long-names-roll"_qs);
        verifyHolds(pdfText(roll), {kShop, kService, kOrganisation});
    }

    // A receipt printed again from the final-orders list says so; a copy printed at the
    // counter carries its copy's mark.
    void receiptMarks()
    {
        Quillon::ResultTable list;
        load(list, uR"([{"orderId": 77, "personFullName": "مریم احمدی", "sazmanName": "سازمان آب",
                        "productName": "عینک", "orderShamsiDate": "1405/09/20", "orderTime": "09:41:07",
                        "orderNumber": 2, "sumProductPrice": 12000000, "sumMyPrice": 9600000,
                        "payInShop": 2400000, "notPayInShop": 0}])"_qs);
        const Receipt again = ReceiptFromListRow(list, 0, u"کلینیک آوا"_qs);
        QVERIFY(again.duplicate);
        QCOMPARE(again.lineText(ReceiptTexts::Time()), u"09:41"_qs);
        QCOMPARE(again.lineText(ReceiptTexts::Count()), u"2"_qs);
        QCOMPARE(again.lineText(ReceiptTexts::UnitPrice()), QString()); // the list gives none

        const QString path = m_dir.filePath(u"again.pdf"_qs);
        QVERIFY(SaveDocumentAsPdf(ReceiptDocument(again), PaperLayout::Roll80, path));
        pdfScreens(path, u"receipt-duplicate-roll"_qs);
        verifyHolds(pdfText(path), {ReceiptTexts::Duplicate(), u"۰۹:۴۱"_qs});

        Quillon::ResultTable order;
        load(order, orderAnswer());
        Receipt fresh = ReceiptFromOrder(order, QString(), QString());
        QVERIFY(!fresh.duplicate);
        const QString copy = m_dir.filePath(u"copy.pdf"_qs);
        QVERIFY(SaveDocumentAsPdf(ReceiptDocument(fresh, CopyMark(1)), PaperLayout::Roll80, copy));
        const QString text = pdfText(copy);
        verifyHolds(text, {ReceiptTexts::ShopCopy()});
        QVERIFY(!text.contains(ReceiptTexts::Duplicate()) && !text.contains(ReceiptTexts::BuyerCopy()));
        QCOMPARE(CopyMark(0), ReceiptTexts::BuyerCopy());
    }

    // The quick print asks for its printer the first time and remembers it with the paper and
    // the copies; each copy is a print job with its own mark. A printer that is gone asks
    // again, naming it; a cancelled choice prints nothing; no printer at all and a printer that
    // fails end in their messages.
    void quickPrintRemembersItsPrinter()
    {
        TempSettingsHome home;
        QTemporaryDir folder;
        PdfPrinters printers(folder.path());
        printers.names = {u"Office"_qs, u"Counter"_qs};
        Quillon::ResultTable order;
        load(order, orderAnswer());
        const CopyMaker copies = receiptCopies(ReceiptFromOrder(order, kOrganisation, QString()));

        // First time: the choice comes up on the system's first printer, with two copies.
        DialogAnswerer answerer;
        QString offered;
        int copiesOffered = 0;
        answerer.answer(u"OkButton"_qs, [&](QWidget* dialog) {
            auto* choice = dynamic_cast<PrinterChoiceDialog*>(dialog);
            QVERIFY(choice);
            offered = choice->PrinterCombo->currentText();
            copiesOffered = choice->CopiesSpin->value();
            QCOMPARE(choice->CopiesSpin->maximum(), 3);
            QCOMPARE(choice->ReasonLabel->text(), ChoosePrinterText());
            choice->PrinterCombo->setCurrentText(u"Counter"_qs);
            SaveScreen(dialog, u"quick-print-choice"_qs);
        });
        QVERIFY(QuickPrint(copies, nullptr));
        QCOMPARE(offered, u"Office"_qs);
        QCOMPARE(copiesOffered, 2);
        QCOMPARE(answerer.answered().size(), 1);
        QCOMPARE(printers.jobs.size(), 2);
        QVERIFY(printers.jobs[0].contains(u"Counter-"_qs));
        QCOMPARE(LoadQuickPrintSettings().printer, u"Counter"_qs);
        const QString buyers = pdfText(printers.jobs[0]);
        const QString shops = pdfText(printers.jobs[1]);
        verifyHolds(buyers, {ReceiptTexts::BuyerCopy(), kBuyer});
        verifyHolds(shops, {ReceiptTexts::ShopCopy(), kBuyer});
        QVERIFY(!buyers.contains(ReceiptTexts::ShopCopy()) && !shops.contains(ReceiptTexts::BuyerCopy()));
        pdfScreens(printers.jobs[1], u"receipt-quick-print-shop-copy"_qs);
        // On the roll: 80 mm wide.
        QCOMPARE(qRound(ReceiptDocument(ReceiptFromOrder(order, QString(), QString())).pageSize(PaperLayout::Roll80)
                            .size(QPageSize::Millimeter).width()), 80);

        // Remembered: no question.
        QVERIFY(QuickPrint(copies, nullptr));
        QCOMPARE(answerer.answered().size(), 1);
        QCOMPARE(printers.jobs.size(), 4);

        // The printer is gone: the choice names it; one copy on A4 from now on.
        printers.names = {u"Office"_qs};
        QString reason;
        answerer.answer(u"OkButton"_qs, [&](QWidget* dialog) {
            auto* choice = static_cast<PrinterChoiceDialog*>(dialog);
            reason = choice->ReasonLabel->text();
            choice->CopiesSpin->setValue(1);
            choice->PaperCombo->setCurrentIndex(choice->PaperCombo->findData(int(PaperLayout::A4)));
        });
        QVERIFY(QuickPrint(copies, nullptr));
        QCOMPARE(reason, PrinterGoneText(u"Counter"_qs));
        QCOMPARE(printers.jobs.size(), 5);
        QVERIFY(printers.jobs[4].contains(u"Office-"_qs));
        const QuickPrintSettings kept = LoadQuickPrintSettings();
        QCOMPARE(kept.copies, 1);
        QCOMPARE(kept.paper, PaperLayout::A4);
        QCOMPARE(pdfPages(printers.jobs[4], 1), 1);

        // Gone again, and the choice is cancelled: nothing printed, the old choice kept.
        printers.names = {u"Other"_qs};
        answerer.answer(u"CancelButton"_qs);
        QVERIFY(!QuickPrint(copies, nullptr));
        QCOMPARE(printers.jobs.size(), 5);
        QCOMPARE(LoadQuickPrintSettings().printer, u"Office"_qs);

        // No printer at all.
        printers.names.clear();
        answerer.answer(u"bitbtn1"_qs);
        QVERIFY(!QuickPrint(copies, nullptr));
        QCOMPARE(answerer.answered().last().message, NoPrinterText());
        QCOMPARE(answerer.answered().last().kind, u"Error"_qs);

        // A printer that fails: its message, and the second copy is not attempted.
        printers.names = {u"Office"_qs};
        printers.broken = u"Office"_qs;
        SaveQuickPrintSettings({u"Office"_qs, PaperLayout::Roll80, 2});
        answerer.answer(u"bitbtn1"_qs);
        QVERIFY(!QuickPrint(copies, nullptr));
        QCOMPARE(answerer.answered().last().message, PrintFailedText());
        QCOMPARE(printers.jobs.size(), 6);
        QCOMPARE(answerer.unexpected(), 0);

        // Copies out of range in the settings read as the default.
        WriteSettings({{u"Printing/receiptCopies"_qs, 7}});
        QCOMPARE(LoadQuickPrintSettings().copies, 2);
    }

    // On the new-order page, after the payment: Ctrl+Shift+P and the quick print button print
    // the receipt without a preview; Ctrl+P still shows the preview.
    void newOrderQuickPrint()
    {
        ShopPageArea area;
        QCOMPARE(area.start(), QString());
        QTemporaryDir folder;
        PdfPrinters printers(folder.path());
        printers.names = {u"Counter"_qs};
        SaveQuickPrintSettings({u"Counter"_qs, PaperLayout::Roll80, 2});
        auto* page = TLib::Show<TOrderNewForm>();
        QCoreApplication::processEvents();
        QVERIFY(!page->aQuickPrintReceipt->isEnabled());

        DialogAnswerer answerer;
        page->mobileEdit->setText(QString::fromLatin1(halvora::sandbox::kNoCreditBuyerMobile));
        QTest::keyClick(page->mobileEdit, Qt::Key_Return);
        page->ProductCombo->setCurrentIndex(0);
        emit page->ProductCombo->activated(0);
        page->NumberCombo->setCurrentIndex(0);
        answerer.answer(u"bitbtn1"_qs);
        QTest::mouseClick(page->PreOrderButton, Qt::LeftButton);
        page->CheckCodeEdit->setText(QString::number(ExpectedAcceptCode()));
        QTest::keyClick(page->CheckCodeEdit, Qt::Key_Return);
        QVERIFY(page->TabSheet3->isVisible());
        QTest::keyClick(page->mobileEdit, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(printers.jobs.size(), 0); // nothing paid yet, nothing to print

        answerer.answer(u"bitbtn2"_qs).answer(u"bitbtn1"_qs);
        QTest::mouseClick(page->PayOrderButton, Qt::LeftButton);
        QVERIFY(page->QuickPrintReceiptButton->isVisible());
        SaveScreen(&area.host, u"order-new-quick-print"_qs);
        const QString orderId = page->lastReceipt()->lineText(ReceiptTexts::OrderNumber());
        QVERIFY(!page->lastReceipt()->lineText(ReceiptTexts::Time()).isEmpty());
        QVERIFY(!page->lastReceipt()->lineText(ReceiptTexts::UnitPrice()).isEmpty());

        area.host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&area.host));
        QTest::keyClick(page->mobileEdit, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(printers.jobs.size(), 2);
        QTest::mouseClick(page->QuickPrintReceiptButton, Qt::LeftButton);
        QCOMPARE(printers.jobs.size(), 4);
        verifyHolds(pdfText(printers.jobs[0]), {ReceiptTexts::BuyerCopy(), PersianDigits(orderId)});
        verifyHolds(pdfText(printers.jobs[1]), {ReceiptTexts::ShopCopy()});

        bool preview = false;
        answerer.answer(u"Esc"_qs, [&](QWidget* dialog) { preview = qobject_cast<QPrintPreviewDialog*>(dialog); });
        QTest::keyClick(page->mobileEdit, Qt::Key_P, Qt::ControlModifier);
        QVERIFY(preview);
        QCOMPARE(printers.jobs.size(), 4);
        QCOMPARE(answerer.unexpected(), 0);
        PageHost::instance().setArea(nullptr, nullptr);
    }
};

QTEST_MAIN(TestPaper)
#include "tst_paper.moc"
