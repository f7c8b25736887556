#pragma once
// The quick print at the counter: a document printed straight to the remembered receipt
// printer, without the preview, in as many copies as the shop keeps (1 to 3, 2 at first: the
// buyer's and the shop's). The first time, or when the remembered printer is gone, the printer
// choice asks for it. The printer, its paper and the copies are kept in the settings of this
// computer: they belong to the counter, not to whoever signs in.
#include "app/paper/PaperDocument.h"

#include <QString>

#include <functional>
#include <memory>

class QAction;
class QWidget;

namespace Quillon {

constexpr int kMinQuickCopies = 1;
constexpr int kMaxQuickCopies = 3;
constexpr int kDefaultQuickCopies = 2;

struct QuickPrintSettings {
    QString printer;                        // empty until chosen
    PaperLayout paper = PaperLayout::Roll80;
    int copies = kDefaultQuickCopies;
};

// The remembered settings; copies outside 1 to 3 read as the default.
QuickPrintSettings LoadQuickPrintSettings();
void SaveQuickPrintSettings(const QuickPrintSettings& settings);

// The copy-th copy (from 0) of the document, with its copy's mark.
using CopyMaker = std::function<std::unique_ptr<PaperDocument>(int copy)>;

// Prints the copies on the remembered printer, asking for the printer first when none is
// remembered or it is no longer there (the choice is then remembered). True when every copy
// went to the printer; false when the user cancels the choice or a copy fails, after a
// Persian message for a failure (later copies are then not printed).
bool QuickPrint(const CopyMaker& copyOf, QWidget* parent);

// Asks for the printer, its paper and the copies now, and remembers them; false when cancelled
// or when this computer has no printer (after a message).
bool ChooseQuickPrinter(QWidget* parent, const QString& reason = {});

// A page's quick print command: Ctrl+Shift+P anywhere in the page's window runs it (Ctrl+P
// stays with the preview). Named name, owned by page.
QAction* MakeQuickPrintAction(QWidget* page, const QString& caption, const char* name);

// Texts shared with the tests.
QString NoPrinterText();
QString PrinterGoneText(const QString& printer);
QString ChoosePrinterText();

} // namespace Quillon
