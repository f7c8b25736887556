#pragma once
namespace Quillon {
// Runs the whole program: start-up, splash, event loop. Returns the exit code.
int RunStartup(int argc, char** argv);
}
