// clsSavePack: records a deployment package and its files in the logged-in account set through
// the package components, and turns their failures into one logged, localised result line and a
// false (or 0) result. Holds no state: make one, call it, drop it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/collection.h"
#include "platform/context.h"
#include "services/mmts.h"

namespace z5 {

class clsSavePack {
 public:
  clsSavePack(Context& ctx, MMTS& mmts) : ctx_(ctx), mmts_(mmts) {}

  // The package record ("PackName", "Version"); true when the account set took it.
  bool SavePack(Collection& dctPackInfo);
  // The id of the named package in the account set; 0 after a failure.
  int32_t GetPackID(const std::string& PackName);
  // The file record; adds "FData" (the content of the file named by "FilePath": its bytes, or the
  // 16-bit number 0 when it is empty or cannot be read) and "FFileDateTime" (now) to it first.
  // True when the account set took it.
  bool SaveFile(Collection& dctFileInfo);
  // Ends the package's first recording after the run has recorded its files, so that readers of
  // the account set list it from now on; true when the account set took it.
  bool CompletePack(int32_t PackID);

 private:
  using FailureMessage = std::function<std::string(const std::vector<Variant>& args)>;

  Variant ReadFileBytes(const std::string& path);
  // Runs a method's body inside its diagnostic scope. On any error the scope closes as failed and
  // the method's message, formatted with the translated error description, becomes a listed
  // install-log line; the error does not reach the caller. True when the body finished.
  bool Guarded(const std::string& procedure, const std::function<void()>& body,
               const FailureMessage& message);

  Context& ctx_;
  MMTS& mmts_;
};

}  // namespace z5
