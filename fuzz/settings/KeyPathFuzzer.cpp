// SPDX-License-Identifier: MIT
// Feeds any bytes, as a key path, to the name rules and to the registry object over a real hive
// file. Nothing may crash; a path that splits gives names within the limits; whatever the
// registry object makes, it can also remove.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Exception.h"
#include "RegName.h"
#include "SqliteHive.h"
#include "TRegistry.h"

namespace {

using namespace lreset;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

SqliteHive& scratchHive() {
    static const std::filesystem::path folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lreset-fuzz-XXXXXX").string();
        check(::mkdtemp(pattern.data()) != nullptr);
        return std::filesystem::path(pattern);
    }();
    static SqliteHive hive(folder / "hkcu.sqlite");
    check(hive.unusableReason().empty());
    return hive;
}

// Removes every key below the root, so that each input starts from an empty hive.
void emptyHive(Hive& hive) {
    TRegistry registry(hive);
    for (;;) {
        std::string name;
        if (hive.enumKey(kHkeyCurrentUser, 0, kMaxKeyNameLength + 1, &name) !=
                RegStatus::kSuccess ||
            !registry.DeleteKey("\\" + name)) {
            return;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view path(reinterpret_cast<const char*>(data), size);

    const auto length = utf16Length(path);
    const std::string folded = foldCase(path);
    if (length) {
        check(utf16Length(folded).has_value());
    }
    std::vector<std::string> names;
    if (splitKeyPath(path, &names) == RegStatus::kSuccess) {
        for (const auto& name : names) {
            check(!name.empty() && name.find('\\') == std::string::npos);
            check(utf16Length(name).value_or(kMaxKeyNameLength + 1) <= kMaxKeyNameLength);
        }
    }

    SqliteHive& hive = scratchHive();
    {
        TRegistry registry(hive);
        bool created = false;
        try {
            created = registry.CreateKey(path);
        } catch (const ERegistryException&) {
        }
        if (registry.OpenKey(path, true)) {
            check(created || path.empty() || path == "\\");
            try {
                registry.WriteInteger("v", 1);
                registry.WriteInteger(path, 2);
            } catch (const ERegistryException&) {
            }
            registry.OpenKey(path, false);  // relative to itself now, or from the root
        }
        registry.CloseKey();
        if (created && !path.empty() && path.find_first_not_of('\\') != std::string_view::npos) {
            check(registry.DeleteKey(path));
        }
    }
    emptyHive(hive);
    return 0;
}
