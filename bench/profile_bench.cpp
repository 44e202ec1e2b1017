// Speed and memory of the profile services:
//  - 10,000 reads of different keys from a 2,000-line file, with the cache and without it (every
//    call reads and parses the file again, as the platform's own services do);
//  - new keys written into the last section of a file of 1,000 and of 100,000 lines (appended),
//    and of 100,000 lines with a full crash-safe rewrite per write;
//  - the install log's step at 100,000 lines: a new key through the file kept open, flushed at
//    the end of every entry of 14 steps, as the install run writes it;
//  - the memory that a parsed 100,000-line file holds, and the peak while it is read; the same
//    for a 100 MB file.
// Files go to a temporary folder under $TMPDIR (default /tmp): the figures include the disk's
// flushes. After the table, the program prints the ratios that the targets speak of.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "platform/code_page.h"
#include "platform/host_files.h"
#include "platform/profile_store.h"

namespace z5::bench {
namespace {

// A temporary folder for one benchmark's files, removed at the end.
class Folder {
 public:
  Folder() {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/z5bench-XXXXXX";
    path_ = mkdtemp(templ.data()) ? templ : "/tmp";
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A line as the install log holds it.
std::string LogLine(int i) {
  return "Step " + std::to_string(i) + "=Copied C:\\Z5\\Z5PAV\\PKG\\MODULE" + std::to_string(i) +
         ".DLL to C:\\Program Files\\Vorante\\Middleware\\BIN\r\n";
}

// Writes a file and dates it a minute back, so that it counts as settled on disk.
void WriteSettled(const std::string& path, const std::string& content) {
  WriteHostFileAtomic(path, content);
  timespec t[2];
  clock_gettime(CLOCK_REALTIME, &t[0]);
  t[0].tv_sec -= 60;
  t[1] = t[0];
  utimensat(AT_FDCWD, path.c_str(), t, 0);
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
  std::string file = folder.File("Z5PAVINSTALL.LOG");
  std::string text = "[Run 1]\r\n";
  for (int i = 1; i < lines; ++i) text += LogLine(i);
  WriteSettled(file, text);
  CodePage cp(936);
  ProfileStore store(ProfileStore::Options{.append = way != Way::kRewrite});
  // The run has read the file already (parsing 100,000 lines takes some milliseconds once).
  store.GetString(file, cp, "Run 1", "Step 1", "", 255);
  int step = lines;
  const std::string value = "Copied C:\\Z5\\Z5PAV\\PKG\\A.DLL to C:\\Windows\\system32";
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
