// SPDX-License-Identifier: MIT
// The hive's file under its user's hands while programs use it: a backup moved in or copied over,
// the hive deleted after a program was killed, another program's log still in use. Whatever the
// user did, a program reads exactly the file that is there, or waits for the other program and
// changes nothing. A hive's own log, left by a program that was killed, is always applied to it,
// and never to a new hive made at its name.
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

// lreset's window holds the hive only while it works on it, so a backup copied over the file
// meanwhile (the same file, new content) is what its next click reads and writes.
TEST(HiveFilesTest, ABackupCopiedOverTheHiveOfAnIdleWindowIsReadAsCopied) {
    testing::TempFolder folder;
    const fs::path file = folder / "hkcu.sqlite";
    const fs::path backup = makeBackup(folder);
    {
        SqliteHive running(file);
        running.closeWhenIdle();
        HiveProbe probe(running);
        probe.setDword(kLyro, "Vieux", 1);
        const hivefile::FileIdentity before = hivefile::identityAt(file);

        fs::copy_file(backup, file, fs::copy_options::overwrite_existing);
        ASSERT_TRUE(hivefile::identityAt(file).sameFile(before)) << "cp made a new file";

        EXPECT_EQ(probe.values(kLyro), std::vector<std::string>{"Sauvegarde=dword:2"});
        probe.setDword(kLyro, "Après", 3);
    }
    SqliteHive reader(file);
    EXPECT_EQ(reader.verify(), RegStatus::kSuccess) << reader.unusableReason();
    EXPECT_EQ(HiveProbe(reader).values(kLyro),
              (std::vector<std::string>{"Sauvegarde=dword:2", "Après=dword:3"}));
}

// A program killed with its changes still in the log. The hive left as it is gets them, as after
// any crash, however often it is opened meanwhile; a new hive made after the user deleted the old
// one starts empty, with the old log kept aside; and a backup put in place the way the README
// says (the old file moved away together with its log) reads as the backup, while the old file
// keeps its last changes.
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
            for (int run = 0; run < 3; ++run) {
                SqliteHive hive(file);
                EXPECT_EQ(hive.verify(), RegStatus::kSuccess) << hive.unusableReason();
                EXPECT_EQ(HiveProbe(hive).values(kLyro), std::vector<std::string>{"Tenu=dword:1"});
            }
            continue;
        }
        if (then == Then::kDelete) {
            fs::remove(file);
            SqliteHive fresh(file);
            EXPECT_EQ(fresh.unusableReason(), "");
            EXPECT_FALSE(HiveProbe(fresh).exists(kLyro));
            int keptAside = 0;
            for (const auto& entry : fs::directory_iterator(folder.path())) {
                keptAside += entry.path().filename().string().starts_with("hkcu.sqlite-wal.left-");
            }
            EXPECT_EQ(keptAside, 1);
            continue;
        }
        const fs::path old = folder / "ancien.sqlite";
        fs::rename(file, old);
        fs::rename(file.string() + "-wal", old.string() + "-wal");
        fs::remove(file.string() + "-shm");
        const fs::path backup = makeBackup(folder);
        fs::rename(backup, file);
        {
            SqliteHive restored(file);
            EXPECT_EQ(restored.verify(), RegStatus::kSuccess) << restored.unusableReason();
            EXPECT_EQ(HiveProbe(restored).values(kLyro),
                      std::vector<std::string>{"Sauvegarde=dword:2"});
        }
        SqliteHive kept(old);
        EXPECT_EQ(kept.verify(), RegStatus::kSuccess) << kept.unusableReason();
        EXPECT_EQ(HiveProbe(kept).values(kLyro), std::vector<std::string>{"Tenu=dword:1"});
    }
}

}  // namespace
}  // namespace lreset
