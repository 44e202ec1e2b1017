// The shared-properties component "PropsMgr.ShareProps": named values per process id, which the
// platform's programs publish for each other. Plain values live in a SQLite store in the machine
// folder (shared/props.db; on Windows %ProgramData%\Z5PAV\shared\props.db) that every user of
// the machine can write and every process can read;
// object values are references that only the process that stored them can get back.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "components/database.h"
#include "platform/error.h"
#include "platform/machine.h"
#include "platform/variant.h"

namespace z5 {

class IShareProps {
 public:
  virtual ~IShareProps() = default;
  // Stores the value for that process and name, replacing an earlier one.
  virtual void addproperty(int32_t& processId, const std::string& name, const Variant& value) = 0;
  // The stored value; raises an error (5) when nothing is stored under that process and name, or
  // when it is an object of another process.
  virtual Variant GetProperty(int32_t& processId, const std::string& name) = 0;
};

// The object values of one process, shared by every ShareProps object that the process creates.
class SharedObjectTable {
 public:
  void Put(int32_t processId, const std::string& name, ObjectRef object);
  void Remove(int32_t processId, const std::string& name);
  // The object, or null when this process holds none under that process and name.
  ObjectRef Find(int32_t processId, const std::string& name) const;

 private:
  std::map<std::pair<int32_t, std::string>, ObjectRef> objects_;
};

class ShareProps : public Object, public IShareProps {
 public:
  ShareProps(const Machine& machine, std::shared_ptr<SharedObjectTable> objects)
      : machine_(machine), objects_(std::move(objects)) {}

  void addproperty(int32_t& processId, const std::string& name, const Variant& value) override;
  Variant GetProperty(int32_t& processId, const std::string& name) override;

 private:
  Database& Store();
  const Machine& machine_;
  std::shared_ptr<SharedObjectTable> objects_;
  std::unique_ptr<Database> store_;
};

// The host path of the store, and its folder.
std::string SharedPropsStorePath(const Machine& machine);
// Creates the store's folder so that every user of the machine can create and write the store in
// it (a fresh machine does this, since its own folder is writable by its owner only).
Status PrepareSharedPropsStore(const Machine& machine);

}  // namespace z5
