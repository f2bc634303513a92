// SPDX-License-Identifier: MIT
// The log a reset is expected to write, typed out once for every test that reads one. It is
// not taken from the product's texts, so that a slip in those still fails a test.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "ResetProcedure.h"

namespace lreset::testing {

// One line per stage, in the order of ResetStage.
inline constexpr std::array<std::string_view, 5> kExpectedResetLines{
    "Lyro recreated ... done", "Ldir/Dir recreated ... done", "Lyro init done",
    "Ldir\\SizePos reinit done", "All done"};

// The line `stage` is expected to log.
inline std::string expectedLine(ResetStage stage) {
    return std::string(kExpectedResetLines[static_cast<std::size_t>(stage)]);
}

// The lines of the stages given, in the order given: the log of a run that did only those.
inline std::vector<std::string> expectedLog(std::initializer_list<ResetStage> stages) {
    std::vector<std::string> lines;
    for (const ResetStage stage : stages) {
        lines.push_back(expectedLine(stage));
    }
    return lines;
}

// The lines of a whole run.
inline std::vector<std::string> expectedLog() {
    return {kExpectedResetLines.begin(), kExpectedResetLines.end()};
}

// `lines` as a program prints them, each ended by a line feed.
inline std::string printed(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text.append(line).push_back('\n');
    }
    return text;
}

}  // namespace lreset::testing
