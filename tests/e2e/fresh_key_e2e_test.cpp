// A program built with a key of its own (made when this build tree was
// configured, see tests/e2e/CMakeLists.txt) against the real product web
// server: content signed with the repository's test key is refused, the
// same content signed with its own key is taken, and the build carries no
// development mark.
#include <windows.h>

#include <gtest/gtest.h>

#include "common/file_io.h"
#include "support/main_window_stand_in.h"
#include "support/temp_dir.h"
#include "update/win32/signed_download.h"

namespace {

using testing_support::windowsPathOfHostPath;
using testing_support::environment;
using testing_support::readFile;
using update::Fetch;

TEST(FreshKeyBuild, RefusesTheTestKeyAndTakesItsOwn) {
  const std::string server = environment("TORVANE_TEST_SERVER");
  ASSERT_FALSE(server.empty()) << "run through with_server.sh";
  const std::string www = windowsPathOfHostPath(environment("TORVANE_TEST_WWW")) + "\\update\\";
  const std::string own = windowsPathOfHostPath(environment("TORVANE_TEST_VARIANTS")) + "\\fresh-key\\update\\";
  EXPECT_FALSE(update::trustsTestKey());

  const char* names[] = {"check.php", "torvane.ini", "torvane_killbit.ini"};
  for (const char* name : names) {
    const update::SignedFile served = update::fetchSigned(server + "/update/" + name, 1 << 26, update::updatePublicKey());
    EXPECT_EQ(served.verdict, Fetch::BadSignature) << name << " signed with the test key";
  }
  std::vector<std::pair<std::string, std::string>> testKeySignatures;
  for (const char* name : names) {
    const std::string signature = std::string(name) + ".sig";
    testKeySignatures.emplace_back(signature, readFile(www + signature));
    // The published files are the same bytes; only the signature differs.
    ASSERT_EQ(readFile(own + name), readFile(www + name)) << name;
    testing_support::writeFile(www + signature, readFile(own + signature));
  }
  for (const char* name : names) {
    const update::SignedFile served = update::fetchSigned(server + "/update/" + name, 1 << 26, update::updatePublicKey());
    EXPECT_EQ(served.verdict, Fetch::Good) << name << " signed with the build's own key";
    EXPECT_EQ(served.body, readFile(www + name)) << name;
  }
  for (const auto& [signature, bytes] : testKeySignatures) testing_support::writeFile(www + signature, bytes);
}

}  // namespace
