// SPDX-License-Identifier: MIT
// The installed program end to end: its real process, standard streams and exit status, with
// every hive in a temporary folder (XDG_CONFIG_HOME points there too).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "ExpectedLog.h"
#include "TempFolder.h"

namespace {

// What one run left behind: its exit status, or -1 when it did not exit normally (killed by a
// signal, say), and everything it wrote to standard output and standard error, byte for byte.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Each test gets a new temporary folder, so hives, scripts and stream files never carry over from
// one test to the next.
class LyranoRegBinary : public ::testing::Test {
  protected:
    // Runs lyrano-reg with `args` (shell words; single-quote what holds backslashes) on the hive
    // in the temporary folder, feeding `input` on standard input.
    Outcome run(const std::string& args, const std::string& input = "", bool ownHive = true) {
        // The three streams pass through files in the temporary folder, and each run overwrites
        // the last run's files, so an Outcome holds only its own run's output.
        const auto in = dir_.path() / "stdin";
        const auto out = dir_.path() / "stdout";
        const auto err = dir_.path() / "stderr";
        // The temporary stream is flushed and closed at the end of this statement, before the
        // shell opens the file; an empty input still makes an empty file, so the program reads end
        // of input at once.
        std::ofstream(in, std::ios::binary) << input;
        // XDG_CONFIG_HOME is set on every run, so a run with ownHive false still finds its default
        // hive inside the temporary folder. Paths are single-quoted, while `args` go in as they
        // are, so the caller does its own quoting and may pass its own --hive.
        const std::string command =
            "XDG_CONFIG_HOME='" + dir_.path().string() + "' '" + LYRANO_REG_BINARY + "' " +
            (ownHive ? "--hive '" + hive().string() + "' " : "") + args + " <'" + in.string() +
            "' >'" + out.string() + "' 2>'" + err.string() + "'";
        // std::system returns a wait status; WEXITSTATUS is read only after WIFEXITED says the
        // shell ended normally.
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
    }

    // Only the path: the file need not exist, and several tests check that a command did not make
    // it.
    std::filesystem::path hive() const { return dir_.path() / "hive.sqlite"; }

    // Runs the shell command `command`, standard input empty.
    Outcome runScript(const std::string& command) {
        const auto out = dir_.path() / "stdout";
        const auto err = dir_.path() / "stderr";
        const int raw = std::system(
            (command + " </dev/null >'" + out.string() + "' 2>'" + err.string() + "'").c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
    }

    // Reads the whole file in binary mode, so CR LF and UTF-16 bytes come back unchanged; a file
    // that cannot be opened gives an empty string.
    static std::string slurp(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    lreset::testing::TempFolder dir_;
};

// Settings as a user might leave them: extra values in Lyro, subkeys under Lyro and Dir, and a
// Width held as a string in SizePos.
const std::string kLyranoBefore =
    "Windows Registry Editor Version 5.00\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Lyrano\\Lyro]\n"
    "\"Top\"=dword:00000063\n"
    "\"Colour\"=\"blue\"\n"
    "\"Blob\"=hex:01,02,03\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Lyrano\\Lyro\\Recent\\Files]\n"
    "\"1\"=\"a.txt\"\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Lyrano\\Ldir\\Dir]\n"
    "\"Last\"=\"C:\\\\Music\"\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Lyrano\\Ldir\\Dir\\Sub]\n"
    "\"x\"=dword:00000001\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Lyrano\\Ldir\\SizePos]\n"
    "\"Maximized\"=dword:00000001\n"
    "\"Width\"=\"800\"\n"
    "\"Note\"=\"kept\"\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Lyrano\\Ldir\\Other]\n"
    "\"Kept\"=dword:00000007\n";

// The export after a reset: Lyro holds only eight dwords, Recent, Dir's subkey and the value Last
// are gone, SizePos keeps Maximized and Note, its Width turns from the string "800" into dword
// 0x280 = 640 in the same place, and Other is untouched. Subkeys come out in name order, so Ldir
// is written before Lyro.
const std::string kLyranoAfter =
    "Windows Registry Editor Version 5.00\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Lyrano]\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Lyrano\\Ldir]\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Lyrano\\Ldir\\Dir]\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Lyrano\\Ldir\\Other]\n"
    "\"Kept\"=dword:00000007\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Lyrano\\Ldir\\SizePos]\n"
    "\"Maximized\"=dword:00000001\n"
    "\"Width\"=dword:00000280\n"
    "\"Note\"=\"kept\"\n"
    "\"Top\"=dword:00000000\n"
    "\"Left\"=dword:00000000\n"
    "\"Height\"=dword:000001e0\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Lyrano\\Lyro]\n"
    "\"Top\"=dword:00000000\n"
    "\"Left\"=dword:00000000\n"
    "\"Width\"=dword:0000022f\n"
    "\"Height\"=dword:0000016c\n"
    "\"pTop\"=dword:00000000\n"
    "\"pLeft\"=dword:00000000\n"
    "\"pWidth\"=dword:000002f8\n"
    "\"pHeight\"=dword:00000203\n"
    "\n";

TEST_F(LyranoRegBinary, ResetPutsLyranosKeysBackAndKeepsTheRest) {
    std::ofstream(dir_.path() / "before.reg") << kLyranoBefore;
    const Outcome imported = run("import '" + (dir_.path() / "before.reg").string() + "'");
    ASSERT_EQ(imported.status, 0) << imported.err;

    // Standard output must equal the printed form of the shared expected log, so a change in the
    // stages that reset logs has to change both.
    const Outcome reset = run("reset --yes");
    EXPECT_EQ(reset.status, 0) << reset.err;
    EXPECT_EQ(reset.out, lreset::testing::printed(lreset::testing::expectedLog()));
    EXPECT_EQ(reset.err, "");

    const Outcome exported = run("export '\\Software\\Lyrano'");
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.out, kLyranoAfter);
}

TEST_F(LyranoRegBinary, RestrictedMainKeyIsNotFoundByTheCheck) {
    // The reset makes the Lyro key first, so there is a key for restrict to act on.
    ASSERT_EQ(run("reset --yes").status, 0);
    ASSERT_EQ(run("restrict '\\Software\\Lyrano\\Lyro'").status, 0);
    const Outcome check = run("check");
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out, "Database not found\n");

    ASSERT_EQ(run("grant '\\Software\\Lyrano\\Lyro'").status, 0);
    EXPECT_EQ(run("check").out, "Database found\n");
}

// Another program (Lyrano, or a long import) holds the hive in a write transaction for longer
// than the hive waits. Reading goes on beside it; a reset cannot, and changes nothing: it logs
// no stage, since none was done.
TEST_F(LyranoRegBinary, ABusyHiveIsFoundAndAResetOnItChangesNothing) {
    // The value, with its accents, is set before the lock, so that reading it back at the end
    // shows whether the failed reset changed it.
    ASSERT_EQ(run("reset --yes").status, 0);
    ASSERT_EQ(run("set '\\Software\\Lyrano\\Lyro' Thème '\"Nuit étoilée\"'").status, 0);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(hive().c_str(), &raw), SQLITE_OK);
    // The connection is closed even when an ASSERT returns early, which ends its transaction and
    // frees the hive for the folder's removal.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> other(raw, sqlite3_close);
    // BEGIN EXCLUSIVE takes the write lock at once and holds it until the ROLLBACK below, so every
    // run in between meets a hive that another connection is writing.
    ASSERT_EQ(sqlite3_exec(other.get(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    const Outcome check = run("check");
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out, "Database found\n");

    const Outcome reset = run("reset --yes");
    // Status 1 with nothing on standard output: the reset logged no stage at all.
    EXPECT_EQ(reset.status, 1);
    EXPECT_EQ(reset.out, "");
    EXPECT_EQ(reset.err,
              "lyrano-reg: reset failed, nothing was changed: "
              "the settings store is in use by another program\n");

    // Once the lock is gone, the value from before is still there, so the refused reset left the
    // hive as it was.
    ASSERT_EQ(sqlite3_exec(other.get(), "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(run("query '\\Software\\Lyrano\\Lyro' Thème").out, "\"Thème\"=\"Nuit étoilée\"\n");
}

// Twenty thousand keys make the export last long enough for the script to move the hive while it
// is open.
TEST_F(LyranoRegBinary, AHiveMovedAwayDuringAnExportIsNotMadeAgain) {
    std::string text = "Windows Registry Editor Version 5.00\n\n";
    for (int i = 0; i < 20000; ++i) {
        text += "[HKEY_CURRENT_USER\\Software\\Clé-" + std::to_string(i) + "]\n";
    }
    const auto file = dir_.path() / "réglages-日本.sqlite";
    const auto moved = dir_.path() / "sauvegarde-été.sqlite";
    // With ownHive false, --hive comes from `args` instead, so the hive gets a path with accents
    // and Japanese characters.
    ASSERT_EQ(run("--hive '" + file.string() + "' import -", text, false).status, 0);
    // The export is moved away from once it holds the hive open, and long before it is done.
    const auto script = dir_.path() / "move.sh";
    // The export runs in the background. Every 5 ms, up to 2000 times (about ten seconds), the
    // script checks whether any of the export's open descriptors resolves exactly to the hive
    // path, then renames the hive either way. The script exits with the export's own status, since
    // `wait $pid` is its last command.
    std::ofstream(script) << R"sh(bin=$1 hive=$2 moved=$3
"$bin" --hive "$hive" export >/dev/null &
pid=$!
for _ in $(seq 2000); do
    [ "$(readlink /proc/$pid/fd/* 2>/dev/null | grep -cxF -- "$hive")" -gt 0 ] && break
    sleep 0.005
done
mv -- "$hive" "$moved"
wait $pid
)sh";
    const Outcome outcome = runScript("bash '" + script.string() + "' '" + LYRANO_REG_BINARY +
                                      "' '" + file.string() + "' '" + moved.string() + "'");
    // Whichever way the race went, nothing may exist under the old name: reopening by that name
    // would have made a new, empty hive.
    EXPECT_FALSE(std::filesystem::exists(file)) << "a read-only command made a new hive";
    EXPECT_TRUE(std::filesystem::exists(moved));
    // The timing decides between two outcomes, and both are accepted; the printf only reports
    // which one happened.
    if (outcome.status == 0) {
        std::printf("the export was done before the hive went away\n");
    } else {
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err, "lyrano-reg: no settings hive at " + file.string() + "\n");
    }
}

// Another program adds keys that sort before the ones the export walks, while it walks them: the
// export is of one moment all the same, with each key once.
TEST_F(LyranoRegBinary, AnExportBesideAWriterHasEachKeyOnce) {
    std::string text = "Windows Registry Editor Version 5.00\n\n";
    for (int i = 0; i < 20000; ++i) {
        text += "[HKEY_CURRENT_USER\\Software\\Lyrano\\Clé-" + std::to_string(i) + "]\n";
    }
    ASSERT_EQ(run("import -", text).status, 0);
    const auto script = dir_.path() / "writer.sh";
    // The writer's keys, "A été N", sort before every "Clé-N". The subshell stops at the first
    // failed set; the script exits 9 if the writer failed, and otherwise with the export's status.
    std::ofstream(script) << R"sh(bin=$1 hive=$2
( for i in $(seq 300); do
      "$bin" --hive "$hive" set "\Software\Lyrano\A été $i" v dword:1 || exit 1
  done ) &
writer=$!
"$bin" --hive "$hive" export '\Software\Lyrano'
status=$?
wait $writer || exit 9
exit $status
)sh";
    const Outcome outcome = runScript("bash '" + script.string() + "' '" + LYRANO_REG_BINARY +
                                      "' '" + hive().string() + "'");
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    std::istringstream lines(outcome.out);
    std::set<std::string> seen;
    int sections = 0;
    int twice = 0;
    // Only section headers are counted; a header that was already in `seen` counts as written
    // twice.
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("[")) {
            ++sections;
            twice += seen.insert(line).second ? 0 : 1;
        }
    }
    EXPECT_EQ(twice, 0) << "sections written twice, of " << sections;
    // At least 20001 sections: the 20000 imported keys plus \Software\Lyrano itself. Any sections
    // beyond that are keys the writer added before the export took its view of the hive.
    EXPECT_GE(sections, 20001);
    std::printf("export beside a writer: %d sections, %d of the writer's keys in it\n", sections,
                sections - 20001);
}

// Opening looks only at what costs the same at any size; a page damaged in the middle of the
// file is found by check --full, which then changes nothing.
TEST_F(LyranoRegBinary, CheckFullFindsDamageInTheMiddleOfTheHive) {
    // Five thousand keys, each with a value, make a file of many pages, so that its middle is far
    // from the pages that opening reads.
    std::string text = "Windows Registry Editor Version 5.00\n\n";
    for (int i = 0; i < 5000; ++i) {
        text += "[HKEY_CURRENT_USER\\Software\\Lyrano\\Données\\Clé-" + std::to_string(i) +
                "]\n\"Nom\"=\"valeur 日本 " + std::to_string(i) + "\"\n";
    }
    ASSERT_EQ(run("import -", text).status, 0);
    // The hive passes the full check before the damage, so a later failure comes from the bytes
    // changed here.
    ASSERT_EQ(run("check --full").out, "Database found\n");
    std::string bytes = slurp(hive());
    // No -wal file remains, so the main file holds all the content, and the overwritten bytes are
    // the ones SQLite will read.
    ASSERT_FALSE(std::filesystem::exists(hive().string() + "-wal"));
    const std::size_t page = 4096;
    // Rounded down to a page boundary: a file of 10 pages (40960 bytes) gives 40960 / 4096 / 2 *
    // 4096 = 20480, the start of page 5 counting from 0, whose first 64 bytes become 0xA5.
    const std::size_t middle = bytes.size() / page / 2 * page;
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(middle),
              bytes.begin() + static_cast<std::ptrdiff_t>(middle + 64), '\xA5');
    std::ofstream(hive(), std::ios::binary | std::ios::trunc) << bytes;

    const Outcome full = run("check --full");
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.out, "");
    EXPECT_TRUE(full.err.starts_with("lyrano-reg: " + hive().string() + ": is damaged: "))
        << full.err;
    // The full check found the damage and left the file byte for byte as it was.
    EXPECT_EQ(slurp(hive()), bytes);
    // Only reported, not checked: plain check does not read the damaged page.
    std::printf("without --full, check said: %s", run("check").out.c_str());
}

TEST_F(LyranoRegBinary, ClosedPipeEndsExportQuietly) {
    // More than a pipe holds, so that the export is still writing when its reader has gone.
    std::string big = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\T]\n";
    // 200 values of 1000 characters each make some 200 KB of text.
    for (int i = 0; i < 200; ++i) {
        big += "\"v" + std::to_string(i) + "\"=\"" + std::string(1000, 'x') + "\"\n";
    }
    ASSERT_EQ(run("import -", big).status, 0);
    const auto script = dir_.path() / "pipe.sh";
    // head exits after the first line and closes the pipe. PIPESTATUS[0] is the export's exit
    // status rather than head's, and the export's standard error goes to a file of its own, so any
    // message about the closed pipe would show there.
    std::ofstream(script) << "\"$1\" --hive \"$2\" export 2>\"$3\" | head -1 >\"$4\"\n"
                             "exit \"${PIPESTATUS[0]}\"\n";
    const auto out = dir_.path() / "head.out";
    const auto err = dir_.path() / "export.err";
    const int raw =
        std::system(("bash '" + script.string() + "' '" + LYRANO_REG_BINARY + "' '" +
                     hive().string() + "' '" + err.string() + "' '" + out.string() + "'")
                        .c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 0);
    EXPECT_EQ(slurp(out), "Windows Registry Editor Version 5.00\n");
    EXPECT_EQ(slurp(err), "");
}

TEST_F(LyranoRegBinary, ExportToAFileRoundTripsThroughImport) {
    std::ofstream(dir_.path() / "before.reg") << kLyranoBefore;
    ASSERT_EQ(run("import '" + (dir_.path() / "before.reg").string() + "'").status, 0);
    const std::string backup = (dir_.path() / "backup.reg").string();
    ASSERT_EQ(run("export '\\Software\\Lyrano' '" + backup + "'").status, 0);
    // The file starts with the UTF-16 little-endian byte order mark FF FE, then "Wi" as two-byte
    // units.
    EXPECT_TRUE(slurp(backup).starts_with("\xFF\xFEW\0i\0"));
    // The reset between the export and the import replaces Lyrano's keys, so the values checked
    // below can only come back through the backup.
    ASSERT_EQ(run("reset --yes").status, 0);
    ASSERT_EQ(run("import '" + backup + "'").status, 0);
    // The backup brings back every value; keys the reset made and the backup lacks stay.
    EXPECT_EQ(run("query '\\Software\\Lyrano\\Lyro\\Recent\\Files'").out, "\"1\"=\"a.txt\"\n");
    EXPECT_EQ(run("query '\\Software\\Lyrano\\Ldir\\Dir' Last").out, "\"Last\"=\"C:\\\\Music\"\n");
}

// A line Windows would skip: refused whole and named, or with --skip-malformed skipped with a
// warning while the rest is applied, as Windows applies it.
TEST_F(LyranoRegBinary, MalformedImportIsRefusedWithItsLineOrSkippedOnRequest) {
    const std::string text =
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Lyrano\\Lyro]\r\n"
        "\"Top\"=dword:00000007\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Lyrano\\Ldir]\r\n"
        "\"Width\"=dword:000000280\r\n";
    const std::string before = run("export").out;
    const Outcome refused = run("import -", text);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "lyrano-reg: Windows would skip 1 line of this text, so none of it was applied "
              "(--skip-malformed applies the rest, as Windows does):\n"
              "  line 7: skipped: a dword needs 1 to 8 hex digits\n");
    EXPECT_EQ(run("export").out, before);

    const Outcome skipped = run("import --skip-malformed -", text);
    EXPECT_EQ(skipped.status, 0);
    EXPECT_EQ(skipped.err,
              "lyrano-reg: warning: line 7: skipped: a dword needs 1 to 8 hex digits\n");
    EXPECT_EQ(run("query '\\Software\\Lyrano\\Lyro' Top").out, "\"Top\"=dword:00000007\n");
}

TEST_F(LyranoRegBinary, WithoutHiveOptionUsesTheConfigFolder) {
    // Without --hive, the program uses lyrano/hkcu.sqlite under XDG_CONFIG_HOME, and check leaves
    // that file in place.
    const Outcome check = run("check", "", false);
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(check.out, "Database found\n");
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "lyrano" / "hkcu.sqlite"));
}

TEST_F(LyranoRegBinary, ForeignFileIsRefusedAndLeftAlone) {
    // A 4096-byte file of 'J' stands where the hive should be. Only the prefix of the message and
    // that something follows it are checked, not its wording.
    const std::string junk(4096, 'J');
    std::ofstream(hive(), std::ios::binary) << junk;
    const Outcome imported = run("import -",
                                 "Windows Registry Editor Version 5.00\n"
                                 "[HKEY_CURRENT_USER\\Software\\T]\n");
    EXPECT_EQ(imported.status, 1);
    EXPECT_TRUE(imported.err.starts_with("lyrano-reg: ")) << imported.err;
    EXPECT_GT(imported.err.size(), std::string("lyrano-reg: \n").size());
    EXPECT_EQ(slurp(hive()), junk);
}

TEST_F(LyranoRegBinary, ExportReplacesAnExistingFileWholeAndKeepsItsPermissions) {
    ASSERT_EQ(run("reset --yes").status, 0);
    const auto backup = dir_.path() / "backup.reg";
    // The old content is longer than the new export, so any leftover tail would show in the
    // comparison; the permissions 0640 must survive the replacement.
    std::ofstream(backup) << "an older backup, longer than the new one will be";
    namespace fs = std::filesystem;
    fs::permissions(backup, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const Outcome exported =
        run("export '\\Software\\Lyrano\\Ldir\\Dir' '" + backup.string() + "'");
    EXPECT_EQ(exported.status, 0) << exported.err;
    std::string expected = "\xFF\xFE";
    // Each ASCII character followed by a zero byte is its UTF-16 little-endian form; a key with no
    // values is written as its header and a blank line.
    for (char c : std::string("Windows Registry Editor Version 5.00\r\n\r\n"
                              "[HKEY_CURRENT_USER\\Software\\Lyrano\\Ldir\\Dir]\r\n\r\n")) {
        expected += c;
        expected += '\0';
    }
    EXPECT_EQ(slurp(backup), expected);
    EXPECT_EQ(fs::status(backup).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // No file whose name contains "lyrano-reg-" may stay in the folder after the export.
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
        EXPECT_EQ(entry.path().filename().string().find("lyrano-reg-"), std::string::npos)
            << "left behind: " << entry.path();
    }
}

// Standard input that cannot be read is named as the reason, not taken for an empty text.
TEST_F(LyranoRegBinary, UnreadableStandardInputIsNamedAsSuch) {
    struct InputCase {
        const char* redirection;
        const char* reason;
    };
    const std::string folder = (dir_.path() / "dossier-\xC3\xA9t\xC3\xA9-\xE6\x97\xA5").string();
    std::filesystem::create_directory(folder);
    // Three kinds of unreadable input: a closed descriptor, a directory, and descriptor 0 opened
    // for writing only. The reasons are the system's error texts for EBADF and EISDIR.
    const InputCase cases[] = {{"<&-", "Bad file descriptor"},
                               {"<'DIR'", "Is a directory"},
                               {"0>/dev/null", "Bad file descriptor"}};
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.redirection);
        std::string redirection = c.redirection;
        // DIR is replaced by the folder's path inside the quotes already in the redirection.
        if (const std::size_t at = redirection.find("DIR"); at != std::string::npos) {
            redirection.replace(at, 3, folder);
        }
        const auto err = dir_.path() / "stderr";
        const int raw =
            std::system(("'" + std::string(LYRANO_REG_BINARY) + "' --hive '" + hive().string() +
                         "' import - " + redirection + " 2>'" + err.string() + "'")
                            .c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
        EXPECT_EQ(slurp(err),
                  std::string("lyrano-reg: cannot read standard input: ") + c.reason + "\n");
        // Failing to read its input must not leave a hive behind.
        EXPECT_FALSE(std::filesystem::exists(hive()));
    }
}

// On a terminal, query shows the control characters of names and data as escapes, so that a
// value cannot clear the screen or retitle the window; to a pipe or a file it writes them as
// they are, for the tools that read them.
TEST_F(LyranoRegBinary, QueryEscapesControlCharactersOnATerminalOnly) {
    struct ValueCase {
        std::string regLine;   // in the imported .reg text (UTF-8)
        std::string piped;     // query's line to a pipe
        std::string terminal;  // query's line on a terminal
    };
    const std::vector<ValueCase> cases = {
        {"\"titre\x1b]0;pwn\a\"=\"\xC3\xA9t\xC3\xA9\"",
         "\"titre\x1b]0;pwn\a\"=\"\xC3\xA9t\xC3\xA9\"",
         "\"titre\\x1b]0;pwn\\x07\"=\"\xC3\xA9t\xC3\xA9\""},
        {"\"\xE6\x97\xA5\xE6\x9C\xAC\"=\"\x1b[2J\x1b[31mrouge\"",
         "\"\xE6\x97\xA5\xE6\x9C\xAC\"=\"\x1b[2J\x1b[31mrouge\"",
         "\"\xE6\x97\xA5\xE6\x9C\xAC\"=\"\\x1b[2J\\x1b[31mrouge\""},
        {"\"csi\"=\"\xC2\x9B"
         "31m\tfin\"",
         "\"csi\"=\"\xC2\x9B"
         "31m\tfin\"",
         "\"csi\"=\"\\u009b31m\\tfin\""},
        {"\"saut\\nde ligne\"=dword:00000001", "\"saut\\nde ligne\"=dword:00000001",
         "\"saut\\nde ligne\"=dword:00000001"},
    };
    std::string text =
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\"
        "Caf\xC3\xA9\\\xE6\x97\xA5\xE6\x9C\xAC]\n";
    std::string piped;
    std::string terminal;
    for (const ValueCase& c : cases) {
        text += c.regLine + "\n";
        piped += c.piped + "\n";
        terminal += c.terminal + "\r\n";  // the terminal turns each line end into CR LF
    }
    ASSERT_EQ(run("import -", text).status, 0);
    const std::string query = "query '\\Software\\Caf\xC3\xA9\\\xE6\x97\xA5\xE6\x9C\xAC'";

    const Outcome toPipe = run(query);
    EXPECT_EQ(toPipe.status, 0) << toPipe.err;
    EXPECT_EQ(toPipe.out, piped);

    // script runs the command on a pseudo-terminal of its own and copies what it shows.
    const auto command = dir_.path() / "query.sh";
    // exec makes the lyrano-reg process itself the command that script runs on the terminal.
    std::ofstream(command) << "exec '" << LYRANO_REG_BINARY << "' --hive '" << hive().string()
                           << "' " << query << "\n";
    const Outcome onTerminal =
        runScript("script -qec \"bash '" + command.string() + "'\" /dev/null");
    EXPECT_EQ(onTerminal.status, 0) << onTerminal.err;
    EXPECT_EQ(onTerminal.out, terminal);
}

TEST_F(LyranoRegBinary, UnknownCommandIsAUsageError) {
    const Outcome result = run("bogus");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "lyrano-reg: unknown command bogus (see lyrano-reg --help)\n");
    EXPECT_EQ(run("--help").status, 0);
}

// A key name that no key may have only comes from damage (a hive edited by hand, say). export
// names the fault itself, and check --full finds it too; a line break, which a key may have,
// is told as what .reg text cannot carry.
TEST_F(LyranoRegBinary, ExportNamesTheFaultOfAKeyName) {
    struct Case {
        const char* name;
        // Each case rewrites the name of key 日本 straight in SQL, outside the program, keeping fold
        // equal to upper() of the new name. "too long": hex(zeroblob(300)) is 600 zeros, so
        // replacing each '00' gives 300 'é', and with "Clé " that makes 304 characters, over 255.
        const char* newName;  // SQL for the key's new name
        const char* fault;
        bool damaged;
    };
    const Case cases[] = {
        {"empty", "''", "is empty", true},
        {"too long", "'Clé ' || replace(hex(zeroblob(300)), '00', 'é')",
         "is longer than 255 characters", true},
        {"NUL", "'avant' || char(0) || 'après'", "holds a NUL character", true},
        {"line break", "'deux' || char(10) || 'lignes'",
         "has a line break, which .reg text cannot carry", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new hive for each case, so a name damaged in one case cannot reach the next.
        std::filesystem::remove(hive());
        ASSERT_EQ(run("set '\\Software\\Lyrano\\Été\\日本' Nom '\"Zoé\"'").status, 0);
        const std::string sql = std::string("UPDATE keys SET name = ") + c.newName +
                                ", fold = upper(" + c.newName + ") WHERE name = '日本'";
        ASSERT_EQ(runScript("sqlite3 '" + hive().string() + "' \"" + sql + "\"").status, 0);

        const Outcome exported = run("export");
        EXPECT_EQ(exported.status, 1);
        EXPECT_EQ(exported.out, "");
        EXPECT_NE(exported.err.find("key \\Software\\Lyrano\\Été holds a key whose name " +
                                    std::string(c.fault)),
                  std::string::npos)
            << exported.err;
        // The first three cases are reported as damage and fail check --full. A line break is not
        // damage: check --full passes, yet the export still fails, since .reg text cannot carry
        // that name.
        EXPECT_EQ(exported.err.find("settings hive is damaged") != std::string::npos, c.damaged)
            << exported.err;
        EXPECT_EQ(run("check --full").status, c.damaged ? 1 : 0);
    }
}

}  // namespace
