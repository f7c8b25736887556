#pragma once
// What the home page and the login page do when the maker has published a later build.
class QWidget;

namespace Quillon {
// The update check run by the home page and the login page: when the maker's version file
// names a later build than this one, tell the user, start the updater and close the main
// window (which ends the program). No network, no version file, or nothing newer: nothing
// happens. A failed request throws (the page's show handler reports it).
void CheckForUpdate(QWidget* owner);
}
