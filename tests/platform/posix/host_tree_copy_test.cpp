// The copy of a folder tree for a throw-away machine, the walk over its files and its removal:
// what the copy says of its files is what the copy holds, a root given through a link is copied as
// what it names, the walk stays out of skipped folders and links, and the removal takes read-only
// folders but never what a link names, nor changes the folder that holds the tree.
#include "platform/host_tree_copy.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "support/temp_dir.h"

namespace z5 {
namespace {

namespace fs = std::filesystem;

using Files = std::map<std::string, HostFileFacts>;

HostFileFacts Lstat(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return {st.st_size, st.st_mtim.tv_sec, static_cast<uint32_t>(st.st_mode & 07777),
          static_cast<uint64_t>(st.st_ino)};
}

bool Same(const HostFileFacts& a, const HostFileFacts& b) {
  return a.size == b.size && a.mtime == b.mtime && a.mode == b.mode && a.inode == b.inode;
}

// A small tree: files in two levels, a read-only file, a read-only folder and a link.
void MakeTree(const std::string& root) {
  fs::create_directories(root + "/A/B");
  test::WriteText(root + "/TOP.INI", "top\n");
  test::WriteText(root + "/A/DATA.BIN", "data\n");
  test::WriteText(root + "/A/RO.TXT", "read only\n");
  chmod((root + "/A/RO.TXT").c_str(), 0444);
  test::WriteText(root + "/A/B/DEEP.TXT", "deep\n");
  fs::create_symlink("../TOP.INI", root + "/A/LINK.INI");
  struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  utimensat(AT_FDCWD, (root + "/A/DATA.BIN").c_str(), old, AT_SYMLINK_NOFOLLOW);
  chmod((root + "/A/B").c_str(), 0555);
}

TEST(HostTreeCopy, TellsEachFileOfTheCopyAsTheCopyHoldsIt) {
  test::TempDir dir;
  MakeTree(dir / "from");
  // Given through a link, the root is copied as the folder that the link names.
  fs::create_symlink(dir / "from", dir / "via");
  Files seen;
  TreeCopyStats stats;
  TreeCopyOptions options;
  options.linkable = [](const std::string& relative) { return relative != "TOP.INI"; };
  options.seen = [&seen](const std::string& relative, const HostFileFacts& f) {
    seen[relative] = f;
  };
  options.stats = &stats;
  ASSERT_TRUE(CopyHostTree(dir / "via", dir / "to", options));
  ASSERT_FALSE(fs::is_symlink(dir / "to"));

  Files held;
  for (const auto& e : fs::recursive_directory_iterator(dir / "to"))
    if (e.is_regular_file() && !e.is_symlink())
      held[fs::relative(e.path(), dir / "to").string()] = Lstat(e.path());
  ASSERT_EQ(seen.size(), 4u);
  ASSERT_EQ(held.size(), seen.size());
  for (const auto& [relative, facts] : held)
    EXPECT_TRUE(seen.count(relative) && Same(seen[relative], facts)) << relative;
  EXPECT_EQ(held["A/DATA.BIN"].mtime, 1000000000);
  EXPECT_EQ(held["A/RO.TXT"].mode, 0444u);
  // Neither the file that may not be linked nor the read-only one shares the original's inode.
  EXPECT_NE(held["TOP.INI"].inode, Lstat(dir / "from/TOP.INI").inode);
  EXPECT_NE(held["A/RO.TXT"].inode, Lstat(dir / "from/A/RO.TXT").inode);
  EXPECT_EQ(stats.files, 4);
  EXPECT_EQ(fs::read_symlink(dir / "to/A/LINK.INI"), "../TOP.INI");
  EXPECT_EQ(Lstat(dir / "to/A/B").mode, 0555u);

  // A single file, also through a link, is copied as a file.
  fs::create_symlink(dir / "from/A/DATA.BIN", dir / "data-link");
  ASSERT_TRUE(CopyHostTree(dir / "data-link", dir / "one.bin"));
  EXPECT_FALSE(fs::is_symlink(dir / "one.bin"));
  EXPECT_EQ(test::ReadText(dir / "one.bin"), "data\n");
  EXPECT_FALSE(CopyHostTree(dir / "missing", dir / "none"));
  chmod((dir / "from/A/B").c_str(), 0755);
  chmod((dir / "to/A/B").c_str(), 0755);
}

TEST(HostTreeCopy, ListsFilesButSkippedFoldersAndLinks) {
  test::TempDir dir;
  MakeTree(dir / "tree");
  fs::create_directories(dir / "outside");
  test::WriteText(dir / "outside/FAR.TXT", "far\n");
  fs::create_symlink(dir / "outside", dir / "tree/FAR");
  Files listed;
  ASSERT_TRUE(ListHostFiles(
      dir / "tree", [](const std::string& relative) { return relative == "A/B"; },
      [&listed](const std::string& relative, const HostFileFacts& f) { listed[relative] = f; }));
  std::vector<std::string> names;
  for (const auto& [relative, facts] : listed) names.push_back(relative);
  EXPECT_EQ(names, (std::vector<std::string>{"A/DATA.BIN", "A/RO.TXT", "TOP.INI"}));
  EXPECT_TRUE(Same(listed["A/RO.TXT"], Lstat(dir / "tree/A/RO.TXT")));
  EXPECT_FALSE(ListHostFiles(dir / "missing", {}, [](const std::string&, const HostFileFacts&) {}));
  chmod((dir / "tree/A/B").c_str(), 0755);
}

TEST(HostTreeCopy, RemovesReadOnlyFoldersButNotWhatALinkNames) {
  test::TempDir dir;
  test::OpenToAll(dir.Path());
  fs::create_directories(dir / "outside");
  test::WriteText(dir / "outside/KEEP.TXT", "keep\n");
  chmod((dir / "outside").c_str(), 0777);
  chmod((dir / "outside/KEEP.TXT").c_str(), 0666);
  fs::create_directories(dir / "work");
  chmod((dir / "work").c_str(), 0777);
  // As a user whom permission bits hold back (root passes them by).
  const std::string work = dir / "work", outside = dir / "outside";
  EXPECT_EQ(test::RunUnprivileged([&] {
              const std::string tree = work + "/tree";
              MakeTree(tree);
              fs::create_directories(tree + "/SHUT");
              test::WriteText(tree + "/SHUT/IN.TXT", "in\n");
              chmod((tree + "/SHUT").c_str(), 0);
              fs::create_symlink(outside, tree + "/A/OUT");
              if (!RemoveHostTree(tree)) return 1;
              if (fs::exists(tree)) return 2;
              if (!RemoveHostTree(tree)) return 3;  // gone already: no failure
              // The folder that holds the tree is not made writable to let it go.
              fs::create_directories(work + "/held/tree/IN");
              chmod((work + "/held").c_str(), 0555);
              if (RemoveHostTree(work + "/held/tree")) return 4;
              struct stat st {};
              return stat((work + "/held").c_str(), &st) == 0 && (st.st_mode & 07777) == 0555 ? 0
                                                                                              : 5;
            }),
            0);
  EXPECT_EQ(test::ReadText(dir / "outside/KEEP.TXT"), "keep\n");
}

}  // namespace
}  // namespace z5
