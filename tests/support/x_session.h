// Driving the windows of a real program on a private X server with the X tools (xdotool, import
// from ImageMagick), as a user at that display would: find a window by its class, read its title,
// take a screenshot, press keys, click, and read what it lets a user select and paste.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/x_server.h"

namespace z5::test {

class XSession {
 public:
  // Display() is empty when Xvfb could not start.
  const std::string& Display() const { return server_.Display(); }

  // Runs an X tool on the display, given at most 20 seconds.
  ProgramResult Run(const std::vector<std::string>& args) const;
  // The first visible window of that X class once it is mapped; "" when none came in 20 seconds.
  std::string WaitForWindow(const std::string& xclass) const;
  // The window's title as UTF-8 text.
  std::string WindowName(const std::string& window) const;
  // Width or height ("WIDTH", "HEIGHT") of the window; -1 when unknown.
  int Geometry(const std::string& window, const std::string& what) const;
  // A PNG of the window at `pngPath`, taken once the window shows more than one colour (drawn);
  // false when it stays blank for two seconds or the picture could not be written.
  bool Screenshot(const std::string& window, const std::string& pngPath) const;
  // Gives the window the keyboard and presses the keys ("y", "ctrl+a", "Return").
  void Key(const std::string& window, const std::string& keys) const;
  // Clicks the first mouse button at x, y inside the window.
  void Click(const std::string& window, int x, int y) const;
  // The X selection as another client would paste it (UTF-8); "" when nobody offers one.
  std::string Selection() const;

 private:
  PrivateXServer server_;
};

// A program started in the background with settings added to the environment (the first setting
// of a name wins). Everything is prepared before the fork, so the child only executes: a test
// never forks from two threads at once.
class BackgroundProgram {
 public:
  BackgroundProgram(const std::vector<std::string>& args, const std::vector<std::string>& settings);
  // Ends a program that still runs.
  ~BackgroundProgram();
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

  bool Started() const { return pid_ > 0; }
  // Waits for the end: the exit status, 128 + the signal that ended it, -1 when not started.
  int ExitStatus();

 private:
  pid_t pid_ = -1;
};

}  // namespace z5::test
