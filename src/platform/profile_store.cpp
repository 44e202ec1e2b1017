// The profile services: files on host paths, their state on disk from their stamps, the
// inter-process lock from HostFileLock. The same engine on every system.
#include "platform/profile_store.h"

#include <cerrno>
#include <chrono>

#include "platform/host_file_stamp.h"
#include "platform/host_files.h"
#include "platform/profile_file_index.h"

namespace z5 {

namespace {

// File times advance in clock ticks (a few milliseconds; whole seconds on some file systems),
// so another writer may change a file within the tick in which it was read, keeping its size
// and inode. A file read that recently is read again at its next use.
bool ChangedTooRecently(const HostFileStamp& stamp) {
  int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count();
  double age = static_cast<double>(now - stamp.modifiedNs) / 1e9;
  double tick = stamp.coarseTime ? 2.0 : 0.05;
  return age < tick;
}

// A missing file or folder fails with the stamp's status (2 or 3).
bool IsMissing(const Status& s) { return s.Win32 == 2 || s.Win32 == 3; }

Status NotAProfileFile(const std::string& hostPath) {
  return Status::Failure(profile_error::kInvalidData,
                         "read \"" + hostPath + "\": the file holds NUL bytes, not profile text");
}

Status TooLarge(const std::string& hostPath) {
  return Status::Failure(profile_error::kFileTooLarge,
                         "read \"" + hostPath + "\": the file is larger than " +
                             std::to_string(ProfileFile::kMaxSize >> 20) + " MB");
}

// Copies `bytes` (text in `cp`) as a buffer of `bufferSize` would hold it: cut to
// bufferSize - 1 bytes, at the end of the last whole character.
ProfileStore::Text CutText(const CodePage& cp, std::string_view bytes, size_t bufferSize) {
  size_t limit = bufferSize ? bufferSize - 1 : 0;
  size_t keep = bytes.size();
  if (keep > limit) {
    keep = 0;
    while (keep < bytes.size()) {
      size_t n = static_cast<unsigned char>(bytes[keep]) < 0x80 ? 1 : cp.CharLength(bytes, keep);
      if (keep + n > limit) break;
      keep += n;
    }
  }
  ProfileStore::Text out;
  out.count = keep;
  out.text = cp.ToUtf8(bytes.substr(0, keep)).Text;
  return out;
}

// Entries as a buffer of `bufferSize` would hold them: each followed by a NUL, one more NUL at
// the end, whole entries only.
template <typename Entries>
ProfileStore::List FitList(const CodePage& cp, const Entries& entries, size_t bufferSize) {
  ProfileStore::List out;
  for (const auto& raw : entries) {
    std::string_view view(raw);
    if (out.count + view.size() + 2 > bufferSize) {
      out.count = bufferSize >= 2 ? bufferSize - 2 : 0;
      return out;
    }
    out.entries.push_back(cp.ToUtf8(view).Text);
    out.count += view.size() + 1;
  }
  return out;
}

}  // namespace

struct ProfileStore::Entry {
  HostFileStamp disk;  // volume 0, file 0: the file did not exist
  bool trusted = false;
  const CodePage* ansi = nullptr;
  uint64_t used = 0;
  // The file parsed whole, or (a large file that was only read) its index.
  std::unique_ptr<ProfileFile> file;
  std::unique_ptr<ProfileFileIndex> index;

  bool HoldsNul() const { return index ? index->HoldsNul() : file->HoldsNul(); }
  const CodePage& Text() const { return index ? index->Text() : file->Text(); }
};

// The file that AppendKey keeps open, and the state in which this store left it.
struct ProfileStore::Tail {
  std::string hostPath;
  std::string section;
  const CodePage* ansi = nullptr;
  std::string lineEnd;
  HostAppendFile file;  // locked around each append
  bool dirty = false;   // written since the last flush
};

ProfileStore::ProfileStore() : ProfileStore(Options{}) {}
ProfileStore::ProfileStore(Options options) : options_(options) {}
ProfileStore::~ProfileStore() = default;

void ProfileStore::Clear() { entries_.clear(); }

void ProfileStore::Forget(const std::string& hostPath) { entries_.erase(hostPath); }

Status ProfileStore::Load(const std::string& hostPath, const CodePage& ansi, bool missingIsEmpty,
                          Entry*& entry, bool forRead) {
  entry = nullptr;
  HostFileStamp disk;
  if (Status s = StampHostFile(hostPath, disk); !s) {
    Forget(hostPath);
    // A file that is not there (a path through a file is no missing file) reads as empty.
    if (!(IsMissing(s) && s.Errno != ENOTDIR && missingIsEmpty)) return s;
    auto fresh = std::make_unique<Entry>();
    fresh->ansi = &ansi;
    fresh->file = std::make_unique<ProfileFile>(std::string(), ansi);
    entry = fresh.get();
    entries_[hostPath] = std::move(fresh);
    return Status::Success();
  }
  if (disk.folder) return Status::FromErrno("open", hostPath, EISDIR);
  if (static_cast<uint64_t>(disk.size) > ProfileFile::kMaxSize) return TooLarge(hostPath);
  auto found = entries_.find(hostPath);
  if (found != entries_.end()) {
    Entry& e = *found->second;
    if (options_.cache && e.trusted && e.ansi == &ansi && e.disk.SameState(disk) &&
        (e.file || forRead)) {
      e.used = ++clock_;
      entry = &e;
      return e.HoldsNul() ? NotAProfileFile(hostPath) : Status::Success();
    }
  }
  auto fresh = std::make_unique<Entry>();
  fresh->disk = disk;
  fresh->ansi = &ansi;
  fresh->used = ++clock_;
  if (forRead && options_.cache && static_cast<uint64_t>(disk.size) > options_.indexAbove) {
    Status s = ProfileFileIndex::Build(hostPath, ansi, static_cast<uint64_t>(disk.size),
                                       fresh->index, options_.indexPiece);
    if (!s) {
      Forget(hostPath);
      return s;
    }
    fresh->trusted = !ChangedTooRecently(disk);
  } else {
    std::string bytes;
    Status s = ReadHostFile(hostPath, bytes);
    if (!s) {
      Forget(hostPath);
      return s;
    }
    if (bytes.size() > ProfileFile::kMaxSize) return TooLarge(hostPath);  // grew since stat
    fresh->trusted = !ChangedTooRecently(disk) && bytes.size() == static_cast<size_t>(disk.size);
    fresh->file = std::make_unique<ProfileFile>(std::move(bytes), ansi);
  }
  entry = fresh.get();
  entries_[hostPath] = std::move(fresh);
  // Keep a bounded number of files: drop the least recently used one.
  if (entries_.size() > options_.maxFiles) {
    auto oldest = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->second.get() != entry &&
          (oldest == entries_.end() || it->second->used < oldest->second->used))
        oldest = it;
    if (oldest != entries_.end()) entries_.erase(oldest);
  }
  return entry->HoldsNul() ? NotAProfileFile(hostPath) : Status::Success();
}

template <typename Read>
Status ProfileStore::ReadLoaded(const std::string& hostPath, const CodePage& ansi, Read read) {
  for (int attempt = 0;; ++attempt) {
    Entry* e = nullptr;
    if (Status s = Load(hostPath, ansi, false, e, true); !s) return s;
    Status s = read(*e);
    if (s) return s;
    // The file changed under its index (or could not be read): the next call starts afresh.
    Forget(hostPath);
    if (attempt == 1) return s;
  }
}

ProfileStore::Text ProfileStore::DefaultText(const CodePage& ansi, std::string_view defaultValue,
                                             size_t bufferSize, Status lastError) {
  defaultValue = UpToNul(defaultValue);
  while (!defaultValue.empty() && defaultValue.back() == ' ') defaultValue.remove_suffix(1);
  Text out = CutText(ansi, ansi.FromUtf8(defaultValue).Text, bufferSize);
  out.lastError = std::move(lastError);
  return out;
}

ProfileStore::Text ProfileStore::GetString(const std::string& hostPath, const CodePage& ansi,
                                           std::string_view section, std::string_view key,
                                           std::string_view defaultValue, size_t bufferSize) {
  const CodePage* text = nullptr;
  std::optional<std::string_view> value;
  Status s = ReadLoaded(hostPath, ansi, [&](Entry& e) {
    text = &e.Text();
    if (e.index) return e.index->Value(UpToNul(section), UpToNul(key), value);
    value = e.file->Value(UpToNul(section), UpToNul(key));
    return Status::Success();
  });
  if (!s) return DefaultText(ansi, defaultValue, bufferSize, std::move(s));
  if (!value) return DefaultText(ansi, defaultValue, bufferSize, Status::Success());
  return CutText(*text, *value, bufferSize);
}

ProfileStore::List ProfileStore::GetSectionNames(const std::string& hostPath, const CodePage& ansi,
                                                 size_t bufferSize) {
  const CodePage* text = nullptr;
  std::vector<std::string> names;
  Status s = ReadLoaded(hostPath, ansi, [&](Entry& e) {
    text = &e.Text();
    if (e.index) return e.index->SectionNames(names);
    for (std::string_view name : e.file->SectionNames()) names.emplace_back(name);
    return Status::Success();
  });
  if (!s) return {{}, 0, std::move(s)};
  return FitList(*text, names, bufferSize);
}

ProfileStore::List ProfileStore::GetSection(const std::string& hostPath, const CodePage& ansi,
                                            std::string_view section, size_t bufferSize) {
  const CodePage* text = nullptr;
  std::optional<std::vector<std::string>> lines;
  Status s = ReadLoaded(hostPath, ansi, [&](Entry& e) {
    text = &e.Text();
    if (e.index) return e.index->SectionLines(UpToNul(section), lines);
    lines = e.file->SectionLines(UpToNul(section));
    return Status::Success();
  });
  if (!s) return {{}, 0, std::move(s)};
  if (!lines) return {};
  return FitList(*text, *lines, bufferSize);
}

template <typename Edit, typename Written>
Status ProfileStore::Change(const std::string& hostPath, const CodePage& ansi, Edit edit,
                            Written written) {
  HostFileLock lock(hostPath);
  // No lock file: a missing folder fails as the platform fails; a folder that cannot be written
  // is left to the write itself, which may still append to a writable file.
  if (!lock.Result() && IsMissing(lock.Result())) {
    HostFileStamp missing;
    Status s = StampHostFile(hostPath, missing);
    return s ? lock.Result() : s;
  }
  Entry* e = nullptr;
  if (Status s = Load(hostPath, ansi, true, e); !s) return s;
  Status s = Write(hostPath, *e, edit(*e->file));
  if (s) written();
  return s;
}

template <typename Edit>
Status ProfileStore::Change(const std::string& hostPath, const CodePage& ansi, Edit edit) {
  return Change(hostPath, ansi, edit, [] {});
}

Status ProfileStore::Write(const std::string& hostPath, Entry& entry, ProfileChange change) {
  ProfileFile& file = *entry.file;
  if (change.kind == ProfileChange::Kind::kNone) return Status::Success();
  // A read-only file is refused as the platform refuses it; a rename would otherwise replace
  // it, and an administrator could append to it.
  HostFileStamp before;
  if (StampHostFile(hostPath, before) && before.readOnly)
    return Status::Failure(5, "write \"" + hostPath + "\": the file is read-only");
  if (change.kind == ProfileChange::Kind::kAppend && !options_.append)
    change = {ProfileChange::Kind::kRewrite, file.Bytes() + change.bytes};
  if (change.kind == ProfileChange::Kind::kAppend) {
    size_t before = file.Bytes().size();
    Status s = AppendHostFile(hostPath, change.bytes);
    if (!s) {
      // Take back what part of the line may have reached the file.
      // When that fails the file keeps a cut line; it is read again at its next use.
      TruncateHostFile(hostPath, before);
      Forget(hostPath);
      return s;
    }
  } else if (Status s = WriteHostFileAtomic(hostPath, change.bytes, temps_); !s) {
    Forget(hostPath);
    return s;
  }
  file.Apply(std::move(change));
  // Our own write, under the lock: the file is what the model holds. Another writer changes the
  // size (an append) or the inode (a rewrite renames a new file over it).
  HostFileStamp after;
  if (!StampHostFile(hostPath, after) || static_cast<size_t>(after.size) != file.Bytes().size()) {
    Forget(hostPath);
    return Status::Success();
  }
  entry.disk = after;
  entry.trusted = true;
  return Status::Success();
}

Status ProfileStore::WriteString(const std::string& hostPath, const CodePage& ansi,
                                 std::string_view section, std::string_view key,
                                 std::optional<std::string_view> value) {
  section = UpToNul(section);
  key = UpToNul(key);
  if (!IsWritableSectionName(section) || !IsWritableKeyName(key))
    return Status::Failure(profile_error::kInvalidParameter,
                           "write \"" + hostPath + "\": the name [" + std::string(section) + "] " +
                               std::string(key) + " cannot be written to a profile file");
  if (!value)
    return Change(hostPath, ansi, [&](ProfileFile& f) { return f.DeleteKey(section, key); });
  std::string line = OneLineValue(UpToNul(*value));
  return Change(hostPath, ansi, [&](ProfileFile& f) { return f.SetValue(section, key, line); });
}

Status ProfileStore::AppendKey(const std::string& hostPath, const CodePage& ansi,
                               std::string_view section, std::string_view key,
                               std::string_view value) {
  section = UpToNul(section);
  key = UpToNul(key);
  if (!IsWritableSectionName(section) || !IsWritableKeyName(key))
    return WriteString(hostPath, ansi, section, key, value);  // refused there
  const std::string line = OneLineValue(UpToNul(value));
  if (tail_ && tail_->hostPath == hostPath && tail_->ansi == &ansi && tail_->section == section) {
    Status s;
    if (AppendToTail(ProfileKeyLine(ansi, key, line, tail_->lineEnd), s)) return s;
  }
  if (tail_) Flush(tail_->hostPath, true);
  bool appended = false;
  std::string lineEnd;
  Status s = Change(
      hostPath, ansi,
      [&](ProfileFile& f) {
        ProfileChange change = f.SetValue(section, key, line);
        // Only a file in the machine's code page is kept open (a UTF-8 file's text would need
        // its own code page object).
        appended = change.kind == ProfileChange::Kind::kAppend && &f.Text() == &ansi;
        lineEnd = f.LineEnd();
        return change;
      },
      [&] {
        if (appended) OpenTail(hostPath, ansi, section, lineEnd);
      });
  // The open file is written through the descriptor from now on: its lines need not stay in
  // memory (a later read parses it again).
  if (tail_) Forget(hostPath);
  return s;
}

void ProfileStore::OpenTail(const std::string& hostPath, const CodePage& ansi,
                            std::string_view section, const std::string& lineEnd) {
  auto tail = std::make_unique<Tail>();
  if (!tail->file.Open(hostPath)) return;
  tail->hostPath = hostPath;
  tail->section = std::string(section);
  tail->ansi = &ansi;
  tail->lineEnd = lineEnd;
  tail_ = std::move(tail);
}

bool ProfileStore::AppendToTail(const std::string& line, Status& status) {
  Tail& t = *tail_;
  if (!t.file.Lock()) return false;
  // Another writer appends (the size changes) or renames a new file over it (the identity
  // changes).
  bool same = t.file.Unchanged();
  if (same) {
    status = t.file.Write(line);
    if (status)
      t.dirty = true;
    else if (!t.file.CutBack())
      same = false;  // the file keeps a cut line: the next key goes the long way
  }
  t.file.Unlock();
  return same;
}

Status ProfileStore::Flush(const std::string& hostPath, bool close) {
  if (!tail_ || tail_->hostPath != hostPath) return Status::Success();
  Status s;
  if (tail_->dirty) s = tail_->file.Flush();
  tail_->dirty = false;
  if (close) tail_.reset();
  return s;
}

Status ProfileStore::WriteSection(const std::string& hostPath, const CodePage& ansi,
                                  std::string_view section,
                                  const std::optional<std::vector<std::string>>& lines) {
  section = UpToNul(section);
  if (!IsWritableSectionName(section))
    return Status::Failure(profile_error::kInvalidParameter,
                           "write \"" + hostPath + "\": the section name [" + std::string(section) +
                               "] cannot be written to a profile file");
  if (!lines)
    return Change(hostPath, ansi, [&](ProfileFile& f) { return f.DeleteSection(section); });
  std::vector<std::string> oneLine;
  for (const std::string& l : *lines) oneLine.push_back(OneLineValue(UpToNul(l)));
  return Change(hostPath, ansi, [&](ProfileFile& f) { return f.SetSection(section, oneLine); });
}

}  // namespace z5
