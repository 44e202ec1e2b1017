// The installed product of a demo machine (z5machine init --demo): edition QRA, version 5.0, its
// four parts in the registry with their folders, and the middleware's component package list.
#pragma once

#include "platform/error.h"
#include "platform/machine.h"

namespace z5 {

inline constexpr const char* kDemoMiddlewareFolder = "C:\\Z5\\MIDDLEWARE";

// Adds the demo product to a fresh machine; nothing without `demo`.
Status InitDemoProduct(const Machine& machine, bool demo);

}  // namespace z5
