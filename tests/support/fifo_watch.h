// FIFOs that a test hands to code that must never open them. Opening a FIFO for reading waits for
// a writer, so code that does would hang the test: the watch lets such a reader go at once (it
// reads an end of file) and counts it, so that the test fails instead.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace z5::test {

class FifoWatch {
 public:
  // Makes each FIFO (its folder must exist) and watches them until the object goes out of scope.
  explicit FifoWatch(std::vector<std::string> fifos);
  ~FifoWatch();
  FifoWatch(const FifoWatch&) = delete;
  FifoWatch& operator=(const FifoWatch&) = delete;

  // How often a reader had one of the FIFOs open.
  int Opened() const { return opened_; }

 private:
  void Watch();

  std::vector<std::string> fifos_;
  std::atomic<bool> stop_{false};
  std::atomic<int> opened_{0};
  std::thread thread_;
};

}  // namespace z5::test
