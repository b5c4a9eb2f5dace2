#include "platform/posix_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <vector>

namespace qv {
namespace {

// Pipes whose ends close with the test.
class Pipes {
 public:
  explicit Pipes(std::size_t count) : ends_(count) {
    for (std::array<int, 2>& end : ends_) {
      if (pipe(end.data()) != 0) ADD_FAILURE() << "no pipe: errno " << errno;
    }
  }
  ~Pipes() {
    for (const std::array<int, 2>& end : ends_) {
      close(end[0]);
      close(end[1]);
    }
  }
  Pipes(const Pipes&) = delete;
  Pipes& operator=(const Pipes&) = delete;

  int reader(std::size_t index) const { return ends_[index][0]; }
  int writer(std::size_t index) const { return ends_[index][1]; }
  std::vector<int> readers() const {
    std::vector<int> all;
    for (const std::array<int, 2>& end : ends_) all.push_back(end[0]);
    return all;
  }
  void put_byte(std::size_t index) const { ASSERT_EQ(write(writer(index), "x", 1), 1); }

 private:
  std::vector<std::array<int, 2>> ends_;
};

// Every reader counts, however many there are: the last one alone, or each one, having bytes
// ends the wait with the count of ready readers. Counts on both sides of the readers that need
// no allocation.
TEST(PosixWaits, EveryReaderIsWaitedOn) {
  for (const std::size_t count : {std::size_t{1}, std::size_t{2}, std::size_t{3}, readers_without_allocation,
                                  readers_without_allocation + 1, std::size_t{40}}) {
    SCOPED_TRACE(testing::Message() << count << " readers");
    const Pipes pipes(count);
    EXPECT_EQ(wait_for(pipes.readers(), -1, 0), 0) << "nothing to read yet";
    pipes.put_byte(count - 1);
    EXPECT_EQ(wait_for(pipes.readers(), -1, 0), 1) << "the last reader has a byte";
    for (std::size_t i = 0; i + 1 < count; ++i) pipes.put_byte(i);
    EXPECT_EQ(wait_for(pipes.readers(), -1, 0), static_cast<int>(count));
  }
}

TEST(PosixWaits, ReadersAndAWriterTogether) {
  const Pipes pipes(3);
  // The writer takes bytes at once, and negative readers are passed over.
  const std::vector<int> readers = {-1, pipes.reader(0), -1, pipes.reader(1), pipes.reader(2)};
  EXPECT_EQ(wait_for(readers, pipes.writer(0), 0), 1);
  pipes.put_byte(2);
  EXPECT_EQ(wait_for(readers, pipes.writer(0), 0), 2);
  EXPECT_EQ(wait_for({}, -1, 0), 0) << "nothing to wait on: the timeout";
}

TEST(PosixWaits, WriteFullyDeliversEveryByteAndReportsAGoneReader) {
  const Pipes pipes(1);
  fcntl(pipes.writer(0), F_SETFL, fcntl(pipes.writer(0), F_GETFL) | O_NONBLOCK);
  const std::string bytes(1000, 'q');
  ASSERT_TRUE(write_fully(pipes.writer(0), bytes.data(), bytes.size(), 1000));
  std::string read_back(2000, '\0');
  EXPECT_EQ(read(pipes.reader(0), read_back.data(), read_back.size()), 1000);

  // A full pipe whose reader never reads: a patient write gives up instead of waiting for ever.
  const std::string lots(1 << 20, 'q');
  EXPECT_FALSE(write_fully(pipes.writer(0), lots.data(), lots.size(), 0));
}

}  // namespace
}  // namespace qv
