// The platform's own profile functions, for running the same work through them beside the
// engine. Names and values are in the ANSI code page of the process; the file is a path of the
// host. A system without such functions has none, and its benchmark leaves them out.
#pragma once

#include <string>

namespace z5::bench {

bool PlatformProfileAvailable();
// The value, cut to 254 bytes as the engine's callers read it; the default when it is missing.
std::string PlatformProfileGet(const std::string& file, const std::string& section,
                               const std::string& key);
bool PlatformProfileWrite(const std::string& file, const std::string& section,
                          const std::string& key, const std::string& value);

}  // namespace z5::bench
