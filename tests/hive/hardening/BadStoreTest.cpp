// SPDX-License-Identifier: MIT
// Stores that cannot be used as a hive, one row each: nothing crashes, the presence check says
// "Database not found" and switches REINIT off, lyrano-reg's export refuses with one line, and the
// store is exactly as it was afterwards: not a byte written, nothing left beside it.
//
// A read-only file or folder means nothing to root, who may write anyway; run as root, those rows
// run this same program again as the unprivileged user "nobody" (through setpriv).
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "FileBytes.h"
#include "HiveProbe.h"
#include "PresenceCheck.h"
#include "SqliteHive.h"
#include "TempFolder.h"
#include "UnprivilegedRerun.h"

namespace lreset {
namespace {

namespace fs = std::filesystem;
using testing::HiveProbe;
using namespace std::chrono_literals;

constexpr const char* kLyranoRegVariable = "LRESET_TEST_LYRANO_REG";

using testing::fileBytes;

void writeAll(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void execSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
}

// Runs `sql` on the file and closes it without folding the write-ahead log into the file, as a
// program that was killed would leave it: the change is in the log alone.
void execSqlLeavingLog(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
    ASSERT_GT(fs::file_size(file.string() + "-wal"), 0u);
}

// A hive of ours as Lyrano leaves it, closed again.
void makeHive(const fs::path& file) {
    SqliteHive hive(file);
    HiveProbe probe(hive);
    probe.setDword("\\Software\\Lyrano\\Lyro", "Top", 11);
    probe.setString("\\Software\\Lyrano\\Lyro", "Big", std::string(20000, 'x'));
    for (int i = 0; i < 50; ++i) {
        probe.create("\\Software\\Lyrano\\Ldir\\Dir\\Recent" + std::to_string(i));
    }
}

// Everything in the folder, names, sizes and a digest of the bytes, so that a change anywhere in
// it shows (and a failure does not print a whole database).
// With `withoutWalFiles`, SQLite's -wal and -shm files are left out of it.
std::string snapshot(const fs::path& folder, bool withoutWalFiles = false) {
    std::vector<std::string> entries;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::end(it);
         it.increment(ec)) {
        const auto& path = it->path();
        std::string entry = fs::relative(path, folder).string();
        if (withoutWalFiles && (entry.ends_with("-wal") || entry.ends_with("-shm"))) {
            continue;
        }
        if (fs::is_directory(path)) {
            entry += "/";
        } else if (entry.ends_with("-shm")) {
            // SQLite's index of the log, rebuilt by any reader: only whether it is there counts.
        } else {
            const std::string bytes = fileBytes(path);
            entry += " " + std::to_string(bytes.size()) + " bytes, digest " +
                     std::to_string(std::hash<std::string>{}(bytes));
        }
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end());
    std::string all;
    for (const auto& e : entries) {
        all += e + "\n";
    }
    return all;
}

struct BadStore {
    const char* name;
    // Makes the store at `file`, inside its own folder `folder`.
    std::function<void(const fs::path& folder, const fs::path& file)> make;
    bool needsNonRoot = false;
    // A hive that may only be read is still a hive: lyrano-reg exports it. SQLite keeps the
    // index of its WAL beside a hive file it may not write, and cannot remove it afterwards.
    bool stillReadable = false;
};

void PrintTo(const BadStore& store, std::ostream* out) {
    *out << store.name;
}

const BadStore kBadStores[] = {
    {"EmptyFile", [](const fs::path&, const fs::path& file) { writeAll(file, ""); }},
    {"RandomBytes",
     [](const fs::path&, const fs::path& file) {
         std::mt19937 random(7);
         std::string bytes(16384, '\0');
         for (auto& b : bytes) {
             b = static_cast<char>(random() & 0xFF);
         }
         writeAll(file, bytes);
     }},
    {"RandomBytesAfterAnSqliteHeader",
     [](const fs::path&, const fs::path& file) {
         std::mt19937 random(8);
         std::string bytes(8192, '\0');
         for (auto& b : bytes) {
             b = static_cast<char>(random() & 0xFF);
         }
         writeAll(file, std::string("SQLite format 3", 16) + bytes);
     }},
    {"TruncatedHive",
     [](const fs::path&, const fs::path& file) {
         makeHive(file);
         const std::string whole = fileBytes(file);
         writeAll(file, whole.substr(0, whole.size() / 2));
     }},
    {"DamagedPage",
     [](const fs::path&, const fs::path& file) {
         makeHive(file);
         std::string whole = fileBytes(file);
         ASSERT_GT(whole.size(), 3u * 4096);
         std::fill(whole.begin() + 4096, whole.begin() + 4096 + 64, '\xA5');
         writeAll(file, whole);
     }},
    {"DamagedWithALogNotYetFolded",
     [](const fs::path&, const fs::path& file) {
         makeHive(file);
         execSqlLeavingLog(
             file, "PRAGMA user_version = " + std::to_string(HiveLayout::current().version()));
         std::string whole = fileBytes(file);
         std::fill(whole.begin() + 4096, whole.begin() + 4096 + 64, '\xA5');
         writeAll(file, whole);
     }},
    {"AnotherProgramsDatabase",
     [](const fs::path&, const fs::path& file) {
         execSql(file, "CREATE TABLE notes(text); INSERT INTO notes VALUES ('mine');");
     }},
    {"OurMarksOnAnotherLayout",
     [](const fs::path&, const fs::path& file) {
         execSql(file,
                 "PRAGMA application_id = " + std::to_string(SqliteHive::kApplicationId) +
                     "; PRAGMA user_version = " + std::to_string(HiveLayout::current().version()) +
                     "; CREATE TABLE keys(id INTEGER PRIMARY KEY, name TEXT);"
                     " CREATE TABLE key_values(key INTEGER, name TEXT);");
     }},
    {"NewerHive",
     [](const fs::path&, const fs::path& file) {
         makeHive(file);
         execSql(file,
                 "PRAGMA user_version = " + std::to_string(HiveLayout::current().version() + 1));
     }},
    {"NewerHiveWhoseLayoutIsStillInItsLog",
     [](const fs::path&, const fs::path& file) {
         makeHive(file);
         execSqlLeavingLog(
             file, "PRAGMA user_version = " + std::to_string(HiveLayout::current().version() + 1) +
                       "; ALTER TABLE keys ADD COLUMN added_later TEXT;");
     }},
    {"ReadOnlyFile",
     [](const fs::path&, const fs::path& file) {
         makeHive(file);
         fs::permissions(file,
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
     },
     true, true},
    {"ReadOnlyFolder",
     [](const fs::path& folder, const fs::path& file) {
         makeHive(file);
         fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
     },
     true},
    {"ReadOnlyFolderWithoutAHive",
     [](const fs::path& folder, const fs::path&) {
         fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
     },
     true},
    {"FolderWhereTheFileShouldBe",
     [](const fs::path&, const fs::path& file) {
         fs::create_directory(file);
         writeAll(file / "inside", "keep");
     }},
};

struct RecordingLog : MessageLog {
    void append(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

struct Switch : EnableSwitch {
    void setEnabled(bool on) override { enabled = on; }
    bool enabled = true;
};

std::string lyranoReg() {
    if (const char* given = std::getenv(kLyranoRegVariable)) {
        return given;
    }
#ifdef LYRANO_REG
    return LYRANO_REG;
#else
    return {};
#endif
}

class BadStoreTest : public ::testing::TestWithParam<BadStore> {
  protected:
    // Makes this case's store as hkcu.sqlite in a new folder `name` of top_; its path.
    fs::path makeStore(const std::string& name) {
        const fs::path folder = top_ / name;
        fs::create_directory(folder);
        const fs::path file = folder / "hkcu.sqlite";
        GetParam().make(folder, file);
        return file;
    }

    testing::TempFolder top_;

    // Runs this case again in a copy of this program, as "nobody", with a copy of lyrano-reg.
    void runAsNobody() {
        testing::UnprivilegedRerun rerun;
        if (const std::string tool = lyranoReg(); !tool.empty() && fs::exists(tool)) {
            rerun.carry(tool, kLyranoRegVariable);
        }
        rerun.run();
        std::istringstream lines(rerun.output());
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("bad store ")) {
                std::printf("%s (as nobody)\n", line.c_str());
            }
        }
    }
};

TEST_P(BadStoreTest, IsReportedNotFoundAndLeftAsItWas) {
    const BadStore& store = GetParam();
    if (store.needsNonRoot && ::geteuid() == 0) {
        runAsNobody();
        return;
    }
    const fs::path file = makeStore("lyrano");
    ASSERT_FALSE(HasFatalFailure());
    const fs::path folder = file.parent_path();
    const std::string before = snapshot(folder, store.stillReadable);

    {
        SqliteHive hive(file);
        RecordingLog log;
        Switch reinit;
        runPresenceCheck(hive, log, reinit);
        EXPECT_EQ(log.lines, std::vector<std::string>{"Database not found"})
            << hive.unusableReason();
        EXPECT_FALSE(reinit.enabled);
    }
    EXPECT_EQ(snapshot(folder, store.stillReadable), before)
        << "the presence check changed the store";

    const std::string tool = lyranoReg();
    if (tool.empty() || !fs::exists(tool)) {
        std::printf("lyrano-reg is not built; its export was not tried on this store\n");
        return;
    }
    testing::ChildProcess exporter(tool, {"--hive", file.string(), "export"}, {},
                                   testing::ChildProcess::Errors::kCaptured);
    const auto status = exporter.wait(60s);
    const std::string& said = exporter.output();
    if (store.stillReadable) {
        EXPECT_EQ(status, 0) << said;
        EXPECT_NE(said.find("[HKEY_CURRENT_USER\\Software\\Lyrano\\Lyro]"), std::string::npos)
            << said;
    } else {
        EXPECT_EQ(status, 1) << said;
        EXPECT_EQ(said.rfind("lyrano-reg: ", 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(said.back(), '\n') << said;
    }
    EXPECT_EQ(snapshot(folder, store.stillReadable), before)
        << "lyrano-reg's export changed the store";
    std::printf("bad store %s: not found, untouched; lyrano-reg export said: %s\n", store.name,
                said.substr(0, said.find('\n')).c_str());
}

// The hive kept elsewhere through a symlink, as users put it on another disk: the store behind
// the link is refused the same way and left as it was, and nothing appears beside the link.
TEST_P(BadStoreTest, ThroughASymlinkIsLeftAsItWasToo) {
    const BadStore& store = GetParam();
    if (store.needsNonRoot && ::geteuid() == 0) {
        std::printf("bad store %s through a symlink: needs a user other than root, not tried\n",
                    store.name);
        return;
    }
    const fs::path file = makeStore("disque été");
    ASSERT_FALSE(HasFatalFailure());
    const fs::path folder = file.parent_path();
    const fs::path linkFolder = top_ / "lyrano 日本";
    fs::create_directory(linkFolder);
    fs::create_symlink(file, linkFolder / "hkcu.sqlite");
    const std::string before = snapshot(folder, store.stillReadable);
    {
        SqliteHive hive(linkFolder / "hkcu.sqlite");
        RecordingLog log;
        Switch reinit;
        runPresenceCheck(hive, log, reinit);
        EXPECT_EQ(log.lines, std::vector<std::string>{"Database not found"})
            << hive.unusableReason();
    }
    EXPECT_EQ(snapshot(folder, store.stillReadable), before);
    std::vector<std::string> besideTheLink;
    for (const auto& entry : fs::directory_iterator(linkFolder)) {
        besideTheLink.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(besideTheLink, std::vector<std::string>{"hkcu.sqlite"});
    EXPECT_TRUE(fs::is_symlink(linkFolder / "hkcu.sqlite"));
}

INSTANTIATE_TEST_SUITE_P(Stores, BadStoreTest, ::testing::ValuesIn(kBadStores),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace lreset
