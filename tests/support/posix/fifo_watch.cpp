#include "support/fifo_watch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <utility>

namespace z5::test {

FifoWatch::FifoWatch(std::vector<std::string> fifos) : fifos_(std::move(fifos)) {
  for (const std::string& fifo : fifos_)
    if (mkfifo(fifo.c_str(), 0644) != 0) throw std::runtime_error("cannot make the FIFO " + fifo);
  thread_ = std::thread([this] { Watch(); });
}

FifoWatch::~FifoWatch() {
  stop_ = true;
  thread_.join();
}

void FifoWatch::Watch() {
  while (!stop_) {
    for (const std::string& fifo : fifos_) {
      // Opening for writing without waiting succeeds only while a reader has the FIFO open;
      // closing it at once gives that reader its end of file.
      int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) continue;
      ++opened_;
      close(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace z5::test
