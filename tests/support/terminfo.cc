/*
 * Writes the source into a fresh folder under /tmp, compiles it there with tic, and removes the
 * folder on destruction; without a folder, ok() stays false.
 */
#include "support/terminfo.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>

namespace quelbix::test {

CompiledDescriptions::CompiledDescriptions(const std::string& source) {
  char pattern[] = "/tmp/quelbix-tic-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return;
  folder_ = pattern;
  const std::string source_path = folder_ + "/source";
  // The temporary stream closes at the semicolon, so tic reads complete text.
  std::ofstream(source_path) << source;
  const std::string command = "tic -x -o '" + folder_ + "' '" + source_path + "' >/dev/null 2>&1";
  ok_ = std::system(command.c_str()) == 0;
}

CompiledDescriptions::~CompiledDescriptions() {
  if (!folder_.empty()) std::system(("rm -rf '" + folder_ + "'").c_str());
}

}  // namespace quelbix::test
