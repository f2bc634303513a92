// Small readers and writers of a hive for the window tests, through the Hive interface only.
// Paths are written from the root, without the leading backslash ("Software\Lyrano\Lyro").
// Each reports failure in its result, for QVERIFY to catch.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "Hive.h"

namespace hive_access {

// Creates `path` and grants the current user `rights` on it.
inline bool restrict(lreset::Hive& hive, std::string_view path, lreset::RegAccess rights) {
    lreset::HiveKey key = 0;
    if (hive.createKey(lreset::kHkeyCurrentUser, path, lreset::kWriteDac | lreset::kKeyRead, &key,
                       nullptr) != lreset::RegStatus::kSuccess) {
        return false;
    }
    const bool done = hive.setKeyRights(key, rights) == lreset::RegStatus::kSuccess;
    hive.closeKey(key);
    return done;
}

inline bool exists(lreset::Hive& hive, std::string_view path) {
    lreset::HiveKey key = 0;
    if (hive.openKey(lreset::kHkeyCurrentUser, path, lreset::kKeyRead, &key) !=
        lreset::RegStatus::kSuccess) {
        return false;
    }
    hive.closeKey(key);
    return true;
}

inline bool writeDword(lreset::Hive& hive, std::string_view path, std::string_view name,
                       std::uint32_t value) {
    lreset::HiveKey key = 0;
    if (hive.createKey(lreset::kHkeyCurrentUser, path, lreset::kKeyAllAccess, &key, nullptr) !=
        lreset::RegStatus::kSuccess) {
        return false;
    }
    const std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
        static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    const bool done =
        hive.setValue(key, name, lreset::kRegDword, bytes) == lreset::RegStatus::kSuccess;
    hive.closeKey(key);
    return done;
}

// The key's values as "Name=number" for REG_DWORD and "Name=type<n>" for the rest, in stored
// order; empty when the key does not open.
inline QStringList values(lreset::Hive& hive, std::string_view path) {
    QStringList found;
    lreset::HiveKey key = 0;
    if (hive.openKey(lreset::kHkeyCurrentUser, path, lreset::kKeyRead, &key) !=
        lreset::RegStatus::kSuccess) {
        return found;
    }
    lreset::HiveValue value;
    for (std::uint32_t i = 0; hive.enumValue(key, i, &value) == lreset::RegStatus::kSuccess; ++i) {
        const QString name = QString::fromStdString(value.name);
        if (value.type == lreset::kRegDword && value.data.size() == 4) {
            std::uint32_t number = 0;
            std::memcpy(&number, value.data.data(), 4);  // little-endian hosts only
            found << QStringLiteral("%1=%2").arg(name).arg(static_cast<std::int32_t>(number));
        } else {
            found << QStringLiteral("%1=type%2").arg(name).arg(value.type);
        }
    }
    hive.closeKey(key);
    return found;
}

}  // namespace hive_access
