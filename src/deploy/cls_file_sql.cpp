// clsFile: running an SQL script against the account set.
#include "components/class_update.h"
#include "deploy/cls_file.h"
#include "deploy/sql_batches.h"
#include "platform/path_function.h"
#include "platform/text.h"
#include "services/error_handling.h"

namespace z5 {

bool clsFile::ExecuteSqlFile(const std::string& connection, const std::string& scriptPath,
                             std::string* why) {
  try {
    // Only an ordinary file of that name counts (the directory search finds no folders).
    if (!EqualsNoCase(GetFileName(scriptPath), ctx_.files.FindFileName(scriptPath)))
      throw Z5Error(errnum::kFileNotFound, "Z5PAVInstall.clsFile",
                    "File not found: \"" + scriptPath + "\"");
    std::string ansi;
    ctx_.files.ReadFile(scriptPath, ansi).ThrowIfFailed("Z5PAVInstall.clsFile");
    TextArray statements = SplitSqlBatches(ctx_.machine.Ansi().ToUtf8(ansi).Text);
    std::string props = connection;
    ctx_.factory.CreateAs<IClassUpdate>("Z5MClass.ClassUpdate")->UpdateBatch(props, statements);
    return true;
  } catch (...) {
    if (why) *why = CaughtError().Description;
    return false;
  }
}

}  // namespace z5
