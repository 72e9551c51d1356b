// The writer over a pipe: everything in order, its bound, and its ends
// (drain, pause, stop, a reader gone, the background) whatever the reader
// does.
#include "terminal/writer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

namespace quelbix {
namespace {

using namespace std::chrono_literals;

// A pipe whose write end does not block; the test reads the other end.
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    read = fds[0];
    write = fds[1];
    ::fcntl(write, F_SETFL, O_NONBLOCK);
  }
  ~Pipe() {
    if (read >= 0) ::close(read);
    if (write >= 0) ::close(write);
  }
  // What has come so far, waiting at most `wait` for the first byte.
  std::string Take(std::chrono::milliseconds wait = 0ms) const {
    std::string got;
    pollfd fd{read, POLLIN, 0};
    int timeout = static_cast<int>(wait.count());
    char buffer[65536];
    while (::poll(&fd, 1, timeout) > 0) {
      const ssize_t n = ::read(read, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
      timeout = 0;
    }
    return got;
  }
};

// Frames of every size around the bound, each its own pattern.
std::string Frame(std::size_t size, int n) {
  std::string frame(size, static_cast<char>('a' + n % 26));
  frame.back() = '\n';
  return frame;
}

TEST(Writer, WritesEverythingInOrderAndNeverHoldsMoreThanItsBound) {
  Pipe pipe;
  ASSERT_GE(pipe.read, 0);
  std::string sent;
  std::string got;
  {
    Writer writer(pipe.write, [] {});
    std::atomic<bool> done{false};
    std::size_t most_seen = 0;
    std::thread reader([&] {
      std::mt19937 random(7);
      while (!done || got.size() < sent.size()) {
        got += pipe.Take(10ms);
        // A reader that stalls now and then, as a busy terminal does.
        if (random() % 4 == 0) std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
      }
    });
    const std::size_t sizes[] = {1, 80, 4000, Writer::kBound - 1, Writer::kBound, Writer::kBound + 1, 3 * Writer::kBound, 100};
    for (int round = 0; round < 6; ++round) {
      for (std::size_t size : sizes) {
        std::string frame = Frame(size, round);
        sent += frame;
        EXPECT_TRUE(writer.Append(frame));
        most_seen = std::max(most_seen, writer.Held());
      }
    }
    EXPECT_TRUE(writer.Drain());
    done = true;
    reader.join();
    std::printf("the most the writer held: %zu bytes (sampled %zu)\n", writer.MostHeld(), most_seen);
    EXPECT_LE(most_seen, Writer::kBound);
    EXPECT_LE(writer.MostHeld(), Writer::kBound);
    EXPECT_GT(writer.MostHeld(), Writer::kBound / 2) << "a stalled reader fills it";
  }
  EXPECT_EQ(got.size(), sent.size());
  EXPECT_TRUE(got == sent) << "bytes out of order or changed";
}

// A reader that reads nothing holds neither a stop nor a pause: what could
// not be written by the deadline is dropped, and nothing comes after.
TEST(Writer, StopAndPauseAreDoneByTheirDeadlineWhenNothingIsRead) {
  for (bool stop : {true, false}) {
    SCOPED_TRACE(stop ? "stop" : "pause");
    Pipe pipe;
    Writer writer(pipe.write, [] {});
    std::thread filler([&] {
      for (int i = 0; i < 100 && writer.Append(Frame(10000, i)); ++i) {
      }
    });
    std::this_thread::sleep_for(50ms);  // the pipe is full, the writer too
    const auto start = std::chrono::steady_clock::now();
    if (stop) {
      writer.Stop(std::chrono::steady_clock::now() + 50ms);
    } else {
      writer.Pause(std::chrono::steady_clock::now() + 50ms);
    }
    const auto took = std::chrono::steady_clock::now() - start;
    filler.join();
    EXPECT_LT(took, 1s);
    EXPECT_EQ(writer.Held(), 0u);
    EXPECT_FALSE(writer.Append("late")) << "taken after the end";
    std::string got = pipe.Take();
    EXPECT_GT(got.size(), 0u);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(pipe.Take(), "") << "written after the end";
    EXPECT_EQ(got.find("late"), std::string::npos);
  }
}

TEST(Writer, AfterAPauseNothingIsWrittenUntilResumed) {
  Pipe pipe;
  Writer writer(pipe.write, [] {});
  ASSERT_TRUE(writer.Append("before"));
  writer.Pause(std::chrono::steady_clock::now() + 1s);
  EXPECT_EQ(pipe.Take(100ms), "before");
  EXPECT_FALSE(writer.Append("while paused"));
  writer.Resume();
  ASSERT_TRUE(writer.Append("after"));
  EXPECT_TRUE(writer.Drain());
  EXPECT_EQ(pipe.Take(100ms), "after");
}

// In the background the writer holds its bytes, and writes them once its
// process group owns the terminal again.
TEST(Writer, HoldsItsBytesWhileAnotherGroupOwnsTheTerminal) {
  Pipe pipe;
  std::atomic<bool> in_front{false};
  Writer writer(pipe.write, [] {}, [&] { return in_front.load(); });
  ASSERT_TRUE(writer.Append("held"));
  EXPECT_EQ(pipe.Take(150ms), "");
  EXPECT_EQ(writer.Held(), 4u);
  in_front = true;
  writer.Resume();
  EXPECT_EQ(pipe.Take(500ms), "held");
}

TEST(Writer, AReaderGoneIsToldOnceAndEverythingAfterIsDropped) {
  auto previous = ::signal(SIGPIPE, SIG_IGN);
  Pipe pipe;
  std::atomic<int> lost{0};
  Writer writer(pipe.write, [&] { ++lost; });
  ::close(pipe.read);
  pipe.read = -1;
  writer.Append("to nobody");
  for (int i = 0; i < 100 && lost == 0; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(lost, 1);
  EXPECT_FALSE(writer.Append("more"));
  EXPECT_FALSE(writer.Drain());
  EXPECT_EQ(lost, 1);
  ::signal(SIGPIPE, previous);
}

}  // namespace
}  // namespace quelbix
