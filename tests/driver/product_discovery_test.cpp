// Where the installed product lives: the key names by edition, the version comparison, the
// markers and the log lines.
#include <gtest/gtest.h>

#include "driver_run.h"

namespace z5::test {
namespace {

// The registry key under which each case plants its product keys; the edition cases add a
// "\<edition>" sub-key to it, while the QRC and no-edition cases use it bare.
const char* kMiddleware = "SOFTWARE\\VORANTE\\VXMIDDLEWARE";

// One product key to plant: its path, its Version value and its Path value, where a null path goes
// with the case that expects kPathNotFound.
struct Key {
  std::string key;
  std::string version;
  const char* path;
};

// Each case plants keys, sets the package version and checks slot 0 of ProductPaths. For example,
// "blanks and case" matches " 5.0B " against "qra_5.0b", so the comparison ignores blanks and
// case. "other version" puts 5.1 against QRA_5.0 and gets kVersionError.
TEST(ProductDiscoveryTest, PositionsFollowTheEditionTheVersionAndThePath) {
  struct Case {
    const char* name;
    const char* edition;  // the login's Z5Version
    const char* packageVersion;
    std::vector<Key> keys;
    std::string middleware;
  } cases[] = {
      {"edition sub-key",
       "QRA",
       "QRA_5.0",
       {{kMiddleware + std::string("\\QRA"), "5.0", "C:\\MW"}},
       "C:\\MW"},
      {"edition QRB",
       "qrb",
       "QRB_6",
       {{kMiddleware + std::string("\\QRB"), "6", "C:\\B"}},
       "C:\\B"},
      {"blanks and case",
       "QRA",
       "qra_5.0b",
       {{kMiddleware + std::string("\\QRA"), " 5.0B ", "D:\\"}},
       "D:\\"},
      {"other version",
       "QRA",
       "QRA_5.0",
       {{kMiddleware + std::string("\\QRA"), "5.1", "C:\\MW"}},
       kVersionError},
      {"no key", "QRA", "QRA_5.0", {}, kVersionError},
      {"no Path",
       "QRA",
       "QRA_5.0",
       {{kMiddleware + std::string("\\QRA"), "5.0", nullptr}},
       kPathNotFound},
      {"empty Path", "QRA", "QRA_5.0", {{kMiddleware + std::string("\\QRA"), "5.0", ""}}, ""},
      // QRC reads the keys without a sub-key, even when a sub-key of its name exists.
      {"QRC",
       "QRC",
       "QRC_5.0",
       {{kMiddleware, "5.0", "C:\\PLAIN"}, {kMiddleware + std::string("\\QRC"), "5.0", "C:\\SUB"}},
       "C:\\PLAIN"},
      // Without an edition the base keys are read and compared against "_" and the version.
      {"no edition", "", "_5.0", {{kMiddleware, "5.0", "C:\\NONE"}}, "C:\\NONE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DriverRun run;
    // An empty edition leaves out the Z5Version key entirely. "qrb" gives
    // "Language=CHS;Z5Version=qrb", and that case still expects the QRB sub-key.
    run.session.login->propsString =
        std::string("Language=CHS") + (*c.edition ? ";Z5Version=" + std::string(c.edition) : "");
    // Each case logs in with the properties just set, and the call must return -1 before discovery
    // runs.
    ASSERT_EQ(run.mmts.LoginMiddleware("QRA"), -1);
    for (const Key& k : c.keys) run.Product(k.key, k.version, k.path);
    run.state.PackageVersion = c.packageVersion;
    run.driver.DiscoverProductPaths();
    EXPECT_EQ(run.state.ProductPaths[0], c.middleware);
    // Refusal follows exactly the two error markers: an empty Path ("empty Path" case) yields ""
    // and the machine is not refused.
    EXPECT_EQ(run.driver.MachineRefused(),
              c.middleware == kVersionError || c.middleware == kPathNotFound);
    // No case shows a UI message, not even the ones that refuse the machine.
    EXPECT_TRUE(run.t.ui.messages.empty());
  }
}

// The middleware, the PAV and Z5NetSite are complete here. The client lacks a Path and the web
// server has no key, so its log line shows VERSION ERROR. The machine is still not refused.
TEST(ProductDiscoveryTest, LogsTheFourMainPartsAndNeverStopsForTheOthers) {
  DriverRun run;
  ASSERT_EQ(run.mmts.LoginMiddleware("QRA"), -1);
  run.state.Log.WriteLogHeader(run.windowsInfo, run.ctx.lang, "");
  run.Product("SOFTWARE\\VORANTE\\VXMIDDLEWARE\\QRA", "5.0", "C:\\Z5\\MIDDLEWARE");
  run.Product("SOFTWARE\\VORANTE\\VXPRODUCT\\QRA", "5.0", nullptr);
  run.Product("SOFTWARE\\VORANTE\\VXPAV\\QRA", "5.0", "C:\\Z5\\PAV");
  run.Product("SOFTWARE\\VORANTE\\Z5NetSite\\QRA", "5.0", "C:\\Z5\\NET");
  run.state.PackageVersion = "QRA_5.0";
  run.driver.DiscoverProductPaths();
  EXPECT_EQ(run.Steps(), (std::vector<std::string>{
                             "读取Vorante Z/5 的安装信息",
                             "Vorante Z/5 中间层安装路径为：C:\\Z5\\MIDDLEWARE",
                             "Vorante Z/5 客户端安装路径为：PATH NOT FOUND",
                             "Vorante Z/5 WEB服务器安装路径为：VERSION ERROR",
                             "Vorante Z/5 PAV安装路径为：C:\\Z5\\PAV",
                         }));
  // Slot 4 (Z5NetSite) is found but is not among the logged lines. Slot 5 has no key planted, so
  // it holds kVersionError, which is not logged either.
  EXPECT_EQ(run.state.ProductPaths[4], "C:\\Z5\\NET");
  EXPECT_EQ(run.state.ProductPaths[5], kVersionError);
  EXPECT_FALSE(run.driver.MachineRefused());
  EXPECT_TRUE(run.ResultLines().empty());
}

}  // namespace
}  // namespace z5::test
