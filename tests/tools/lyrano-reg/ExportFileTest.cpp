// SPDX-License-Identifier: MIT
// export KEY FILE against the files users really point it at: links to their backups, names as
// long as the file system takes, files with odd permissions, a folder that holds a leftover
// temporary. Names are French and Japanese, as a user's backups are.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "InProcessRun.h"
#include "TempFolder.h"

namespace lreset {
namespace {

namespace fs = std::filesystem;

const std::string kKey =
    "\\Software\\Lyrano\\Sauvegarde \xC3\xA9t\xC3\xA9\\\xE6\x97\xA5\xE6\x9C\xAC";
const std::string kTargetName =
    "sauvegarde-\xC3\xA9t\xC3\xA9-\xE6\x97\xA5\xE6\x9C\xAC.reg";  // sauvegarde-été-日本.reg
const std::string kFolderName =
    "r\xC3\xA9"
    "el";  // réel
const std::string kOldText = "an older backup, which the export replaces";

// A name of `bytes` bytes (UTF-8, whole characters) ending in ".reg", French and Japanese.
std::string nameOfBytes(std::size_t bytes) {
    std::string name = "sauvegarde-\xC3\xA9t\xC3\xA9-";
    while (name.size() + 3 + 4 <= bytes) {
        name += "\xE6\x97\xA5";  // 日
    }
    name.append(bytes - 4 - name.size(), 'e');
    return name + ".reg";
}

using Outcome = regtest::RunResult;

class ExportFile : public ::testing::Test {
  protected:
    void SetUp() override {
        const Outcome imported = run(
            {"import", "-"}, "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER" + kKey +
                                 "]\n\"Dossier\"=\"C:\\\\Musique\\\\\xE9\x9F\xB3\xE6\xA5\xBD\"\n");
        ASSERT_EQ(imported.status, 0) << imported.err;
        const Outcome expected = run({"export", "--utf16", kKey});
        ASSERT_EQ(expected.status, 0) << expected.err;
        expected_ = expected.out;
    }

    Outcome run(std::vector<std::string> args, const std::string& input = "") const {
        args.insert(args.begin(), {"--hive", (dir_.path() / "hive.sqlite").string()});
        return regtest::runInProcess(args, input);
    }

    Outcome exportTo(const fs::path& file) const { return run({"export", kKey, file.string()}); }

    // Every path below the files' folder, relative to it, links not followed.
    std::set<std::string> entries() const {
        std::set<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(files())) {
            found.insert(entry.path().lexically_relative(files()).string());
        }
        return found;
    }

    static std::string slurp(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The folder the files live in, apart from the hive.
    fs::path files() const { return dir_.path() / "files"; }

    lreset::testing::TempFolder dir_;
    std::string expected_;  // what the export of kKey to a file holds
};

// Where the export is pointed and where its text must land; every path is below files().
struct TargetCase {
    const char* name;
    std::vector<std::string> folders;          // made first
    std::vector<std::string> files;            // hold kOldText before the export
    std::map<std::string, std::string> links;  // link -> the text it holds (ABSOLUTE: the
                                               // absolute path of `written`)
    std::string operand;                       // FILE as given to export
    std::string written;                       // the file that must hold the new text
};

void PrintTo(const TargetCase& c, std::ostream* os) {
    *os << c.name;
}

class ExportTarget : public ExportFile, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(ExportTarget, WritesThroughLinksAndLeavesNothingElse) {
    const TargetCase& c = GetParam();
    fs::create_directory(files());
    for (const std::string& folder : c.folders) {
        fs::create_directory(files() / folder);
    }
    for (const std::string& file : c.files) {
        std::ofstream(files() / file, std::ios::binary) << kOldText;
    }
    for (const auto& [link, text] : c.links) {
        fs::create_symlink(text == "ABSOLUTE" ? files() / c.written : fs::path(text),
                           files() / link);
    }
    std::set<std::string> before = entries();
    before.insert(c.written);  // a missing target is created, nothing else is

    const Outcome exported = exportTo(files() / c.operand);
    EXPECT_EQ(exported.status, 0);
    EXPECT_EQ(exported.err, "");
    EXPECT_EQ(slurp(files() / c.written), expected_);
    EXPECT_FALSE(fs::is_symlink(files() / c.written));
    for (const auto& [link, text] : c.links) {
        ASSERT_TRUE(fs::is_symlink(files() / link)) << link << " is no longer a link";
        EXPECT_EQ(fs::read_symlink(files() / link),
                  text == "ABSOLUTE" ? files() / c.written : fs::path(text));
    }
    EXPECT_EQ(entries(), before) << "a temporary was left behind, or a file was made elsewhere";
}

const std::string kLinkName =
    "lien-\xC3\xA9t\xC3\xA9-\xE6\x97\xA5\xE6\x9C\xAC.reg";  // lien-été-日本.reg
const std::string kInFolder = kFolderName + "/" + kTargetName;

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportTarget,
    ::testing::Values(TargetCase{"NewFile", {}, {}, {}, kTargetName, kTargetName},
                      TargetCase{"ExistingFile", {}, {kTargetName}, {}, kTargetName, kTargetName},
                      TargetCase{"RelativeLinkIntoAnotherFolder",
                                 {kFolderName},
                                 {kInFolder},
                                 {{kLinkName, kInFolder}},
                                 kLinkName,
                                 kInFolder},
                      TargetCase{"AbsoluteLink",
                                 {kFolderName},
                                 {kInFolder},
                                 {{kLinkName, "ABSOLUTE"}},
                                 kLinkName,
                                 kInFolder},
                      TargetCase{"LinkToALinkInAnotherFolder",
                                 {kFolderName},
                                 {kInFolder},
                                 {{kLinkName, kFolderName + "/second.reg"},
                                  {kFolderName + "/second.reg", kTargetName}},
                                 kLinkName,
                                 kInFolder},
                      TargetCase{"DanglingLinkGetsItsTargetCreated",
                                 {kFolderName},
                                 {},
                                 {{kLinkName, kInFolder}},
                                 kLinkName,
                                 kInFolder},
                      TargetCase{"LongestNameTheFileSystemTakes",
                                 {},
                                 {nameOfBytes(255)},
                                 {},
                                 nameOfBytes(255),
                                 nameOfBytes(255)},
                      TargetCase{"LinkToALongName",
                                 {kFolderName},
                                 {kFolderName + "/" + nameOfBytes(254)},
                                 {{kLinkName, kFolderName + "/" + nameOfBytes(254)}},
                                 kLinkName,
                                 kFolderName + "/" + nameOfBytes(254)}),
    [](const ::testing::TestParamInfo<TargetCase>& param) { return param.param.name; });

TEST_F(ExportFile, LinkToAnotherFileSystemIsWrittenThrough) {
    // A backup kept on another disk (here a memory file system) and linked from the home
    // folder: a file can only be renamed over another within one file system.
    char pattern[] = "/dev/shm/lyrano-reg-test-XXXXXX";
    if (!fs::is_directory("/dev/shm") || ::mkdtemp(pattern) == nullptr) {
        GTEST_SKIP() << "no /dev/shm to hold a file on another file system";
    }
    const fs::path other = pattern;
    const std::unique_ptr<const fs::path, void (*)(const fs::path*)> removed(
        &other, [](const fs::path* folder) { fs::remove_all(*folder); });
    fs::create_directory(files());
    struct stat here {};
    struct stat there {};
    ASSERT_EQ(::stat(files().c_str(), &here), 0);
    ASSERT_EQ(::stat(other.c_str(), &there), 0);
    if (here.st_dev == there.st_dev) {
        GTEST_SKIP() << "/dev/shm is on the same file system as " << files();
    }
    const fs::path target = other / kTargetName;
    std::ofstream(target, std::ios::binary) << kOldText;
    const fs::path link = files() / kTargetName;
    fs::create_symlink(target, link);

    const Outcome exported = exportTo(link);
    EXPECT_EQ(exported.status, 0);
    EXPECT_EQ(exported.err, "");
    EXPECT_EQ(slurp(target), expected_);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(std::distance(fs::directory_iterator(other), fs::directory_iterator()), 1);
    EXPECT_EQ(entries(), std::set<std::string>{kTargetName});
}

TEST_F(ExportFile, ALeftoverTemporaryDoesNotStopTheExport) {
    // What an export that was killed half-way, or one in another PID namespace with this
    // process's number, leaves or holds: a temporary that is not this export's to take.
    fs::create_directory(files());
    const fs::path target = files() / kTargetName;
    const std::string pid = std::to_string(::getpid());
    const std::vector<fs::path> strays = {
        target.string() + ".lyrano-reg-" + pid, files() / (".lyrano-reg-" + pid),
        files() / ".lyrano-reg-000000", files() / ".lyrano-reg-tmp"};
    for (const fs::path& stray : strays) {
        std::ofstream(stray, std::ios::binary) << "another export's";
    }
    const Outcome exported = exportTo(target);
    EXPECT_EQ(exported.status, 0);
    EXPECT_EQ(exported.err, "");
    EXPECT_EQ(slurp(target), expected_);
    for (const fs::path& stray : strays) {
        EXPECT_EQ(slurp(stray), "another export's") << stray;
    }
}

TEST_F(ExportFile, ReplacedFileKeepsItsPermissionsButNeverSetuidOrSetgid) {
    // The tests run as root in CI, where a setuid bit on what root writes is a hole.
    struct ModeCase {
        mode_t before;
        mode_t after;
    };
    const ModeCase cases[] = {{06777, 0777}, {04755, 0755}, {02750, 0750},
                              {01644, 0644}, {0640, 0640},  {0600, 0600}};
    fs::create_directory(files());
    const fs::path target = files() / kTargetName;
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::oct << "mode 0" << c.before);
        std::ofstream(target, std::ios::binary) << kOldText;
        ASSERT_EQ(::chmod(target.c_str(), c.before), 0);
        const Outcome exported = exportTo(target);
        EXPECT_EQ(exported.status, 0) << exported.err;
        EXPECT_EQ(slurp(target), expected_);
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.after) << std::oct << "mode 0" << (st.st_mode & 07777);
        fs::remove(target);
    }
}

}  // namespace
}  // namespace lreset
