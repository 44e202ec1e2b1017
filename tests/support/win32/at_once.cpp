// Windows: there is no fork, so the pieces of work run as threads of the test program, each with
// its own objects and so its own handles: file locks and share modes hold between handles as
// they hold between processes.
#include "support/at_once.h"

#include <latch>
#include <thread>

namespace z5::test {

std::vector<int> RunAtOnce(int children, const std::function<int(int index)>& body) {
  std::latch gate(children);
  std::vector<int> statuses(static_cast<size_t>(children), 99);
  std::vector<std::thread> threads;
  for (int i = 0; i < children; ++i) {
    threads.emplace_back([&, i] {
      gate.arrive_and_wait();
      try {
        statuses[static_cast<size_t>(i)] = body(i);
      } catch (...) {
        // As a child that died.
      }
    });
  }
  for (std::thread& t : threads) t.join();
  return statuses;
}

}  // namespace z5::test
