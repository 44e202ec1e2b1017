// An installed product on a fresh machine (z5machine init --product EDITION:VERSION, and the demo
// product of --demo, edition QRA version 5.0): its four parts in the registry ("Version", "Path",
// and the middleware's "SerialNO") with their folders, and the middleware's component package
// list VOZIDUVAZI.REV.
#pragma once

#include <optional>
#include <string>

#include "platform/error.h"
#include "platform/machine.h"

namespace z5 {

inline constexpr const char* kDemoMiddlewareFolder = "C:\\Z5\\MIDDLEWARE";

struct ProductSpec {
  // "QRA", "QRB" (keys with an edition sub-key) or "QRC" (the keys without one).
  std::string edition;
  std::string version;
};

// "EDITION:VERSION", for example "QRA:5.1"; nullopt with the reason in `why` for anything else.
std::optional<ProductSpec> ParseProductSpec(const std::string& text, std::string& why);

// The registry key of the middleware part for `edition`, below HKEY_LOCAL_MACHINE.
std::string MiddlewareKey(const std::string& edition);

// Success when the machine holds no product yet: none of the product's registry keys (of any
// edition) and no login profile. Otherwise the refusal, naming what is there: setting up a
// product is for a fresh machine or a test computer, never over a product that is installed.
Status CheckNoProduct(const Machine& machine);

// Adds the product to a fresh machine. The demo product's component package list names the demo
// component package "Z5Middleware" with its file; any other product's list has no package.
Status InitProduct(const Machine& machine, const ProductSpec& product, bool demo);

// Adds the demo product to a fresh machine; nothing without `demo`.
Status InitDemoProduct(const Machine& machine, bool demo);

}  // namespace z5
