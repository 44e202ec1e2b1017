// A private X server (Xvfb) for tests that show real windows: started on a display number of its
// own choosing, so that parallel test programs never share one, and ended with the object.
#pragma once

#include <sys/types.h>

#include <string>

namespace z5::test {

class PrivateXServer {
 public:
  // Starts Xvfb with one 1024x768 screen; Display() is empty when it could not start.
  PrivateXServer();
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  // The DISPLAY value of the server (":12").
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace z5::test
