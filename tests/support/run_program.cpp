/*
 * Builds a binary's path from the build's binary folder and program suffix when those are defined,
 * else returns the bare name.
 */
#include "support/run_program.h"

namespace z5::test {

std::string BinaryPath(const std::string& name) {
#ifdef Z5_BIN_DIR
  return std::string(Z5_BIN_DIR) + "/" + name + Z5_EXE_SUFFIX;
#else
  return name;
#endif
}

}  // namespace z5::test
