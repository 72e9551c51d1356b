/*
 * Polls a child process about once a millisecond until it ends or its deadline passes, then kills
 * and reaps it, and changes the calling thread's name for the lifetime of an object.
 */
#include "support/child.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

namespace quelbix::test {

ChildEnd WaitOrKill(pid_t child, std::chrono::milliseconds deadline) {
  ChildEnd end;
  const auto until = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    const pid_t got = ::waitpid(child, &end.status, WNOHANG);
    // An error other than EINTR ends the wait too, with in_time false, since asking again would
    // not help.
    if (got == child || (got < 0 && errno != EINTR)) {
      end.in_time = got == child;
      return end;
    }
    if (std::chrono::steady_clock::now() >= until) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::kill(child, SIGKILL);
  while (::waitpid(child, &end.status, 0) < 0 && errno == EINTR) {
  }
  return end;
}

// The thread's name, the main thread's being the process's: tests run on
// the main thread.
NamedAs::NamedAs(const char* name) {
  ::prctl(PR_GET_NAME, saved_);
  ::prctl(PR_SET_NAME, name);
}

NamedAs::~NamedAs() { ::prctl(PR_SET_NAME, saved_); }

}  // namespace quelbix::test
