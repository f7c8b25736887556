/*
 * Prints receipts without a preview, on a printer, paper and number of copies remembered under the
 * Printing keys of the user settings. QuickPrint loads those settings and, when no printer is
 * remembered or the remembered one is no longer listed, asks through ChooseQuickPrinter before
 * printing. ChooseQuickPrinter shows PrinterChoiceDialog and saves its choice only when it is
 * accepted, so a cancel leaves the stored settings as they were. Each copy is then printed as its
 * own job through PrintDocument, and a false return means that printing stopped there.
 */
#include "app/paper/QuickPrint.h"

#include "app/Logging.h"
#include "app/MessageDialog.h"
#include "app/paper/PrinterChoiceDialog.h"
#include "app/paper/PrinterPort.h"
#include "service/UserSettings.h"

#include <QAction>
#include <QPrinter>

namespace Quillon {

namespace {
const QString kPrinterKey = QStringLiteral("Printing/receiptPrinter");
const QString kPaperKey = QStringLiteral("Printing/receiptPaper");
const QString kCopiesKey = QStringLiteral("Printing/receiptCopies");
} // namespace

QString NoPrinterText()
{
    return QStringLiteral("هیچ چاپگری روی این رایانه نصب نیست. چاپگر را نصب کنید یا رسید را از پیش‌نمایش چاپ به صورت PDF ذخیره کنید");
}

QString PrinterGoneText(const QString& printer)
{
    return QStringLiteral("چاپگر «") + printer + QStringLiteral("» دیگر در دسترس نیست. چاپگر رسید را دوباره انتخاب کنید.");
}

QString ChoosePrinterText() { return QStringLiteral("چاپگری را که رسیدها بی پیش‌نمایش روی آن چاپ شوند انتخاب کنید."); }

QuickPrintSettings LoadQuickPrintSettings()
{
    const QSettings settings = OpenSettings();
    QuickPrintSettings s;
    s.printer = settings.value(kPrinterKey).toString();
    // Any stored value other than the text "A4", including a missing one, reads as the roll.
    s.paper = settings.value(kPaperKey).toString() == QLatin1String("A4") ? PaperLayout::A4 : PaperLayout::Roll80;
    bool ok = false;
    const int copies = settings.value(kCopiesKey).toInt(&ok);
    // A missing or non-numeric value (ok stays false), or one outside
    // kMinQuickCopies..kMaxQuickCopies, falls back to kDefaultQuickCopies.
    s.copies = ok && copies >= kMinQuickCopies && copies <= kMaxQuickCopies ? copies : kDefaultQuickCopies;
    return s;
}

void SaveQuickPrintSettings(const QuickPrintSettings& s)
{
    // The paper is stored as the text "A4" or "Roll80", the form LoadQuickPrintSettings reads
    // back.
    WriteSettings({{kPrinterKey, s.printer},
                   {kPaperKey, s.paper == PaperLayout::A4 ? QStringLiteral("A4") : QStringLiteral("Roll80")},
                   {kCopiesKey, s.copies}});
}

bool ChooseQuickPrinter(QWidget* parent, const QString& reason)
{
    const PrinterPort& printers = Printers();
    const QStringList names = printers.printerNames();
    // The dialog needs a non-empty list, so with no printers it is not shown at all.
    if (names.isEmpty()) {
        TLib::Message(NoPrinterText(), IMsgType::Error, IMsgButton::Ok);
        return false;
    }
    // The system's default printer is the dialog's fallback when the remembered printer is not
    // listed.
    PrinterChoiceDialog dialog(names, LoadQuickPrintSettings(), printers.defaultPrinter(), reason, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    SaveQuickPrintSettings(dialog.choice());
    return true;
}

bool QuickPrint(const CopyMaker& copyOf, QWidget* parent)
{
    QuickPrintSettings settings = LoadQuickPrintSettings();
    if (settings.printer.isEmpty() || !Printers().printerNames().contains(settings.printer)) {
        // An empty reason lets the dialog show its general request; a printer that has gone is
        // named instead.
        const QString reason = settings.printer.isEmpty() ? QString() : PrinterGoneText(settings.printer);
        if (!settings.printer.isEmpty())
            qCWarning(lcPaper) << "remembered receipt printer is gone:" << settings.printer;
        if (!ChooseQuickPrinter(parent, reason))
            return false;
        // Reloaded, so the loop prints with exactly what the dialog has just saved.
        settings = LoadQuickPrintSettings();
    }
    // Each copy is its own job: a roll printer cuts between them, and a failure stops the rest.
    for (int copy = 0; copy < settings.copies; ++copy) {
        // copyOf gets the copy's index, counted from 0; a null document stops printing without a
        // message here.
        const std::unique_ptr<PaperDocument> document = copyOf(copy);
        if (!document)
            return false;
        // A new printer is opened for each copy, so a printer that disappears between copies stops
        // the rest.
        const std::unique_ptr<QPrinter> printer = Printers().open(settings.printer);
        if (!printer) {
            qCWarning(lcPaper) << "receipt printer could not be opened:" << settings.printer;
            TLib::Message(PrintFailedText(), IMsgType::Error, IMsgButton::Ok);
            return false;
        }
        if (!PrintDocument(*printer, *document, settings.paper))
            return false;
    }
    return true;
}

QAction* MakeQuickPrintAction(QWidget* page, const QString& caption, const char* name)
{
    auto* action = new QAction(caption, page);
    action->setObjectName(QString::fromLatin1(name));
    // Ctrl+Shift+P, unlike the Ctrl+P of MakePrintAction, so one page can carry both actions.
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    action->setShortcutContext(Qt::WindowShortcut);
    page->addAction(action);
    return action;
}

} // namespace Quillon
