#pragma once
// Starting another program the way the desktop does: on Windows through the shell's "open" verb
// (as Explorer would, so a program that needs elevation can ask for it), elsewhere as a detached
// process. Both start it in its own folder, without arguments.
#include <QString>

namespace Quillon {

// False when the program could not be started.
bool OpenProgram(const QString& path);

} // namespace Quillon
