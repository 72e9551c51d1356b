// QUELBIX: the program on a real terminal.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "calculations.h"
#include "shell/console.h"
#include "shell/menu.h"
#include "shell/session.h"
#include "terminal/keyboard.h"
#include "terminal/terminal.h"
#include "terminal/terminal_description.h"

int main() {
  using namespace quelbix;
  // Not a terminal: say so, and send it no escape sequence.
  if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) {
    std::fputs("quelbix: needs an interactive terminal\n", stderr);
    return 1;
  }
  // A terminal that cannot place the cursor would show the escape
  // sequences as text: refused the same way.
  const TerminalDescription description = DescribeTerminal();
  if (!description.positions_cursor) {
    const char* term = std::getenv("TERM");
    if (term == nullptr) {
      std::fputs("quelbix: needs a terminal that can position the cursor (TERM is not set)\n", stderr);
    } else if (*term == '\0') {
      std::fputs("quelbix: needs a terminal that can position the cursor (TERM is empty)\n", stderr);
    } else {
      std::fprintf(stderr, "quelbix: needs a terminal that can position the cursor (TERM=%s)\n", term);
    }
    return 1;
  }
  F1Trap trap;
  try {
    Terminal terminal(STDIN_FILENO, STDOUT_FILENO, trap, description);
    Console console(terminal, trap, &terminal);
    Session session(console);
    try {
      RunMainMenu(session, kCalculations);
    } catch (const ProgramExit& exit) {
      terminal.Present(console.screen());  // the last screen stays as the program left it
      terminal.Close();
      return exit.status;
    }
  } catch (const std::system_error& error) {
    std::fprintf(stderr, "quelbix: %s\n", error.what());
    return 1;
  }
}
