#include "support/child.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

namespace quelbix::test {

ChildEnd WaitOrKill(pid_t child, std::chrono::milliseconds deadline) {
  ChildEnd end;
  const auto until = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    const pid_t got = ::waitpid(child, &end.status, WNOHANG);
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

}  // namespace quelbix::test
