// A throw-away process for tests: it does nothing until it is ended, and ends by itself after the
// seconds given as its first argument (300 by default), so that a failed test leaves nothing
// running for long.
#include <chrono>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
  int seconds = argc > 1 ? std::atoi(argv[1]) : 300;
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  return 0;
}
