#include "app/paper/PaperDocument.h"

#include "app/Fonts.h"
#include "app/Logging.h"
#include "app/MessageDialog.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPaintDevice>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStandardPaths>
#include <QToolBar>

namespace Quillon {

QString PrintFailedText()
{
    return QStringLiteral("چاپ انجام نشد. چاپگر در دسترس نیست یا آماده چاپ نیست؛ چاپگر را بررسی کنید و دوباره تلاش کنید");
}

QString PdfFailedText(const QString& path)
{
    return QStringLiteral("فایل PDF ذخیره نشد. پوشه و نام فایل را بررسی کنید:") + QChar(u'\r')
           + QDir::toNativeSeparators(path);
}

QString LayoutCaption(PaperLayout layout)
{
    return layout == PaperLayout::Roll80 ? QStringLiteral("رول ۸۰ میلی‌متری") : QStringLiteral("کاغذ A4");
}

double MmToDevice(const QPainter& painter, double mm)
{
    return mm * painter.device()->logicalDpiX() / 25.4;
}

QAction* MakePrintAction(QWidget* page, const QString& caption, const char* name)
{
    auto* action = new QAction(caption, page);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(QKeySequence::Print);
    action->setShortcutContext(Qt::WindowShortcut);
    page->addAction(action);
    return action;
}

QFont PaperFont(int points, bool bold)
{
    static const QString family = UiFont(QStringLiteral("Vazirmatn"), 9).family();
    QFont font(family);
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

QTextOption PaperLine(Qt::Alignment alignment)
{
    QTextOption option(alignment | Qt::AlignVCenter);
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::NoWrap);
    return option;
}

QString PaperRtl(const QString& text) { return QChar(0x200F) + text + QChar(0x200F); }

QString PaperLabel(const QString& label) { return PaperRtl(label + u':'); }

namespace {

// The document's page, edge to edge: the document draws its own margins.
void preparePrinter(QPrinter& printer, const PaperDocument& document, PaperLayout layout)
{
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(document.pageSize(layout), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                      QPageLayout::Millimeter));
    printer.setDocName(document.title());
}

// Paints on a printer that is ready; false when the printer will not start or ends in error.
bool paintOn(QPrinter& printer, const PaperDocument& document, PaperLayout layout)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    document.paint(painter, printer, layout);
    const bool ended = painter.end();
    return ended && printer.printerState() != QPrinter::Error;
}

} // namespace

bool PrintDocument(QPrinter& printer, const PaperDocument& document, PaperLayout layout)
{
    preparePrinter(printer, document, layout);
    if (paintOn(printer, document, layout))
        return true;
    qCWarning(lcPaper) << "printing failed on" << printer.printerName();
    TLib::Message(PrintFailedText(), IMsgType::Error, IMsgButton::Ok);
    return false;
}

bool SaveDocumentAsPdf(const PaperDocument& document, PaperLayout layout, const QString& path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setCreator(QStringLiteral("Quillon"));
    preparePrinter(printer, document, layout);
    // A folder that is missing or closed to us makes the printer refuse to start.
    if (!path.isEmpty() && paintOn(printer, document, layout) && QFileInfo(path).size() > 0)
        return true;
    qCWarning(lcPaper) << "PDF file not written:" << path;
    TLib::Message(PdfFailedText(path), IMsgType::Error, IMsgButton::Ok);
    return false;
}

bool AskAndSaveAsPdf(const PaperDocument& document, PaperLayout layout, QWidget* parent)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString start = QDir(folder.isEmpty() ? QDir::homePath() : folder).filePath(document.fileName());
    QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("ذخیره به صورت PDF"), start,
                                                QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return false;
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    return SaveDocumentAsPdf(document, layout, path);
}

void ShowPrintPreview(const PaperDocument& document, QWidget* parent)
{
    const QList<PaperLayout> layouts = document.layouts();
    if (layouts.isEmpty())
        return;
    PaperLayout layout = layouts.first();

    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, document, layout);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintPreviewDialog"));
    dialog.setWindowTitle(document.title());
    dialog.setLayoutDirection(Qt::RightToLeft);
    dialog.resize(900, 700);

    // The preview paints through the same path as the printer; a printer that will not start
    // (the print button's choice) is reported here.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
        if (!paintOn(*target, document, layout))
            TLib::Message(PrintFailedText(), IMsgType::Error, IMsgButton::Ok);
    });

    auto* preview = dialog.findChild<QPrintPreviewWidget*>();
    if (auto* bar = dialog.findChild<QToolBar*>()) {
        bar->addSeparator();
        auto* choice = new QComboBox(bar);
        choice->setObjectName(QStringLiteral("PaperLayoutCombo"));
        for (PaperLayout l : layouts)
            choice->addItem(LayoutCaption(l), int(l));
        bar->addWidget(choice);
        QObject::connect(choice, &QComboBox::currentIndexChanged, &dialog, [&, choice, preview](int index) {
            if (index < 0)
                return;
            layout = PaperLayout(choice->itemData(index).toInt());
            preparePrinter(printer, document, layout);
            if (preview)
                preview->updatePreview();
        });
        auto* savePdf = bar->addAction(QStringLiteral("ذخیره PDF"));
        savePdf->setObjectName(QStringLiteral("SavePdfAction"));
        QObject::connect(savePdf, &QAction::triggered, &dialog,
                         [&] { AskAndSaveAsPdf(document, layout, &dialog); });
    }
    dialog.exec();
}

} // namespace Quillon
