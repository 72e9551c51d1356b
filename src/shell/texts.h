// The shell's own texts on the screen, each written in this one place: the
// lines that write them, and the tests, benchmarks, fuzz targets and
// scripts that wait for them or look for them, take them from here (shell
// scripts through the quelbix_texts program, tests/support/texts_main.cc).
// A calculation's own texts stay with its dialogue (the cost parameters'
// table, its entries); these are the ones every calculation shares.
#pragma once

#include <string_view>

namespace quelbix::texts {

// The main menu.
inline constexpr std::string_view kTitle = "Q U E L B I X   2.0";
inline constexpr std::string_view kFunctions = "Functions:";
inline constexpr std::string_view kExitProgram = "Exit program";  // after its number: "5. Exit program"
inline constexpr std::string_view kChoicePrompt = "Type choice: ";

// F1: the options, between two of the program's steps.
inline constexpr std::string_view kOptionsPrompt = "Options: 1.Continue, 2.Main Menu, 3.Exit > ";

// An entry line refused, and Ctrl+C.
inline constexpr std::string_view kRedoFromStart = "Redo from start";
inline constexpr std::string_view kOverflow = "Overflow";
inline constexpr std::string_view kBreak = "*Break*";
inline constexpr std::string_view kHitAnyKey = "Hit any key to return to system";

// The questions every calculation asks.
inline constexpr std::string_view kChangeIt = "<== Change it? (Y/N) > ";
inline constexpr std::string_view kTryAnother = "Try another set of data (Y/N) > ";
inline constexpr std::string_view kResults = "Results:";

// Row 25, the function-key line: the ten keys in cells of eight columns,
// with blank labels.
inline constexpr std::string_view kKeyLine =
    "1       2       3       4       5       6       7       8       9       10      ";
static_assert(kKeyLine.size() == 80);

}  // namespace quelbix::texts
