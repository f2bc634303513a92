// SPDX-License-Identifier: MIT
// RegOperation: one change that a line of .reg text asks of the hive. The reader hands them out
// one at a time as it reads; the import applies each inside one batch, which a malformed line
// further on undoes whole (see RegApply.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lreset {

struct RegOperation {
    enum class Kind {
        kCreateKey,    // [KEY]: open KEY, creating it and the keys above it; later values go there
        kDeleteKey,    // [-KEY]: remove KEY with every key below it; a missing KEY is no error
        kSetValue,     // "name"=data or @=data, in the key of the latest kCreateKey
        kDeleteValue,  // "name"=-: remove the value; a missing value is no error
    };

    Kind kind = Kind::kCreateKey;
    std::size_t line = 0;    // where the operation starts in the text, counted from 1
    std::string keyPath;     // kCreateKey, kDeleteKey: the key below HKEY_CURRENT_USER (KeyPath.h)
    std::string valueName;   // kSetValue, kDeleteValue: UTF-8, "" for the default value
    std::uint32_t type = 0;  // kSetValue: the registry type (RegType)
    std::vector<std::uint8_t> data;  // kSetValue: the bytes as the registry stores them

    bool operator==(const RegOperation&) const = default;
};

}  // namespace lreset
