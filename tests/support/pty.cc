/*
 * Opens a pseudo-terminal pair and plays the user's side of it. Tests type and read through the
 * master, while the slave is the terminal a program would run on. The reading methods poll before
 * each read, so silence on the other side cannot block them past their timeouts.
 */
#include "support/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace quelbix::test {

Pty::Pty(int cols, int rows) {
  master = ::posix_openpt(O_RDWR | O_NOCTTY);
  // On failure the slave is not opened and no size is set.
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
  slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  Resize(cols, rows);
}

Pty::~Pty() {
  if (slave >= 0) ::close(slave);
  if (master >= 0) ::close(master);
}

void Pty::Resize(int cols, int rows) const {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(cols);
  size.ws_row = static_cast<unsigned short>(rows);
  ::ioctl(master, TIOCSWINSZ, &size);
}

bool Pty::Type(std::string_view bytes) const {
  // A partial write counts as failure; the rest is not sent.
  return ::write(master, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

std::string Pty::ReadUntil(const std::function<bool(const std::string&)>& done, int seconds) const {
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // `done` sees all the text so far, so a match split over two reads is found. At the deadline the
  // partial text is returned.
  while (!done(got) && std::chrono::steady_clock::now() < deadline) {
    pollfd fd{master, POLLIN, 0};
    // Short waits of 50 ms bring the loop back to check the deadline.
    if (::poll(&fd, 1, 50) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

std::string Pty::ReadUntilEndsWith(std::string_view tail) const {
  return ReadUntil([tail](const std::string& s) { return s.ends_with(tail); });
}

std::string Pty::ReadUntilContains(std::string_view text) const {
  return ReadUntil([text](const std::string& s) { return s.find(text) != std::string::npos; });
}

// Text already in `got` counts, and whatever was read past the match stays there for the next
// call. The limit applies to each wait, not to the whole call.
bool Pty::ReadOnUntil(std::string& got, std::string_view text, int seconds) const {
  while (got.find(text) == std::string::npos) {
    pollfd fd{master, POLLIN, 0};
    if (::poll(&fd, 1, seconds * 1000) <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) return false;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

void Pty::Drain(const std::atomic<bool>& stop) const {
  char buffer[4096];
  while (!stop) {
    pollfd fd{master, POLLIN, 0};
    // The 10 ms timeout lets the loop notice `stop` while no output comes.
    if (::poll(&fd, 1, 10) > 0 && ::read(master, buffer, sizeof buffer) <= 0) return;
  }
}

termios ModesOf(int fd) {
  termios t{};
  ::tcgetattr(fd, &t);
  return t;
}

bool SameModes(const termios& a, const termios& b) {
  // Compared field by field, leaving out the line speeds.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag && a.c_cflag == b.c_cflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace quelbix::test
