// clsFile: the traces an installed file leaves: its copy in the package's knowledge-base folder,
// its record in the account set and, for a registered component, the install record file.
#include "deploy/cls_file.h"
#include "deploy/entry_names.h"
#include "platform/path_function.h"
#include "platform/text.h"
#include "services/save_pack.h"

namespace z5 {

namespace {

// Error source of every failure raised in this file.
constexpr const char* kSource = "Z5PAVInstall.clsFile";

// Creates the folder (one level) unless it exists.
void EnsureFolder(const FileSystem& files, const std::string& folder) {
  // Creates one level only: the parent must exist, which is why CopyFileToZ5PAV creates the root
  // before the package folder.
  if (!files.FolderExists(folder)) files.CreateFolder(folder).ThrowIfFailed(kSource);
}

// Writes one value of a profile file; a write that failed is raised with the reader's text.
void WriteProfileValue(clsINI& ini, const std::string& value) {
  ini.Value(value);
  // A non-empty description is the only failure signal; it is raised with line breaks removed and
  // blanks trimmed.
  if (!ini.ErrorDescription().empty())
    throw Z5Error(errnum::kPathFileAccessError, kSource,
                  "\"" + ini.Filename() +
                      "\": " + TrimBlanks(ReplaceAll(ini.ErrorDescription(), "\r\n", "")));
}

}  // namespace

void clsFile::CopyFileToZ5PAV(const std::string& filePath) {
  Guarded(
      "Z5PAVInstall.clsFile.CopyFileToZ5PAV",
      [&] {
        // For a middleware folder of "D:\MW" this gives "D:\MW\Z5PAV\"; a marker such as "PATH NOT
        // FOUND" gives a relative path, which the next check rejects.
        const std::string root = AddBackslash(services_.ProductPaths[0]) + "Z5PAV\\";
        if (!IsFullPath(root))
          Fail(ctx_.lang.FormatLangString("文件夹 %1 无法解析为完整的路径", {root}));
        EnsureFolder(ctx_.files, root);
        // An empty package name skips the name check, and the archive folder is then built on the
        // root itself.
        if (!packName_.empty()) RequirePlainName(packName_);
        const std::string folder = root + packName_ + "\\";
        EnsureFolder(ctx_.files, folder);
        std::string errText;
        // Forced: an existing archive copy is replaced without asking the overwrite policy.
        if (!CopyNow(filePath, folder + targetName_, errText, true))
          Fail(ctx_.lang.FormatLangString("复制文件到Z5PAV知识库出错:%1 ", {errText}));
      },
      [&](const std::string& description) {
        return ctx_.lang.FormatLangString("拷贝文件 %1 时出现错误:%2", {filePath, description});
      });
}

void clsFile::SaveFileToDB(const std::string& filePath) {
  Guarded(
      "Z5PAVInstall.clsFile.SaveFileToDB",
      [&] {
        Collection dctFileInfo;
        dctFileInfo.Set("FPackID", packId_);
        dctFileInfo.Set("FFileName", targetName_);
        dctFileInfo.Set("FTargetPath", targetPath_);
        // VBR takes precedence over COM, and an entry with neither flag is recorded as
        // SelfRegisted.
        dctFileInfo.Set("FSetupType", registedVbr_ ? "VBR" : registedCom_ ? "COM" : "SelfRegisted");
        dctFileInfo.Set("FCOMPackName", comPackName_);
        dctFileInfo.Set("FilePath", filePath);
        // Its failures are logged by the record service itself.
        clsSavePack(ctx_, services_.mmts).SaveFile(dctFileInfo);
      },
      [&](const std::string& description) {
        return ctx_.lang.FormatLangString("保存文件 %1 到账套时出现错误: %2",
                                          {filePath, description});
      });
}

void clsFile::WriteInsIni(const std::string& filePath) {
  Guarded(
      "Z5PAVInstall.clsFile.WriteInsIni",
      [&] {
        const std::string edition = services_.mmts.GetZ5Version();
        // Edition "QRC" reads the base key; any other edition, for example "X", reads the subkey
        // "...\VXMIDDLEWARE\X".
        const std::string key =
            edition == "QRC" ? std::string("HKEY_LOCAL_MACHINE\\SOFTWARE\\VORANTE\\VXMIDDLEWARE")
                             : "HKEY_LOCAL_MACHINE\\SOFTWARE\\VORANTE\\VXMIDDLEWARE\\" + edition;
        const std::string serial = ctx_.registry.Read(key, "SerialNO", "");

        const std::string path = services_.ProductPaths[0] + "\\PAVInsCOM.ini";
        // The check applies to the middleware folder itself, before any file below it is read or
        // written.
        if (!IsFullPath(services_.ProductPaths[0]))
          Fail(ctx_.lang.FormatLangString("文件夹 %1 无法解析为完整的路径",
                                          {services_.ProductPaths[0]}));
        clsINI record(ctx_);
        record.Filename(path);
        record.Default("");
        record.SectionKey("Common");
        record.ValueKey("SerialNO");
        const std::string stored = record.Value();
        // An empty stored serial is written; one that differs ignoring case deletes the file
        // first, so all earlier file sections go with it; an equal one is kept.
        if (stored.empty()) {
          WriteProfileValue(record, serial);
        } else if (!EqualsNoCase(stored, serial)) {
          // Another middleware installation: what the file says belongs to it and is discarded.
          ctx_.files.DeleteFile(path).ThrowIfFailed(kSource);
          WriteProfileValue(record, serial);
        }

        DateTime modified;
        ctx_.files.FileDateTime(filePath, modified).ThrowIfFailed(kSource);
        // One section per file name, so a later install of the same name replaces its FileDatetime
        // value.
        record.SectionKey(GetFileName(filePath));
        record.ValueKey("FileDatetime");
        WriteProfileValue(record, modified.GeneralText());
      },
      [&](const std::string& description) {
        return ctx_.lang.FormatLangString("写安装文件 %1 的配置信息出错，原因: %2",
                                          {GetFileName(filePath), description});
      });
}

}  // namespace z5
