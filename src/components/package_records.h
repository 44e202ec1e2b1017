// The package and file records of the account set: one row per deployment package (its id given by
// the database, a unique name, the version and when it was saved) and one row per recorded file
// of a package (with the file's content). Saving a package of an existing name updates that row
// and keeps its id; saving a file of the same package and name replaces that file's row.
//
// A package that is saved for the first time stays pending until the run that records it has
// recorded its files and completes it: the readers' list (Packages) leaves pending packages out,
// so a run that dies half-way never shows a package without the files it was about to record.
// The next run of that package completes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "components/database.h"
#include "platform/date_time.h"

namespace z5 {

struct PackageRow {
  int32_t id = 0;
  std::string name;
  std::string version;
  std::string savedAt;  // "YYYY-MM-DD HH:MM:SS"
};

struct FileRecord {
  int32_t packageId = 0;
  std::string fileName;
  std::string targetPath;
  std::string setupType;
  std::string comPackageName;
  std::optional<Bytes> content;  // nothing when no content was handed over
  DateTime recordedAt;
};

struct FileRow {
  int32_t packageId = 0;
  std::string fileName;
  std::string targetPath;
  std::string setupType;
  std::string comPackageName;
  std::optional<int64_t> contentSize;  // nothing when no content is recorded
  std::string recordedAt;
};

class PackageRecords {
 public:
  static constexpr const char* kPackageTable = "z5pav_packages";
  static constexpr const char* kFileTable = "z5pav_files";
  static constexpr const char* kPendingTable = "z5pav_packages_pending";

  // Works on `db`; creates the two tables when they are missing, except on a read-only
  // connection, where missing tables read as no records.
  explicit PackageRecords(Database& db, bool createTables = true);

  // Saves the package and returns its id; a new package is pending until CompletePackage.
  int32_t SavePackage(const std::string& name, const std::string& version, const DateTime& savedAt);
  // Ends the package's first recording: readers see it from now on. A package that is complete
  // already stays so; throws when there is no package of that id.
  void CompletePackage(int32_t packageId);
  // The id of the package of that name, pending or not (the recording run's own lookup); throws
  // Z5Error (kDatabaseError) when there is none.
  int32_t PackageId(const std::string& name);
  // Saves the file; throws when its package does not exist.
  void SaveFile(const FileRecord& file);

  // The complete packages; a pending package is left out.
  std::vector<PackageRow> Packages();
  std::vector<FileRow> Files(int32_t packageId);
  // The recorded content of a file: nothing when the row is missing, Null when no content was
  // recorded, otherwise the bytes.
  std::optional<Variant> FileContent(int32_t packageId, const std::string& fileName);

 private:
  Database& db_;
  bool present_ = true;
  bool pendingPresent_ = true;
};

}  // namespace z5
