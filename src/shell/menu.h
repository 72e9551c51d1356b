// The main menu: the program's entry point and its only outer loop.
#pragma once

#include "shell/session.h"

namespace quelbix {

// Hides the function-key line, then draws the menu and runs the chosen
// calculation, again and again. Never returns: the program ends by
// ProgramExit (choice 5, F1 option 3, Ctrl+C).
[[noreturn]] void RunMainMenu(Session& s);

}  // namespace quelbix
