// SPDX-License-Identifier: MIT
// How a failed assertion shows a RegStatus: its text and its number, "access is denied (5)",
// rather than the enum's raw bytes. GoogleTest finds PrintTo by argument-dependent lookup only
// where this header is seen, so every test file that compares a RegStatus includes it.
#pragma once

#include <ostream>

#include "Hive.h"

namespace lreset {

void PrintTo(RegStatus status, std::ostream* out);

}  // namespace lreset
