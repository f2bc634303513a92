// SPDX-License-Identifier: MIT
// The hive's file under its user's hands while programs use it: a backup moved in or copied over,
// the hive deleted after a program was killed, another program's log still in use. Whatever the
// user did, a program reads exactly the file that is there, or refuses it and changes nothing;
// no log is ever applied to a file it was not written for.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "FileBytes.h"
#include "HiveProbe.h"
#include "RegStatusPrinter.h"
#include "SqliteHive.h"
#include "SqliteHiveFile.h"
#include "TempFolder.h"

namespace lreset {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::fileBytes;
using testing::HiveProbe;

constexpr const char* kLyro = "\\Software\\Lyrano\\Lyro";

// A backup as a user keeps one: a closed hive of its own, with one value that says which it is.
fs::path makeBackup(const testing::TempFolder& folder) {
    const fs::path backup = folder / "sauvegarde été 日本.sqlite";
    SqliteHive hive(backup);
    HiveProbe(hive).setDword(kLyro, "Sauvegarde", 2);
    return backup;
}

// Another program (Lyrano, or a second lreset) that has written to the hive and holds it open.
struct Holder {
    explicit Holder(const fs::path& hive) : process(HIVE_TORTURE, {"hold", hive.string()}) {
        EXPECT_TRUE(process.waitForOutput("ready", 30s)) << process.output();
    }
    // Asks it to stop, as a logout would; it closes the hive on its way out.
    void stop() {
        process.signal(SIGTERM);
        EXPECT_EQ(process.wait(30s), 0) << process.output();
    }
    testing::ChildProcess process;
};

TEST(HiveFilesTest, ABackupMovedInWhileAnotherProgramHoldsTheOldHiveIsNeverMixedWithItsLog) {
    testing::TempFolder folder;
    const fs::path file = folder / "hkcu.sqlite";
    Holder holder(file);
    ASSERT_TRUE(fs::exists(file.string() + "-wal"));
    const fs::path backup = makeBackup(folder);
    const std::string restored = fileBytes(backup);
    fs::rename(backup, file);

    // The log beside the name still belongs to the file the holder has open.
    SqliteHive reader(file);
    HiveKey key = 0;
    EXPECT_EQ(reader.openKey(kHkeyCurrentUser, "Software", kKeyRead, &key), RegStatus::kBusy);
    EXPECT_NE(reader.unusableReason().find("another program still has open"), std::string::npos)
        << reader.unusableReason();
    EXPECT_EQ(fileBytes(file), restored);

    holder.stop();
    EXPECT_EQ(HiveProbe(reader).values(kLyro), std::vector<std::string>{"Sauvegarde=dword:2"});
    EXPECT_EQ(reader.unusableReason(), "");
}

TEST(HiveFilesTest, ABackupCopiedOverAnOpenHiveIsReadAsCopiedAndStaysWhole) {
    testing::TempFolder folder;
    const fs::path file = folder / "hkcu.sqlite";
    const fs::path backup = makeBackup(folder);
    {
        SqliteHive running(file);
        HiveProbe probe(running);
        probe.setDword(kLyro, "Vieux", 1);
        const hivefile::FileIdentity before = hivefile::identityAt(file);

        fs::copy_file(backup, file, fs::copy_options::overwrite_existing);
        ASSERT_TRUE(hivefile::identityAt(file).sameFile(before)) << "cp made a new file";

        EXPECT_EQ(probe.values(kLyro), std::vector<std::string>{"Sauvegarde=dword:2"});
        probe.setDword(kLyro, "Après", 3);
    }
    SqliteHive reader(file);
    EXPECT_EQ(reader.unusableReason(), "");
    EXPECT_EQ(HiveProbe(reader).values(kLyro),
              (std::vector<std::string>{"Sauvegarde=dword:2", "Après=dword:3"}));
}

// A program killed with its changes still in the log: the hive left as it is gets them (as
// after any crash), a new hive made after the user deleted the old one starts empty, and a
// backup moved in is refused, untouched, until the user deletes the log as told.
TEST(HiveFilesTest, TheLogOfAKilledProgramGoesOnlyToItsOwnFile) {
    enum class Then { kNothing, kDelete, kRestoreBackup };
    for (const Then then : {Then::kNothing, Then::kDelete, Then::kRestoreBackup}) {
        SCOPED_TRACE(static_cast<int>(then));
        testing::TempFolder folder;
        const fs::path file = folder / "hkcu.sqlite";
        {
            Holder holder(file);
            holder.process.kill();
        }
        ASSERT_GT(fs::file_size(file.string() + "-wal"), 32u);
        if (then == Then::kNothing) {
            SqliteHive hive(file);
            EXPECT_EQ(HiveProbe(hive).values(kLyro), std::vector<std::string>{"Tenu=dword:1"});
            continue;
        }
        fs::remove(file);
        if (then == Then::kDelete) {
            SqliteHive fresh(file);
            EXPECT_EQ(fresh.unusableReason(), "");
            EXPECT_FALSE(HiveProbe(fresh).exists(kLyro));
            continue;
        }
        const fs::path backup = makeBackup(folder);
        const std::string restored = fileBytes(backup);
        fs::rename(backup, file);
        {
            SqliteHive refused(file);
            EXPECT_NE(refused.unusableReason().find("delete hkcu.sqlite-wal and hkcu.sqlite-shm"),
                      std::string::npos)
                << refused.unusableReason();
        }
        EXPECT_EQ(fileBytes(file), restored);
        fs::remove(file.string() + "-wal");
        fs::remove(file.string() + "-shm");
        SqliteHive reader(file);
        EXPECT_EQ(HiveProbe(reader).values(kLyro), std::vector<std::string>{"Sauvegarde=dword:2"});
    }
}

}  // namespace
}  // namespace lreset
