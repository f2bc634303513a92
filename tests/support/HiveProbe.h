// SPDX-License-Identifier: MIT
// Reading and arranging a hive in tests, through the Hive interface only, with paths written
// as the utility writes them ("\Software\Lyrano\Lyro"). Every helper throws std::runtime_error
// when a hive call it makes fails (opening a missing key among them, except in exists()), so
// a test reads as the state it expects; GoogleTest and QtTest both count that as a failure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Hive.h"

namespace lreset::testing {

class HiveProbe {
  public:
    explicit HiveProbe(Hive& hive) : hive_(hive) {}

    bool exists(std::string_view path);
    void create(std::string_view path);
    void setDword(std::string_view path, std::string_view name, std::uint32_t value);
    void setString(std::string_view path, std::string_view name, std::string_view text);
    void setRights(std::string_view path, RegAccess granted);

    std::optional<HiveValue> value(std::string_view path, std::string_view name);
    // "Name=dword:559" / "Name=sz:text" / "Name=type7:<n> bytes", in stored order.
    std::vector<std::string> values(std::string_view path);
    std::vector<std::string> subkeys(std::string_view path);
    // Every key below `path` with its values, one line each, for comparing whole subtrees.
    std::vector<std::string> dump(std::string_view path);

  private:
    HiveKey open(std::string_view path, RegAccess access);
    void dumpInto(std::string_view path, std::vector<std::string>& lines);
    Hive& hive_;
};

}  // namespace lreset::testing
