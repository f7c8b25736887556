#pragma once
// What the home page and the login page do when the maker has published a later build.
#include <QString>

class QWidget;

namespace Quillon {

// The update check run by the home page and the login page: when the maker's version file
// names a later build than this one, tell the user, start the updater and close the main
// window (which ends the program). No network, no version file, or nothing newer: nothing
// happens. A failed request throws (the page's show handler reports it).
// When the updater is missing, cannot be started, or could not install this same published
// build less than a day ago, the program stays open and says so once per start.
void CheckForUpdate(QWidget* owner);

// The warning that an update could not be done and the program goes on working.
QString UpdateNotDoneText();

} // namespace Quillon
