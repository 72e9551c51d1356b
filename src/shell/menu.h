// The main menu: the program's entry point and its only outer loop.
#pragma once

#include <span>
#include <string_view>

#include "shell/session.h"

namespace quelbix {

// A calculation as the menu offers it: its line ("1. ...") and what runs it.
struct Calculation {
  std::string_view menu_line;
  void (*run)(Session& s);
};

// The menu's choices 1 to 4; choice 5 ends the program.
using Calculations = std::span<const Calculation, 4>;

// Hides the function-key line, then draws the menu and runs the chosen
// calculation, again and again. Never returns: the program ends by
// ProgramExit (choice 5, F1 option 3, Ctrl+C).
[[noreturn]] void RunMainMenu(Session& s, Calculations calculations);

}  // namespace quelbix
