/*
 * Publishes a console function file: it reads and parses the file at the source path, and returns
 * false with the parser's problems as messages when there are any. Otherwise it writes every
 * function through a publishing store inside one transaction, stamped with the publishing user and
 * one shared time. After the commit it notes each function's change in the changed-ID collection
 * and appends one localized message per function. The messages argument is set to the new list
 * before anything can fail.
 */
#include "components/deploy_wizard.h"

#include "components/account_set.h"
#include "components/console_function_file.h"
#include "components/message_list.h"
#include "platform/error.h"
#include "platform/file_system.h"

namespace z5 {

Variant ClsDeploywizard::DeployToVXMain(std::string& sourcePath,
                                        std::shared_ptr<Collection>& dctIDChanged,
                                        ObjectRef& messages) {
  // The list is handed out first, so a failed read or parse still leaves the caller a list that
  // says why.
  auto list = std::make_shared<MessageList>();
  messages = list;

  std::string text;
  if (Status s = FileSystem(machine_).ReadFile(sourcePath, text); !s) {
    list->Append(lang_.FormatLangString("无法读取主控台功能文件 %1：%2", {sourcePath, s.Text}));
    return false;
  }
  ConsoleFunctionFile file = ParseConsoleFunctionFile(text, sourcePath, lang_);
  for (std::string& problem : file.problems) list->Append(std::move(problem));
  // Any parse problem refuses the whole file, and nothing has been written at that point.
  if (!file.problems.empty()) return false;

  // A missing callback counts as an empty properties string. Both mean there is no session and
  // raise an error instead of returning false.
  const std::string props = propsString_ ? propsString_() : "";
  if (props.empty())
    throw Z5Error(errnum::kObjectVariableNotSet, "Z5ClassDeploy.ClsDeploywizard",
                  "there is no logged-in session to publish the console functions into");
  const std::string user = PublishingUser(userName_);
  auto db = OpenAccountSet(props, machine_);
  PublishingStore store(*db);
  std::vector<PublishChange> changes;
  {
    Transaction tx(*db);
    const DateTime now = DateTime::Now();
    for (ConsoleFunctionRow& row : file.functions) {
      row.publishedBy = user;
      changes.push_back(store.PublishFunction(row, now));
    }
    // If a PublishFunction call throws, Commit is never reached and no change is noted or
    // reported.
    tx.Commit();
  }
  // changes[i] belongs to file.functions[i] because one change was pushed per function, in order;
  // for example, the third function's ID is noted with changes[2].
  for (size_t i = 0; i < changes.size(); ++i) {
    const std::string& id = file.functions[i].id;
    NoteChanged(dctIDChanged, "Function:" + id, changes[i]);
    switch (changes[i]) {
      case PublishChange::kAdded:
        list->Append(lang_.FormatLangString("新增主控台功能 %1", {id}));
        break;
      case PublishChange::kUpdated:
        list->Append(lang_.FormatLangString("更新主控台功能 %1", {id}));
        break;
      case PublishChange::kUnchanged:
        list->Append(lang_.FormatLangString("主控台功能 %1 没有变化", {id}));
        break;
    }
  }
  return true;
}

}  // namespace z5
