#include "app/paper/PaperDocument.h"

#include "app/Fonts.h"
#include "app/Logging.h"
#include "app/MessageDialog.h"
#include "app/SaveFileDialog.h"
#include "core/SafeSave.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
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

// A PDF written to its end: it starts as a PDF and ends in "%%EOF" after the trailer, whose
// "startxref" points at the cross-reference table. A writer that could not write every byte
// (a full disk) stops short of the trailer, or its table lands elsewhere than it says.
bool pdfIsWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 64 || file.read(5) != "%PDF-")
        return false;
    const qint64 tailSize = qMin<qint64>(file.size(), 4096);
    if (!file.seek(file.size() - tailSize))
        return false;
    const QByteArray tail = file.read(tailSize);
    if (!tail.trimmed().endsWith("%%EOF"))
        return false;
    const qsizetype start = tail.lastIndexOf("startxref");
    if (start < 0 || tail.lastIndexOf("trailer") > start || tail.lastIndexOf("trailer") < 0)
        return false;
    const QByteArray offsetText = tail.mid(start + 9, tail.lastIndexOf("%%EOF") - start - 9).trimmed();
    bool ok = false;
    const qint64 offset = offsetText.toLongLong(&ok);
    if (!ok || offset <= 0 || offset >= file.size() || !file.seek(offset))
        return false;
    return file.read(4) == "xref";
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
    // Written beside the target and put in place only when whole: a failure keeps a previous
    // file of that name as it was.
    SafeSave save(path);
    bool painted = false;
    if (save.isReady()) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(save.temporaryPath());
        printer.setCreator(QStringLiteral("Quillon"));
        preparePrinter(printer, document, layout);
        painted = paintOn(printer, document, layout);
    }   // the printer has closed its file here
    if (save.finish(painted, pdfIsWhole))
        return true;
    qCWarning(lcPaper) << "PDF file not written:" << path;
    // A folder that is missing or closed to us: no temporary file could be made.
    QString text = save.failureText();
    if (save.failure() == SafeSave::Failure::NoTemporary) {
        text = PdfFailedText(path);
        if (save.targetExisted())
            text += QChar(u'\r') + PreviousFileKeptText();
    }
    TLib::Message(text, IMsgType::Error, IMsgButton::Ok);
    return false;
}

bool AskAndSaveAsPdf(const PaperDocument& document, PaperLayout layout, QWidget* parent)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString start = QDir(folder.isEmpty() ? QDir::homePath() : folder).filePath(document.fileName());
    const QString path = ConfirmSavePath(
        [&](const QString& from) {
            return SaveDialogPath(parent, QStringLiteral("ذخیره به صورت PDF"), from, QStringLiteral("PDF (*.pdf)"));
        },
        start, QStringLiteral(".pdf"));
    if (path.isEmpty())
        return false;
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
