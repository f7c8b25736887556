#pragma once
// Something the shop can put on paper (a receipt, the day's report): it knows its page size for
// each paper layout and paints itself on a printer. The functions below print it, save it as
// PDF and show the print preview; every failure ends in a Persian message to the user.
#include <QFont>
#include <QList>
#include <QPageSize>
#include <QString>
#include <QTextOption>

class QAction;
class QPainter;
class QPrinter;
class QWidget;

namespace Quillon {

enum class PaperLayout { Roll80, A4 };

class PaperDocument {
public:
    virtual ~PaperDocument() = default;
    // Title of the preview window and of the PDF file.
    virtual QString title() const = 0;
    // A file name for "save as PDF", without folder.
    virtual QString fileName() const = 0;
    virtual QList<PaperLayout> layouts() const { return {PaperLayout::Roll80, PaperLayout::A4}; }
    virtual QPageSize pageSize(PaperLayout layout) const = 0;
    // Paints every page; the painter is active on printer, whose page size is pageSize(layout).
    // Further pages are started with printer.newPage().
    virtual void paint(QPainter& painter, QPrinter& printer, PaperLayout layout) const = 0;
};

// Texts of the printing failures, shared with the tests.
QString PrintFailedText();
QString PdfFailedText(const QString& path);
// Caption of the layouts for the preview's choice.
QString LayoutCaption(PaperLayout layout);

// Gives printer the document's page size for layout (no margins: the document keeps its own)
// and paints it. False after an Error message when the printer cannot be started or fails.
bool PrintDocument(QPrinter& printer, const PaperDocument& document, PaperLayout layout);
// Writes the document as a PDF file at path, through a temporary file beside it that replaces
// path only when the PDF is whole; false after an Error message when that fails (a previous
// file at path is then kept as it was).
bool SaveDocumentAsPdf(const PaperDocument& document, PaperLayout layout, const QString& path);
// Asks for a PDF file name (starting with the document's file name in the documents folder;
// ".pdf" added before an existing file's replace question) and saves it there; false when the
// user cancels or saving fails.
bool AskAndSaveAsPdf(const PaperDocument& document, PaperLayout layout, QWidget* parent);
// The print preview: the pages as they will print, a choice of layout, the printer dialog
// behind the print button, and saving as PDF. Modal; nothing is printed unless asked.
void ShowPrintPreview(const PaperDocument& document, QWidget* parent);

// A page's print command: Ctrl+P anywhere in the page's window runs it (one page is shown at a
// time, so there is never more than one). Named name, owned by page.
QAction* MakePrintAction(QWidget* page, const QString& caption, const char* name);

// Millimetres to device pixels of a painter's device.
double MmToDevice(const QPainter& painter, double mm);
// The paper's type: the bundled Vazirmatn at a size in points.
QFont PaperFont(int points, bool bold = false);
// One line of right-to-left text, not wrapped, vertically centred, aligned as asked.
QTextOption PaperLine(Qt::Alignment alignment);

// Text for the paper between right-to-left marks. A print preview replays the page's text
// without its direction, which would put a label's colon at its start and turn "۲۴ مورد، ۱۲۰"
// about; between the marks it reads right to left in either direction.
QString PaperRtl(const QString& text);
// A label as printed before its value: "label:", read right to left.
QString PaperLabel(const QString& label);

} // namespace Quillon
