/*
 * Supplies the printers in use: the system's printers through QPrinterInfo, unless SetPrinterPort
 * has put another port in place, which Printers() then returns until null is set.
 */
#include "app/paper/PrinterPort.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace Quillon {

namespace {

class SystemPrinters final : public PrinterPort {
public:
    QStringList printerNames() const override { return QPrinterInfo::availablePrinterNames(); }
    QString defaultPrinter() const override { return QPrinterInfo::defaultPrinterName(); }
    std::unique_ptr<QPrinter> open(const QString& name) const override
    {
        const QPrinterInfo info = QPrinterInfo::printerInfo(name);
        // A name the system does not know gives a null info, and so a null printer, which callers
        // treat as a printer that cannot be opened.
        if (info.isNull())
            return nullptr;
        return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
};

// Not owned: a port that is set must outlive every use through Printers().
const PrinterPort* g_port = nullptr;

} // namespace

const PrinterPort& Printers()
{
    static const SystemPrinters system;
    return g_port ? *g_port : system;
}

void SetPrinterPort(const PrinterPort* port) { g_port = port; }

} // namespace Quillon
