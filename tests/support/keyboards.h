// Keyboards and screens that tests, benchmarks and fuzz targets share: none
// of them needs GoogleTest.
#pragma once

#include "terminal/keyboard.h"
#include "shell/screen.h"

namespace quelbix::test {

// The script ran out of keys while the program waited for one.
struct ScriptExhausted {};

// A keyboard with no keys at all: the first wait for one ends the script.
struct NoKeys : Keyboard {
  Key WaitKey() override { throw ScriptExhausted{}; }
};

// A keyboard that answers every wait with Enter.
struct EnterForever : Keyboard {
  Key WaitKey() override { return Key::Of(KeyCode::kEnter); }
};

// The main menu as the program draws it, up to its first wait for a key.
Screen MainMenuScreen();

}  // namespace quelbix::test
