// The program's texts and the item cost calculation's answers for shell
// scripts (the end-to-end tests, the soak, make figures), from the same
// sources the program and the C++ tests use: shell/texts.h and the table of
// cost parameters.
//
//   quelbix_texts NAME
//     one text, without a newline: title, functions, exit-program,
//     choice-prompt, options-prompt, redo-from-start, overflow, break,
//     hit-any-key, change-it, try-another, results, key-line, enlarge-notice
//     (the small terminal's notice up to its size, "60x20)")
//   quelbix_texts item-cost SWEPT LIMIT ... [NAME=VALUE ...] [--before NAME=VALUE ...]
//     the entries of one pass through the item cost's input screen, one a
//     line (each to be ended by Enter): the LIMITs typed after the swept
//     parameter's heading (lower, upper, step); SWEPT and every NAME a working value
//     as WorkingValues names it ("UnitsToProduce"); a value not named is
//     typed as 0; --before names the working values as the pass begins
//     (kept ones are answered "n"), all 0 otherwise.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "shell/texts.h"
#include "support/item_cost_keys.h"
#include "terminal/renderer.h"

namespace {

using namespace quelbix;

int Usage() {
  std::fprintf(stderr,
               "usage: quelbix_texts NAME\n"
               "       quelbix_texts item-cost SWEPT LIMIT ... [NAME=VALUE ...] [--before NAME=VALUE ...]\n");
  return 2;
}

bool SetNamed(WorkingValues& values, std::string_view assignment) {
  const std::size_t eq = assignment.find('=');
  if (eq == std::string_view::npos) return false;
  const auto value = test::WorkingValueNamed(assignment.substr(0, eq));
  if (!value) return false;
  values.**value = std::strtof(std::string(assignment.substr(eq + 1)).c_str(), nullptr);
  return true;
}

int ItemCost(const std::vector<std::string_view>& args) {
  if (args.size() < 3) return Usage();
  const auto swept = test::WorkingValueNamed(args[0]);
  if (!swept) return Usage();
  test::ItemCostSweep sweep{.swept = *swept, .limits = {}};
  std::size_t i = 1;
  for (; i < args.size() && args[i].find('=') == std::string_view::npos && args[i] != "--before"; ++i)
    sweep.limits.emplace_back(args[i]);
  WorkingValues typed, before;
  WorkingValues* into = &typed;
  for (; i < args.size(); ++i) {
    if (args[i] == "--before") {
      into = &before;
    } else if (!SetNamed(*into, args[i])) {
      std::fprintf(stderr, "quelbix_texts: not a working value: %.*s\n", static_cast<int>(args[i].size()), args[i].data());
      return 2;
    }
  }
  for (const std::string& entry : test::ItemCostEntries(sweep, typed, before)) std::printf("%s\n", entry.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string_view name = argv[1];
  if (name == "item-cost") return ItemCost(std::vector<std::string_view>(argv + 2, argv + argc));
  if (argc != 2) return Usage();
  struct Named {
    std::string_view name, text;
  };
  static constexpr Named kTexts[] = {
      {"title", texts::kTitle},
      {"functions", texts::kFunctions},
      {"exit-program", texts::kExitProgram},
      {"choice-prompt", texts::kChoicePrompt},
      {"options-prompt", texts::kOptionsPrompt},
      {"redo-from-start", texts::kRedoFromStart},
      {"overflow", texts::kOverflow},
      {"break", texts::kBreak},
      {"hit-any-key", texts::kHitAnyKey},
      {"change-it", texts::kChangeIt},
      {"try-another", texts::kTryAnother},
      {"results", texts::kResults},
      {"key-line", texts::kKeyLine},
      {"enlarge-notice", Renderer::kEnlargeNotice},
  };
  for (const Named& t : kTexts) {
    if (t.name == name) {
      std::fwrite(t.text.data(), 1, t.text.size(), stdout);
      return 0;
    }
  }
  return Usage();
}
