// Takes the terminal's answers to "where is the cursor?" (ESC [ 6 n,
// answered by ESC [ row ; col R) out of its input before the key decoder
// sees it. Only while an answer is awaited: Shift+F3 and its kin look the
// same ("ESC [ 1 ; 2 R"), and a terminal that answers late is still
// answered for, so that its answer never becomes a key.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace quelbix {

class CursorReports {
 public:
  // One more answer is awaited (any thread).
  void Await() { awaited_.fetch_add(1); }

  // Feeds one byte of input (the reader's thread). The bytes that are no
  // part of an answer are appended to `keys`, in order; a complete answer
  // gives its row, otherwise 0.
  int Feed(std::uint8_t byte, std::string& keys);
  // Whether bytes are held as the start of an answer.
  bool Holding() const { return !held_.empty(); }
  // Gives the held bytes on to `keys` (nothing more came of them).
  void Release(std::string& keys);

 private:
  std::atomic<int> awaited_{0};
  std::string held_;  // ESC, '[', digits, ';', digits so far
  int row_ = 0;
  bool in_col_ = false;
};

}  // namespace quelbix
