#include "terminal/writer.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>

namespace quelbix {
namespace {

// Set once, by a crash handler: no writer writes again.
std::atomic<bool> g_halt{false};
// A writer is between its look at g_halt and the end of its write().
std::atomic<int> g_in_write{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

constexpr ssize_t kNotWritten = -2;

// One write(), unless the writers are halted. -1: failed for good.
ssize_t WriteOnce(int fd, const char* data, std::size_t size) {
  g_in_write.fetch_add(1);
  if (g_halt.load()) {
    g_in_write.fetch_sub(1);
    for (;;) ::pause();  // the program is dying of a signal
  }
  ssize_t n = ::write(fd, data, size);
  const int error = errno;
  g_in_write.fetch_sub(1);
  if (n >= 0) return n;
  if (error == EINTR || error == EAGAIN || error == EWOULDBLOCK) return 0;
  return -1;
}

}  // namespace

void Writer::HaltFromSignal() {
  g_halt.store(true);
  // A write() already begun is short (the descriptor does not block): wait
  // for it, but never for long.
  for (int i = 0; i < 20 && g_in_write.load() != 0; ++i) {
    timespec pause{0, 1000000};
    ::nanosleep(&pause, nullptr);
  }
}

Writer::Writer(int fd, std::function<void()> lost, std::function<bool()> owns_terminal,
               std::function<void()> on_start)
    : fd_(fd),
      lost_callback_(std::move(lost)),
      owns_terminal_(std::move(owns_terminal)),
      on_start_(std::move(on_start)) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::system_error(errno, std::generic_category(), "writer");
  wake_read_ = fds[0];
  wake_write_ = fds[1];
  // The two buffers trade places and never hold more than the bound: room
  // for it once, so that growing by doubling never takes twice as much.
  queued_.reserve(kBound);
  chunk_.reserve(kBound);
  thread_ = std::thread(&Writer::Loop, this);
}

Writer::~Writer() {
  Stop();
  ::close(wake_read_);
  ::close(wake_write_);
}

void Writer::Wake() {
  char byte = 'w';
  ssize_t ignored = ::write(wake_write_, &byte, 1);
  (void)ignored;  // a full pipe already holds a wake-up
}

bool Writer::Append(std::string_view bytes) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!bytes.empty()) {
    // Room for all that is left, or for half the bound: a full writer is
    // not woken for every few bytes the terminal takes.
    const std::size_t wanted = std::min(bytes.size(), kBound / 2);
    room_.wait(lock, [&] { return refusing_ || lost_ || queued_.size() + in_flight_ + wanted <= kBound; });
    if (refusing_ || lost_) return false;
    const std::size_t n = std::min(bytes.size(), kBound - queued_.size() - in_flight_);
    const bool idle = queued_.empty();
    queued_.append(bytes.data(), n);
    bytes.remove_prefix(n);
    most_held_ = std::max(most_held_, queued_.size() + in_flight_);
    if (idle) ready_.notify_one();
  }
  return true;
}

bool Writer::Drain(Clock::time_point deadline) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto done = [this] { return lost_ || (queued_.empty() && in_flight_ == 0); };
  if (deadline == Clock::time_point::max()) {
    room_.wait(lock, done);
  } else {
    room_.wait_until(lock, deadline, done);
  }
  return queued_.empty() && in_flight_ == 0 && !lost_;
}

void Writer::Pause(Clock::time_point deadline) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_) return;
    refusing_ = true;
    room_.notify_all();  // an Append waiting for room gives up
  }
  Drain(deadline);
  std::unique_lock<std::mutex> lock(mutex_);
  paused_ = true;
  drop_ = true;
  queued_.clear();
  Wake();
  room_.wait(lock, [this] { return in_flight_ == 0; });
  drop_ = false;
}

void Writer::Resume() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopped_) return;
  refusing_ = false;
  paused_ = false;
  ready_.notify_one();
  Wake();
}

void Writer::Stop(Clock::time_point deadline) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!thread_.joinable()) return;
    refusing_ = true;
    room_.notify_all();
  }
  Drain(deadline);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    drop_ = true;
    queued_.clear();
    ready_.notify_one();
    Wake();
  }
  thread_.join();
}

std::size_t Writer::Held() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queued_.size() + in_flight_;
}

std::size_t Writer::MostHeld() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return most_held_;
}

bool Writer::WaitForRoom() {
  pollfd fds[2] = {{fd_, POLLOUT, 0}, {wake_read_, POLLIN, 0}};
  while (::poll(fds, 2, -1) < 0)
    if (errno != EINTR) return true;  // let the write tell what is wrong
  if (fds[1].revents & POLLIN) {
    char drained[64];
    while (::read(wake_read_, drained, sizeof drained) > 0) {
    }
    return false;
  }
  return true;
}

void Writer::Loop() {
  if (on_start_) on_start_();
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ready_.wait(lock, [this] { return stopped_ || (!queued_.empty() && !paused_); });
    if (stopped_) return;
    chunk_.swap(queued_);
    queued_.clear();
    in_flight_ = chunk_.size();
    std::size_t done = 0;
    bool failed = false;
    while (done < chunk_.size() && !drop_) {
      lock.unlock();
      ssize_t n = kNotWritten;
      // Whose the terminal is, asked right before each write: the program
      // may have been stopped while it waited for room.
      if (owns_terminal_ && !owns_terminal_()) {
        // In the background: hold everything, look again when woken or
        // a little later.
        pollfd wake{wake_read_, POLLIN, 0};
        if (::poll(&wake, 1, 100) > 0) {
          char drained[64];
          while (::read(wake_read_, drained, sizeof drained) > 0) {
          }
        }
      } else {
        n = WriteOnce(fd_, chunk_.data() + done, std::min(chunk_.size() - done, kWriteSize));
        if (n == 0) WaitForRoom();  // full: until it has room, or the writer is woken
      }
      lock.lock();
      if (n > 0) {
        done += static_cast<std::size_t>(n);
        in_flight_ -= static_cast<std::size_t>(n);
        room_.notify_all();
      } else if (n == -1) {
        failed = true;
        break;
      }
    }
    in_flight_ = 0;
    chunk_.clear();
    if (failed && !lost_) {
      lost_ = true;
      queued_.clear();
      room_.notify_all();
      lock.unlock();
      if (lost_callback_) lost_callback_();
      lock.lock();
    }
    room_.notify_all();
  }
}

}  // namespace quelbix
