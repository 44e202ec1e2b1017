// Windows: z5machine has no preview command yet. A preview copies the machine folder and runs the
// installer on the copy as a child process; those steps exist only in the Linux build so far.
// The tool's help says so.
#include "app/machine/commands.h"

namespace z5::cli {

void AddPreviewCommand(CLI::App& app, int&) {
  app.footer(
      "The preview command (an install on a throw-away copy of the machine) is not "
      "available on Windows.");
}

}  // namespace z5::cli
