// Children that tests start: each waited for with a deadline, and killed
// after it, so that no test waits for ever.
#pragma once

#include <sys/types.h>

#include <chrono>

namespace quelbix::test {

struct ChildEnd {
  bool in_time = false;  // it ended by itself before the deadline
  int status = -1;       // as waitpid gives it
};

// Waits for `child` until `deadline` from now; after it, kills it with
// SIGKILL and reaps it.
ChildEnd WaitOrKill(pid_t child, std::chrono::milliseconds deadline);

// The test's process named `name` for as long as it lives (the program
// looks at its forebears' names to know its terminal: "kitty", "xterm").
class NamedAs {
 public:
  explicit NamedAs(const char* name);
  ~NamedAs();
  NamedAs(const NamedAs&) = delete;
  NamedAs& operator=(const NamedAs&) = delete;

 private:
  char saved_[17] = {};
};

}  // namespace quelbix::test
