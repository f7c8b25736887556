#pragma once
#include <QDateTime>

class TMainForm;

namespace Quillon {

// Application-wide settings every window relies on: title, right-to-left direction, fonts,
// trusted certificates of the build.
void ConfigureApplication();

// Start-up steps 2 to 6: creates the main window (hidden), the splash, dimmer and please-wait
// windows, fills today's dates, and shows the splash modally until its thread closes it.
// Returns the main window, not yet shown.
TMainForm* PrepareMainWindow(const QDateTime& now = QDateTime::currentDateTime());

// Runs the whole program: start-up, splash, event loop. Returns the exit code.
int RunStartup(int argc, char** argv);

} // namespace Quillon
