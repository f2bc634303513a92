// SPDX-License-Identifier: MIT
// The registry's limits through the registry object: names beyond them are refused, never cut
// to fit, and DeleteKey's walk copes with the deepest and the widest subtrees a hive can hold
// while running on a small stack.
#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Exception.h"
#include "HiveProbe.h"
#include "RegStatusPrinter.h"
#include "SqliteHive.h"
#include "TRegistry.h"
#include "TempFolder.h"

namespace lreset {
namespace {

using testing::HiveProbe;
using Lines = std::vector<std::string>;

// Stack size for the threads that run DeleteKey: 256 KiB, so the walk over 512 levels or 100,001
// keys must fit in that space rather than in the main thread's stack.
constexpr std::size_t kSmallStack = 256 * 1024;

// Joins `times` copies of `piece`; repeat("d\\", 2) + "d" gives "d\\d\\d", three levels.
std::string repeat(std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

// Runs `work` on a thread of its own whose stack is only `stackBytes` long.
void runOnSmallStack(std::size_t stackBytes, const std::function<void()>& work) {
    // pthread is used because std::thread cannot set a stack size; the ASSERTs return from this
    // function, and so from the test, before any thread starts.
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, stackBytes), 0);
    pthread_t thread;
    // The thread function is a captureless lambda turned into a function pointer, so `work`
    // travels as a heap copy that the thread deletes when done, or that is deleted here if no
    // thread starts.
    auto* job = new std::function<void()>(work);
    const int rc = pthread_create(
        &thread, &attr,
        [](void* arg) -> void* {
            auto* f = static_cast<std::function<void()>*>(arg);
            (*f)();
            delete f;
            return nullptr;
        },
        job);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete job;
        FAIL() << "cannot start a thread";
    }
    // Joining before returning keeps whatever `work` captured by reference, such as `deleted` and
    // hive_, alive while it runs.
    pthread_join(thread, nullptr);
}

// Members are built in the order declared: the hive file lies in folder_, and probe_ and registry_
// both work on hive_.
class LimitsTest : public ::testing::Test {
  protected:
    testing::TempFolder folder_;
    SqliteHive hive_{folder_ / "hkcu.sqlite"};
    HiveProbe probe_{hive_};
    TRegistry registry_{hive_};
};

TEST_F(LimitsTest, KeyNamesBeyond255CharactersAreRefusedNotCut) {
    // Counted as the registry counts: UTF-16 code units, so a character beyond the BMP is two.
    struct Name {
        std::string longest;
        std::string tooLong;
    };
    // Each pair is the longest allowed name and one unit more: 255 ASCII letters, 255 "é" (each
    // one UTF-16 unit, two UTF-8 bytes), and 127 four-byte sequences (two units each) plus "k",
    // giving 254 + 1 = 255 units, against 128 of them, giving 256.
    const Name names[] = {
        {std::string(255, 'k'), std::string(256, 'k')},
        {repeat("é", 255), repeat("é", 256)},
        {repeat("\xF0\x9D\x84\x9E", 127) + "k", repeat("\xF0\x9D\x84\x9E", 128)},
    };
    for (const auto& [longest, tooLong] : names) {
        SCOPED_TRACE(longest.substr(0, 8));
        ASSERT_TRUE(registry_.CreateKey("\\Software\\" + longest));
        EXPECT_THROW(registry_.CreateKey("\\Software\\" + tooLong), ERegistryException);
        // A name that is too long deep inside a path is refused too, before any key above it is
        // made.
        EXPECT_THROW(registry_.CreateKey("\\Elsewhere\\" + tooLong + "\\Below"),
                     ERegistryException);
        EXPECT_FALSE(registry_.OpenKey("\\Software\\" + tooLong, true));
        EXPECT_FALSE(registry_.DeleteKey("\\Software\\" + tooLong));
        EXPECT_TRUE(registry_.DeleteKey("\\Software\\" + longest));
    }
    // Each longest name is deleted again, and "Elsewhere" must never appear.
    EXPECT_EQ(probe_.subkeys(""), Lines{"Software"}) << "a refused path must create nothing";
    EXPECT_TRUE(probe_.subkeys("\\Software").empty());
}

TEST_F(LimitsTest, ValueNamesBeyond16383CharactersAreRefusedNotCut) {
    ASSERT_TRUE(registry_.OpenKey("\\Software\\Lyrano\\Lyro", true));
    const std::string longest = repeat("é", 16383);
    registry_.WriteInteger(longest, 1);
    // 16383 "é" plus one more is 16384 units, and 8192 four-byte sequences are also 16384, so both
    // go past the limit.
    EXPECT_THROW(registry_.WriteInteger(longest + "é", 2), ERegistryException);
    EXPECT_THROW(registry_.WriteInteger(repeat("\xF0\x9D\x84\x9E", 8192), 3), ERegistryException);
    EXPECT_EQ(probe_.values("\\Software\\Lyrano\\Lyro"), Lines{longest + "=dword:1"});
}

TEST_F(LimitsTest, TheRegistryObjectStopsAtThe512thLevel) {
    // 511 "d\\" plus the last "d" make 512 levels; "below", opened relative to the current key,
    // would be the 513th.
    const std::string deepest = repeat("d\\", 511) + "d";
    ASSERT_TRUE(registry_.CreateKey("\\" + deepest));
    ASSERT_TRUE(registry_.OpenKey("\\" + deepest, false));
    EXPECT_THROW(registry_.CreateKey("below"), ERegistryException);
    EXPECT_FALSE(registry_.OpenKey("below", true));
    EXPECT_THROW(registry_.CreateKey("\\" + deepest + "\\below"), ERegistryException);
    // The refused calls leave the open key where it was.
    EXPECT_EQ(registry_.CurrentPath(), deepest);
    registry_.CloseKey();
    EXPECT_TRUE(probe_.subkeys("\\" + deepest).empty());
}

TEST_F(LimitsTest, DeleteKeyWalksTheDeepestSubtreeOnASmallStack) {
    probe_.create("\\" + repeat("d\\", 511) + "d");
    // A value on the third level checks that the walk deletes keys that hold values.
    probe_.setDword("\\d\\d\\d", "on the way", 1);
    probe_.create("\\Kept");
    bool deleted = false;
    runOnSmallStack(kSmallStack, [&] {
        TRegistry registry(hive_);
        deleted = registry.DeleteKey("\\d");
    });
    EXPECT_TRUE(deleted);
    EXPECT_EQ(probe_.subkeys(""), Lines{"Kept"});
}

TEST_F(LimitsTest, DeleteKeyWalksAHundredThousandKeysOnASmallStack) {
    // 10,000 chains of ten keys below one key: wide at the top, deep below, one call per chain.
    constexpr int kChains = 10000;
    // Each createKey makes c<i> and k1..k9, ten keys, so the tree holds 10,000 × 10 + 1 (Wide
    // itself) = 100,001 keys.
    const std::string chain = "\\k1\\k2\\k3\\k4\\k5\\k6\\k7\\k8\\k9";
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kChains; ++i) {
        HiveKey key = 0;
        ASSERT_EQ(hive_.createKey(kHkeyCurrentUser, "Wide\\c" + std::to_string(i) + chain,
                                  kKeyAllAccess, &key, nullptr),
                  RegStatus::kSuccess);
        hive_.closeKey(key);
    }
    probe_.setDword("\\Wide\\c77\\k1", "v", 1);
    // Kept\Below checks that the delete goes no further than Wide.
    probe_.create("\\Kept\\Below");
    const auto built = std::chrono::steady_clock::now();
    bool deleted = false;
    runOnSmallStack(kSmallStack, [&] {
        TRegistry registry(hive_);
        deleted = registry.DeleteKey("\\Wide");
    });
    const auto walked = std::chrono::steady_clock::now();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(probe_.subkeys(""), Lines{"Kept"});
    EXPECT_EQ(probe_.subkeys("\\Kept"), Lines{"Below"});
    using std::chrono::duration;
    std::printf("wide delete: %d keys built in %.1f s, walked away in %.1f s\n", kChains * 10 + 1,
                duration<double>(built - start).count(), duration<double>(walked - built).count());
}

}  // namespace
}  // namespace lreset
