#pragma once
// The printers the quick print can reach, by name: the system's printers, or, in tests, a
// stand-in whose "printers" write PDF files, so the print path runs whole without a print
// system.
#include <QString>
#include <QStringList>

#include <memory>

class QPrinter;

namespace Quillon {

class PrinterPort {
public:
    virtual ~PrinterPort() = default;
    // The names of the printers that can be printed on now.
    virtual QStringList printerNames() const = 0;
    // The printer the system offers first; empty when there is none.
    virtual QString defaultPrinter() const = 0;
    // A printer of that name, ready for a painter; null when it cannot be had.
    virtual std::unique_ptr<QPrinter> open(const QString& name) const = 0;
};

// The port in use: the system's printers unless a test has put another in place.
const PrinterPort& Printers();
// Puts port in place of the system's printers (not owned); null puts the system's back.
void SetPrinterPort(const PrinterPort* port);

} // namespace Quillon
