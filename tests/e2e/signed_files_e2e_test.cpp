// The data files fetched from the real product web server (server/serve,
// started by with_server.sh) and installed into a program folder with the
// real registry keeping the installed publication numbers: a file signed
// for another name, an older publication and an older database are never
// installed; a killed write leaves nothing behind.
#include <windows.h>

#include <gtest/gtest.h>

#include "common/file_io.h"
#include "common/text.h"
#include "platform/win32/win32_registry.h"
#include "settings/key_layout.h"
#include "settings/registry_store.h"
#include "support/main_window_stand_in.h"
#include "support/temp_dir.h"
#include "update/installed_versions.h"
#include "update/win32/signed_download.h"

namespace {

using testing_support::windowsPathOfHostPath;
using testing_support::environment;
using testing_support::readFile;
using update::Install;

class SignedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = environment("TORVANE_TEST_SERVER");
    ASSERT_FALSE(server_.empty()) << "run through with_server.sh";
    www_ = windowsPathOfHostPath(environment("TORVANE_TEST_WWW")) + "\\update\\";
    older_ = windowsPathOfHostPath(environment("TORVANE_TEST_VARIANTS")) + "\\older\\update\\";
    for (const char* name : {"torvane.ini", "torvane.ini.sig", "torvane_killbit.ini", "torvane_killbit.ini.sig"})
      originals_.emplace_back(name, readFile(www_ + name));
    forgetVersions();
  }
  void TearDown() override {
    for (const auto& [name, bytes] : originals_) testing_support::writeFile(www_ + name, bytes);
    forgetVersions();
  }
  void forgetVersions() { store_.deleteKey(keys::kRoot, update::kInstalledVersionsKey, true); }
  Install install(const update::DataFile& file) {
    return update::installDataFile(server_, folder_.path(), file, update::updatePublicKey(), versions_);
  }
  void serveFrom(const std::string& folder, const char* name) {
    testing_support::writeFile(www_ + name, readFile(folder + name));
    testing_support::writeFile(www_ + name + ".sig", readFile(folder + name + ".sig"));
  }

  testing_support::TempDir folder_;
  std::string server_, www_, older_;
  std::vector<std::pair<std::string, std::string>> originals_;
  win32::Win32Registry registry_;
  settings::RegistryStore store_{registry_};
  update::InstalledVersions versions_{store_};
};

TEST_F(SignedFiles, AFileSignedForAnotherNameIsNotInstalled) {
  // The signed database, served as the ActiveX list: its bytes and its
  // signature are genuine, the name is not.
  testing_support::writeFile(www_ + "torvane_killbit.ini", readFile(www_ + "torvane.ini"));
  testing_support::writeFile(www_ + "torvane_killbit.ini.sig", readFile(www_ + "torvane.ini.sig"));
  testing_support::writeFile(folder_.file("torvane_killbit.ini"), "[TotalCount]\r\nCount=0\r\n");
  EXPECT_EQ(install(update::kKillbitListFile), Install::Refused);
  EXPECT_EQ(readFile(folder_.file("torvane_killbit.ini")), "[TotalCount]\r\nCount=0\r\n");
  EXPECT_EQ(install(update::kDatabaseFile), Install::Installed) << "under its own name it is good";
}

TEST_F(SignedFiles, AnOlderPublicationIsNeverInstalledAgain) {
  ASSERT_EQ(install(update::kDatabaseFile), Install::Installed);
  ASSERT_EQ(install(update::kKillbitListFile), Install::Installed);
  EXPECT_EQ(versions_.lastInstalled("torvane.ini"), 2027u) << "kept in the registry";
  EXPECT_EQ(versions_.lastInstalled("torvane_killbit.ini"), 2027u);

  // Both files gone (a user deleted them), and the server replays the
  // older publication: validly signed, but older than what was installed.
  DeleteFileW(text::widen(folder_.file("torvane.ini")).c_str());
  DeleteFileW(text::widen(folder_.file("torvane_killbit.ini")).c_str());
  serveFrom(older_, "torvane.ini");
  serveFrom(older_, "torvane_killbit.ini");
  EXPECT_EQ(install(update::kDatabaseFile), Install::Refused);
  EXPECT_EQ(install(update::kKillbitListFile), Install::Refused);
  EXPECT_EQ(GetFileAttributesW(text::widen(folder_.file("torvane.ini")).c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(versions_.lastInstalled("torvane.ini"), 2027u) << "never lowered";

  // Without the record (a fresh machine) the same publication is fine.
  forgetVersions();
  EXPECT_EQ(install(update::kKillbitListFile), Install::Installed);
}

TEST_F(SignedFiles, AnOlderDatabaseNeverReplacesTheOneThere) {
  const std::string newer =
      "[DBINFO]\r\nVersion=Torvane (2027.02.01)\r\nInfo=update : 2027-02-01\r\n\r\n[TotalCount]\r\nCount=0\r\n";
  testing_support::writeFile(folder_.file("torvane.ini"), newer);
  EXPECT_EQ(install(update::kDatabaseFile), Install::Refused) << "the served database is 2026.12.10";
  EXPECT_EQ(readFile(folder_.file("torvane.ini")), newer);
}

}  // namespace
