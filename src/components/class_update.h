// The batch component "Z5MClass.ClassUpdate": runs a list of statement batches (an SQL script cut
// at its GO lines) against the account set that a login properties string names.
#pragma once

#include <functional>
#include <string>

#include "platform/machine.h"
#include "platform/variant.h"

namespace z5 {

class IClassUpdate {
 public:
  virtual ~IClassUpdate() = default;
  // Runs every batch of `statements` (an array from index 0) against the account set named by
  // `connection`; signals failure only by raising an error. The result carries nothing.
  virtual Variant UpdateBatch(std::string& connection, TextArray& statements) = 0;
};

// The built-in batch runner. Blank elements are skipped; every other element is split into its
// statements, and all statements of all batches of one call run in one transaction, rolled back
// at the first failure. The error raised names the batch's number (its position in the list,
// from 1) and holds the database's own message. Every call, whatever its end, adds one row to the
// account set's batch history (batch_history.h).
class ClassUpdate : public Object, public IClassUpdate {
 public:
  // `userName` gives the name recorded in the history (the logged-in user); when it is missing or
  // gives "", the operating-system account that runs the program is recorded.
  ClassUpdate(const Machine& machine, std::function<std::string()> userName)
      : machine_(machine), userName_(std::move(userName)) {}

  Variant UpdateBatch(std::string& connection, TextArray& statements) override;

 private:
  const Machine& machine_;
  std::function<std::string()> userName_;
};

}  // namespace z5
