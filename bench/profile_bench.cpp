// Speed and memory of the profile services:
//  - 10,000 reads of different keys from a 2,000-line file, with the cache and without it (every
//    call reads and parses the file again, as the platform's own services do);
//  - new keys written into the last section of a file of 1,000 and of 100,000 lines (appended),
//    and of 100,000 lines with a full crash-safe rewrite per write;
//  - the memory that a parsed 100,000-line file holds, and the peak while it is read; the same
//    for a 100 MB file.
//  - the install log's step at 100,000 lines: a new key through the file kept open, flushed at
//    the end of every entry of 14 steps, as the install run writes it;
// Where the system has profile functions of its own (Windows), the reads and the new keys also
// run through them, into a 50,000-line file for the writes, beside the engine.
// Files go to the system's temporary folder ($TMPDIR, default /tmp, on Linux): the figures include
// the disk's flushes. After the table, the program prints the ratios that the targets speak of.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "platform/code_page.h"
#include "platform/host_files.h"
#include "platform/profile_store.h"
#include "platform_profile.h"

namespace z5::bench {
namespace {

// A temporary folder for one benchmark's files, removed at the end.
class Folder {
 public:
  Folder() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / ("z5bench-" + std::to_string(random()));
    std::filesystem::create_directory(path_);
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A line as the install log holds it.
std::string LogLine(int i) {
  return "Step " + std::to_string(i) + "=Copied C:\\Z5\\Z5PAV\\PKG\\MODULE" + std::to_string(i) +
         ".DLL to C:\\Program Files\\Vorante\\Middleware\\BIN\r\n";
}

// Writes a file and dates it a minute back, so that it counts as settled on disk.
void WriteSettled(const std::string& path, const std::string& content) {
  WriteHostFileAtomic(path, content);
  std::filesystem::last_write_time(
      path, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
}

// 2,000 lines: 100 sections of a header and 19 keys.
struct ReadFixture {
  ReadFixture() {
    std::string text;
    for (int s = 0; s < 100; ++s) {
      text += "[Entry" + std::to_string(s) + "]\r\n";
      for (int k = 0; k < 19; ++k) {
        text += "Key" + std::to_string(k) + "=value of key " + std::to_string(k) + "\r\n";
        keys.emplace_back("Entry" + std::to_string(s), "Key" + std::to_string(k));
      }
    }
    WriteSettled(file, text);
  }
  Folder folder;
  std::string file = folder.File("list.ini");
  std::vector<std::pair<std::string, std::string>> keys;
};

void ReadKeys(benchmark::State& state, bool cache) {
  ReadFixture fx;
  CodePage cp(936);
  ProfileStore store(ProfileStore::Options{.cache = cache});
  size_t next = 0;
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) {
      const auto& [section, key] = fx.keys[next++ % fx.keys.size()];
      benchmark::DoNotOptimize(store.GetString(fx.file, cp, section, key, "", 255));
    }
  }
  state.counters["per_read"] =
      benchmark::Counter(10000.0 * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The same reads through the platform's own profile functions.
void PlatformReadKeys(benchmark::State& state) {
  ReadFixture fx;
  size_t next = 0;
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) {
      const auto& [section, key] = fx.keys[next++ % fx.keys.size()];
      benchmark::DoNotOptimize(PlatformProfileGet(fx.file, section, key));
    }
  }
}

// An install log of `lines` lines in one section, in `folder`.
std::string LogFile(const Folder& folder, int lines) {
  std::string file = folder.File("Z5PAVINSTALL.LOG");
  std::string text = "[Run 1]\r\n";
  for (int i = 1; i < lines; ++i) text += LogLine(i);
  WriteSettled(file, text);
  return file;
}

// How each iteration writes its new key.
enum class Way {
  kRewrite,  // WriteString with appending off: the whole file rewritten crash-safely
  kAppend,   // WriteString: appended and flushed at once
  kLogStep,  // AppendKey, as the install log writes a step: flushed after every 14th step (the
             // steps of one plain entry)
};

// Each iteration writes one new key into the last section of a file of `lines` lines.
void WriteKeys(benchmark::State& state, int lines, Way way) {
  Folder folder;
  std::string file = LogFile(folder, lines);
  CodePage cp(936);
  ProfileStore store(ProfileStore::Options{.append = way != Way::kRewrite});
  // The run has read the file already (parsing 100,000 lines takes some milliseconds once).
  store.GetString(file, cp, "Run 1", "Step 1", "", 255);
  const std::string value = "Copied C:\\Z5\\Z5PAV\\PKG\\A.DLL to C:\\Windows\\system32";
  int step = lines;
  for (auto _ : state) {
    const std::string key = "Step " + std::to_string(step++);
    Status s = way == Way::kLogStep ? store.AppendKey(file, cp, "Run 1", key, value)
                                    : store.WriteString(file, cp, "Run 1", key, value);
    if (!s) state.SkipWithError(s.Text.c_str());
    if (way == Way::kLogStep && step % 14 == 0) store.Flush(file, false);
  }
  store.Flush(file, true);
  state.counters["lines_at_end"] = step;
}

// The same new keys through the platform's own profile functions.
void PlatformWriteKeys(benchmark::State& state, int lines) {
  Folder folder;
  std::string file = LogFile(folder, lines);
  PlatformProfileGet(file, "Run 1", "Step 1");
  int step = lines;
  for (auto _ : state) {
    if (!PlatformProfileWrite(file, "Run 1", "Step " + std::to_string(step++),
                              "Copied C:\\Z5\\Z5PAV\\PKG\\A.DLL to C:\\Windows\\system32"))
      state.SkipWithError("the platform's write failed");
  }
  state.counters["lines_at_end"] = step;
}

// The memory that a parsed file holds, and the peak while it is read, against the file's size.
void Memory(benchmark::State& state, const std::string& text) {
  Folder folder;
  std::string file = folder.File("big.ini");
  WriteSettled(file, text);
  CodePage cp(936);
  size_t held = 0, peak = 0;
  for (auto _ : state) {
    size_t base = HeapInUse();
    ResetPeak();
    ProfileStore store;
    benchmark::DoNotOptimize(store.GetString(file, cp, "Run 1", "Step 7", "", 255));
    held = HeapInUse() - base;
    peak = HeapPeak() - base;
  }
  double size = static_cast<double>(text.size());
  state.counters["file_MB"] = size / 1e6;
  state.counters["cache_MB"] = static_cast<double>(held) / 1e6;
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["cache_per_file_byte"] = static_cast<double>(held) / size;
  state.counters["peak_per_file_byte"] = static_cast<double>(peak) / size;
}

std::string LogText(size_t bytes) {
  std::string text = "[Run 1]\r\n";
  for (int i = 1; text.size() < bytes; ++i) text += LogLine(i);
  return text;
}

// Prints the table as usual, then the ratios between the runs.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.iterations > 0)
        seconds_[r.benchmark_name()] = r.real_accumulated_time / static_cast<double>(r.iterations);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n");
    Ratio("10,000 reads, cache off / cache on", "Read10000Keys/uncached", "Read10000Keys/cached");
    Ratio("new key per write, 100,000 / 1,000 lines (appended)", "AppendKey/lines:100000",
          "AppendKey/lines:1000");
    Ratio("new key per write at 100,000 lines, full rewrite / append", "RewriteKey/lines:100000",
          "AppendKey/lines:100000");
    Ratio("log step at 100,000 lines, flushed per write / per entry", "AppendKey/lines:100000",
          "LogStep/lines:100000");
    // The platform's own profile function, writing into a 50,000-line file: about 14 ms.
    auto step = Find("LogStep/lines:100000");
    if (step != seconds_.end())
      std::printf("%-60s %10.0f x  (14 ms / %.1f us)\n", "log step, platform function / ours",
                  14e-3 / step->second, step->second * 1e6);
    Ratio("10,000 reads, platform / engine (cache on)", "Read10000Keys/platform",
          "Read10000Keys/cached");
    Ratio("10,000 reads, platform / engine (cache off)", "Read10000Keys/platform",
          "Read10000Keys/uncached");
    Ratio("new key per write at 50,000 lines, platform / engine", "PlatformKey/lines:50000",
          "AppendKey/lines:50000");
  }

 private:
  void Ratio(const char* what, const std::string& a, const std::string& b) {
    auto ia = Find(a), ib = Find(b);
    if (ia == seconds_.end() || ib == seconds_.end()) return;
    std::printf("%-60s %10.1f x  (%.3f ms / %.3f ms)\n", what, ia->second / ib->second,
                ia->second * 1e3, ib->second * 1e3);
  }
  std::map<std::string, double>::const_iterator Find(const std::string& prefix) const {
    auto it = seconds_.lower_bound(prefix);
    return it != seconds_.end() && it->first.rfind(prefix, 0) == 0 ? it : seconds_.end();
  }
  std::map<std::string, double> seconds_;
};

}  // namespace
}  // namespace z5::bench

int main(int argc, char** argv) {
  using namespace z5::bench;
  benchmark::RegisterBenchmark("Read10000Keys/cached", ReadKeys, true)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Read10000Keys/uncached", ReadKeys, false)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  benchmark::RegisterBenchmark("AppendKey/lines:1000", WriteKeys, 1000, Way::kAppend)
      ->Unit(benchmark::kMicrosecond)
      ->Iterations(10000);
  benchmark::RegisterBenchmark("AppendKey/lines:100000", WriteKeys, 100000, Way::kAppend)
      ->Unit(benchmark::kMicrosecond)
      ->Iterations(10000);
  benchmark::RegisterBenchmark("LogStep/lines:100000", WriteKeys, 100000, Way::kLogStep)
      ->Unit(benchmark::kMicrosecond)
      ->Iterations(100000);
  if (PlatformProfileAvailable()) {
    benchmark::RegisterBenchmark("Read10000Keys/platform", PlatformReadKeys)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("AppendKey/lines:50000", WriteKeys, 50000, Way::kAppend)
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(1000);
    benchmark::RegisterBenchmark("PlatformKey/lines:50000", PlatformWriteKeys, 50000)
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(100);
  }
  benchmark::RegisterBenchmark("RewriteKey/lines:100000", WriteKeys, 100000, Way::kRewrite)
      ->Unit(benchmark::kMicrosecond)
      ->Iterations(100);
  std::string lines100k = LogText(0);
  for (int i = 1; i < 100000; ++i) lines100k += LogLine(i);
  benchmark::RegisterBenchmark("Memory/lines:100000", Memory, lines100k)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  benchmark::RegisterBenchmark("Memory/file:100MB", Memory, LogText(size_t{100} << 20))
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
