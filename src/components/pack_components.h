// The package components: "Z5MPAVInstall.clsPackUpdate" stores a package record and file records
// in the account set that the login properties string names; "Z5MPAVInstall.clsPackInfo" answers
// a package's id. Both raise an error (Z5Error) when the account set cannot take or give the
// record.
#pragma once

#include <cstdint>
#include <string>

#include "platform/collection.h"
#include "platform/machine.h"
#include "platform/variant.h"

namespace z5 {

class IPackUpdate {
 public:
  virtual ~IPackUpdate() = default;
  // Package record: "PackName" (text, not empty) and "Version" (text).
  virtual void SavePack(const std::string& propsString, Collection& packInfo) = 0;
  // File record: "FPackID" (the package's id), "FFileName" (not empty), "FTargetPath",
  // "FSetupType", "FCOMPackName", "FData" (a byte array, or the number 0 for no content) and
  // "FFileDateTime" (when the file was recorded).
  virtual void SaveFile(const std::string& propsString, Collection& fileInfo) = 0;
  // Ends the first recording of the package with that id once its run has recorded its files;
  // until then readers of the account set do not list a package saved for the first time.
  virtual void CompletePack(const std::string& propsString, int32_t packId) = 0;
};

class IPackInfo {
 public:
  virtual ~IPackInfo() = default;
  // The id of the package of that name, as a 32-bit integer.
  virtual Variant GetPackID(const std::string& propsString, std::string& packName) = 0;
};

// The built-in implementations, on the machine's account sets.
class clsPackUpdate : public Object, public IPackUpdate {
 public:
  explicit clsPackUpdate(const Machine& machine) : machine_(machine) {}
  void SavePack(const std::string& propsString, Collection& packInfo) override;
  void SaveFile(const std::string& propsString, Collection& fileInfo) override;
  void CompletePack(const std::string& propsString, int32_t packId) override;

 private:
  const Machine& machine_;
};

class clsPackInfo : public Object, public IPackInfo {
 public:
  explicit clsPackInfo(const Machine& machine) : machine_(machine) {}
  Variant GetPackID(const std::string& propsString, std::string& packName) override;

 private:
  const Machine& machine_;
};

}  // namespace z5
