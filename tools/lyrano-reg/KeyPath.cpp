// SPDX-License-Identifier: MIT
#include "KeyPath.h"

#include <algorithm>
#include <array>

#include "Hive.h"
#include "RegName.h"
#include "ShownText.h"

namespace lreset {

namespace {

// Only ASCII a-z is folded, and the lengths must match, so "hkcu" equals "HKCU" while non-ASCII
// bytes must match exactly.
bool equalsNoCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
        return upper(x) == upper(y);
    });
}

// kCurrentUserRoot and "HKCU" are each compared in any ASCII case.
bool namesCurrentUser(std::string_view root) {
    return equalsNoCase(root, kCurrentUserRoot) || equalsNoCase(root, "HKCU");
}

// The registry's other roots, as Windows' reg reads them, long and short.
bool namesOtherRoot(std::string_view root) {
    static constexpr std::array<std::string_view, 8> kRoots = {
        "HKEY_LOCAL_MACHINE", "HKLM", "HKEY_CLASSES_ROOT",   "HKCR",
        "HKEY_USERS",         "HKU",  "HKEY_CURRENT_CONFIG", "HKCC"};
    return std::any_of(kRoots.begin(), kRoots.end(),
                       [root](std::string_view r) { return equalsNoCase(root, r); });
}

constexpr std::string_view kOutsideCurrentUser =
    "key outside HKEY_CURRENT_USER: the hive holds only the current user's keys";

// Checks the part below the root and gives it without its trailing backslashes.
KeyPathResult belowRoot(std::string_view rest) {
    std::size_t depth = 0;
    // A failure other than kBadPathName is told apart by whether `rest` is valid UTF-8. Valid text
    // that still fails is reported as an over-long name.
    switch (checkKeyPath(rest, &depth)) {
        case RegStatus::kSuccess:
            break;
        case RegStatus::kBadPathName:
            return {{}, "empty key name in the path (two backslashes in a row)"};
        default: {
            const bool utf8 = utf16Length(rest).has_value();
            return {
                {},
                utf8 ? "key name longer than " + std::to_string(kMaxKeyNameLength) + " characters"
                     : std::string("key path is not valid text")};
        }
    }
    if (depth > kMaxKeyDepth) {
        return {{}, "key path deeper than " + std::to_string(kMaxKeyDepth) + " levels"};
    }
    // The names passed, so the path is already in its one form but for trailing backslashes.
    while (!rest.empty() && rest.back() == '\\') {
        rest.remove_suffix(1);
    }
    return {std::string(rest), {}};
}

KeyPathResult parseWithRoot(std::string_view text, std::string_view noRootMessage) {
    const std::size_t slash = text.find('\\');
    // With no backslash, substr(0, npos) makes the whole text the root. "HKCU" alone then gives
    // belowRoot an empty rest.
    const std::string_view root = text.substr(0, slash);
    if (namesCurrentUser(root)) {
        return belowRoot(slash == std::string_view::npos ? std::string_view{}
                                                         : text.substr(slash + 1));
    }
    // This is checked only after the current-user root, so text under another root gets its own
    // message rather than the caller's `noRootMessage`.
    if (namesOtherRoot(root)) {
        return {{}, std::string(kOutsideCurrentUser)};
    }
    return {{}, std::string(noRootMessage)};
}

}  // namespace

KeyPathResult parseRootedKeyPath(std::string_view text) {
    return parseWithRoot(text, "key path must start with HKEY_CURRENT_USER");
}

RegKeyLinePath parseRegKeyLinePath(std::string_view text) {
    const std::size_t slash = text.find('\\');
    const std::string_view root = text.substr(0, slash);
    // Another root is reported with outsideCurrentUser set, so the caller can tell that line apart
    // from one with an unknown root.
    if (namesOtherRoot(root)) {
        return {{}, std::string(kOutsideCurrentUser), true};
    }
    if (!namesCurrentUser(root)) {
        return {{}, "\"" + shownText(root, 24) + "\" is not a root of the registry", false};
    }
    std::string joined;
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : text.substr(slash + 1);
    // This rebuilds the path without empty names. Example: "HKCU\Software\\Lyrano\" gives rest
    // "Software\\Lyrano\" and joined "Software\Lyrano".
    while (!rest.empty()) {
        // min turns npos into the end of `rest`, so the last name is taken whole.
        const std::size_t next = std::min(rest.find('\\'), rest.size());
        if (next > 0) {
            joined = childKeyPath(joined, rest.substr(0, next));
        }
        // min stops the removal at the end of `rest` when no backslash follows the last name.
        rest.remove_prefix(std::min(next + 1, rest.size()));
    }
    KeyPathResult checked = belowRoot(joined);
    return {std::move(checked.path), std::move(checked.error), false};
}

KeyPathResult parseKeyArgument(std::string_view text) {
    // A leading backslash means a path from the root, so "\" gives belowRoot an empty rest.
    if (!text.empty() && text.front() == '\\') {
        return belowRoot(text.substr(1));
    }
    return parseWithRoot(text, "key path must start with \\ or HKEY_CURRENT_USER");
}

// The root "" is shown as "\". shownText escapes and shortens the text with its default limit.
std::string displayKeyPath(std::string_view path) {
    return shownText("\\" + std::string(path));
}

std::string rootedKeyPath(std::string_view path) {
    std::string rooted(kCurrentUserRoot);
    // The root gives just "HKEY_CURRENT_USER", with no trailing backslash.
    if (!path.empty()) {
        rooted += '\\';
        rooted += path;
    }
    return rooted;
}

// Example: "" and "Software" give "Software", and "Software" and "Lyrano" give "Software\Lyrano".
// The name itself is not checked.
std::string childKeyPath(std::string_view path, std::string_view name) {
    std::string child(path);
    if (!child.empty()) {
        child += '\\';
    }
    child += name;
    return child;
}

}  // namespace lreset
