// A pseudo-terminal for tests and benchmarks of the real terminal code: the
// program gets the slave side, the test types into and reads from the
// master side.
#pragma once

#include <termios.h>

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

namespace quelbix::test {

struct Pty {
  int master = -1;
  int slave = -1;

  explicit Pty(int cols = 80, int rows = 25);
  ~Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  bool Open() const { return master >= 0 && slave >= 0; }
  void Resize(int cols, int rows) const;
  // Types `bytes` as the user would; false when they could not be written.
  bool Type(std::string_view bytes) const;
  // Reads what the program wrote until `done` says it is all there, or
  // `seconds` have gone by, or the terminal is closed.
  std::string ReadUntil(const std::function<bool(const std::string&)>& done, int seconds = 5) const;
  std::string ReadUntilEndsWith(std::string_view tail) const;
  std::string ReadUntilContains(std::string_view text) const;
  // Reads on into `got` until it holds `text`; false when nothing more came
  // for `seconds`, or the terminal is closed.
  bool ReadOnUntil(std::string& got, std::string_view text, int seconds = 5) const;
  // Reads whatever comes and drops it, until `stop` is set.
  void Drain(const std::atomic<bool>& stop) const;
};

// A terminal's modes as they are now, and whether two sets are the same
// (the flags and the control characters; the speeds left out).
termios ModesOf(int fd);
bool SameModes(const termios& a, const termios& b);

}  // namespace quelbix::test
