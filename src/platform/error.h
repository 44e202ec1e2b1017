// Error records and the one exception type that carries an error between a step and the error
// path of its procedure.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace z5 {

// The current error record of a procedure: what an error path reads and what a pending error
// keeps while cleanup code runs.
struct ErrRecord {
  int32_t Number = 0;
  std::string Source;
  std::string Description;
  std::string HelpFile;
  int32_t HelpContext = 0;
  // The COM status of an error raised by an outside component (its HRESULT), or 0.
  int32_t HResult = 0;

  void Clear() { *this = ErrRecord{}; }
  bool operator==(const ErrRecord&) const = default;
};

// Raised by a step, caught by the error path of its procedure.
class Z5Error : public std::runtime_error {
 public:
  Z5Error(int32_t number, std::string source, const std::string& description)
      : std::runtime_error(description),
        record_{number, std::move(source), description, {}, 0, 0} {}
  explicit Z5Error(ErrRecord record)
      : std::runtime_error(record.Description), record_(std::move(record)) {}

  const ErrRecord& Record() const { return record_; }
  int32_t Number() const { return record_.Number; }
  const std::string& Description() const { return record_.Description; }
  const std::string& Source() const { return record_.Source; }

 private:
  ErrRecord record_;
};

// Error numbers of the runtime that the program's procedures raise and report.
namespace errnum {
inline constexpr int32_t kInvalidProcedureCall = 5;
inline constexpr int32_t kOverflow = 6;
inline constexpr int32_t kSubscriptOutOfRange = 9;
inline constexpr int32_t kTypeMismatch = 13;
inline constexpr int32_t kBadFileNameOrNumber = 52;
inline constexpr int32_t kFileNotFound = 53;
inline constexpr int32_t kFileAlreadyExists = 58;
inline constexpr int32_t kDiskFull = 61;
inline constexpr int32_t kPermissionDenied = 70;
inline constexpr int32_t kPathFileAccessError = 75;
inline constexpr int32_t kPathNotFound = 76;
inline constexpr int32_t kObjectVariableNotSet = 91;
inline constexpr int32_t kCannotCreateObject = 429;
inline constexpr int32_t kObjectDoesNotSupport = 438;
}  // namespace errnum

// Outcome of an operating-system call made by a helper that never throws. `Win32` is the platform
// error code that callers compare against (2 file not found, 3 path not found, 5 access denied,
// 32 sharing violation, ...); `Text` names the call, its argument and the system's own text, for
// example: open "C:\Z5\A.DLL": Permission denied (13).
struct Status {
  int32_t Win32 = 0;
  int Errno = 0;
  std::string Text;

  bool Ok() const { return Win32 == 0; }
  explicit operator bool() const { return Ok(); }

  static Status Success() { return {}; }
  // Builds the status of a failed call from errno.
  static Status FromErrno(const std::string& call, const std::string& argument, int err);
  static Status Failure(int32_t win32, std::string text) { return {win32, 0, std::move(text)}; }

  // The runtime error number that a procedure raises for this failure (53 file not found,
  // 76 path not found, 70 permission denied, 75 any other access error, ...).
  int32_t ErrNumber() const;
  // Raises this failure as a Z5Error when it is one.
  void ThrowIfFailed(const std::string& source) const;
};

}  // namespace z5
