// Terminal descriptions of a test's own, compiled by the system's terminfo
// compiler (tic) into a folder that TERMINFO can name.
#pragma once

#include <string>

namespace quelbix::test {

class CompiledDescriptions {
 public:
  // Compiles `source` (terminfo source text, extended capabilities kept)
  // into a new temporary folder.
  explicit CompiledDescriptions(const std::string& source);
  ~CompiledDescriptions();
  CompiledDescriptions(const CompiledDescriptions&) = delete;
  CompiledDescriptions& operator=(const CompiledDescriptions&) = delete;

  // False where tic is missing or refused the source.
  bool ok() const { return ok_; }
  // The folder, as TERMINFO would name it.
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  bool ok_ = false;
};

}  // namespace quelbix::test
