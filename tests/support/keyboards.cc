/*
 * Runs the main menu without keys, so its first wait throws and the screen drawn so far is
 * returned.
 */
#include "support/keyboards.h"

#include "calculations.h"
#include "shell/console.h"
#include "shell/menu.h"
#include "shell/session.h"

namespace quelbix::test {

Screen MainMenuScreen() {
  F1Trap trap;
  NoKeys keys;
  Console con(keys, trap);
  Session s(con);
  try {
    RunMainMenu(s, kCalculations);
  } catch (const ScriptExhausted&) {
  }
  return con.screen();
}

}  // namespace quelbix::test
