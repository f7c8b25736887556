#include "Startup.h"
#include <QApplication>
namespace Quillon {
int RunStartup(int argc, char** argv) { QApplication app(argc, argv); return 0; }
}
