// The machine's Windows version code (0 to 9), by which the registration services choose how they
// work. The caller wires it to the machine's Windows information; it is asked afresh on each use.
#pragma once

#include <cstdint>
#include <functional>

namespace z5 {

using WindowsVersionCode = std::function<int32_t()>;

namespace winver {
inline constexpr int32_t kNt351 = 2;
inline constexpr int32_t kNt4 = 5;
inline constexpr int32_t kWindows2000 = 6;  // the first system with the COM+ catalog
}  // namespace winver

}  // namespace z5
