/*
 * Turns the exception in flight into an error record. RunWorkProcedure runs a procedure body so
 * that a failure is logged and reported as false, and the caller's error record is restored
 * afterwards.
 */
#include "services/error_handling.h"

#include <new>

namespace z5 {

ErrRecord CaughtError() {
  try {
    // Rethrows the exception being handled, so this may only be called inside a catch block.
    throw;
  } catch (const Z5Error& e) {
    return e.Record();
  } catch (const std::bad_alloc&) {
    return {7, "Z5PAVInstall", "Out of memory", {}, 0};
  } catch (const std::exception& e) {
    return {51, "Z5PAVInstall", std::string("Internal error: ") + e.what(), {}, 0};
  } catch (...) {
    return {51, "Z5PAVInstall", "Internal error", {}, 0};
  }
}

bool RunWorkProcedure(
    Context& ctx, const std::string& procedure, const std::function<void()>& body,
    const std::function<std::string(const std::string& description)>& failureLine) {
  DiagnosticScope scope(ctx.trace, procedure);
  const ErrRecord callerError = ctx.Err;
  try {
    body();
    scope.Done();
    return true;
  } catch (...) {
    ctx.Err = CaughtError();
    scope.Failed();
    ctx.steps.LogFailure(failureLine(ctx.lang.LoadLangString(ctx.Err.Description)), true);
    ctx.Err = callerError;
    return false;
  }
}

}  // namespace z5
