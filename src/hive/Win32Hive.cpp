// SPDX-License-Identifier: MIT
// Win32Hive: names cross the boundary as UTF-16; handles are the registry's own HKEYs.
#include "Win32Hive.h"

#define WIN32_LEAN_AND_MEAN
#include <aclapi.h>
#include <windows.h>

#include <memory>
#include <vector>

#include "RegName.h"

namespace lreset {
namespace {

// kHkeyCurrentUser stands for the predefined HKEY_CURRENT_USER; any other HiveKey holds an HKEY's
// bits as fromHkey stored them, so fromHkey then toHkey gives the same handle back.
HKEY toHkey(HiveKey key) {
    return key == kHkeyCurrentUser ? HKEY_CURRENT_USER
                                   : reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(key));
}

HiveKey fromHkey(HKEY key) {
    return static_cast<HiveKey>(reinterpret_cast<std::uintptr_t>(key));
}

// The registry's error number is taken as a RegStatus unchanged, so RegStatus must share the
// registry's numbering.
RegStatus status(LSTATUS code) {
    return static_cast<RegStatus>(code);
}

// UTF-8 to UTF-16; false for text that is not UTF-8.
bool widen(std::string_view text, std::wstring* wide) {
    wide->clear();
    // Empty text maps to an empty wide string, since a zero length would make the conversion fail.
    if (text.empty()) {
        return true;
    }
    // The first call, with no buffer, only measures; MB_ERR_INVALID_CHARS makes invalid UTF-8 fail
    // with 0 instead of being replaced. The second call fills exactly n units, and wstring adds
    // the terminator c_str() needs.
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                      static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) {
        return false;
    }
    wide->resize(static_cast<std::size_t>(n));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                        wide->data(), n);
    return true;
}

std::string narrow(const wchar_t* text, std::size_t length) {
    if (length == 0) {
        return {};
    }
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                      nullptr, nullptr);
    // A failed measurement gives n of 0 and so an empty string.
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), n, nullptr,
                        nullptr);
    return out;
}

// The name that `key` stores its value `wanted` under. The registry answers a query under the
// name as it was asked for; only its enumeration gives names as they are stored, so this looks
// through it. A name it cannot find there (a value deleted meanwhile) stays as it was asked for.
std::string storedValueName(HKEY key, const std::wstring& wanted, std::string_view asked) {
    DWORD count = 0, longest = 0;
    // An empty name is the default value, which has no spelling to look up; `longest` counts
    // characters without the terminator, hence the extra one below.
    if (wanted.empty() ||
        RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                         &longest, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
        return std::string(asked);
    }
    std::vector<wchar_t> name(std::size_t{longest} + 1);
    for (DWORD i = 0; i < count; ++i) {
        // The length is in and out: reset to the buffer size on each turn, it comes back as the
        // name's length without the terminator.
        DWORD length = static_cast<DWORD>(name.size());
        if (RegEnumValueW(key, i, name.data(), &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            // A failure, such as values removed so the list is shorter, ends the search with the
            // name as asked.
            break;
        }
        // TRUE compares ignoring case, as the registry matches names, so asking for "colour" finds
        // a stored "Colour" and returns that spelling.
        if (CompareStringOrdinal(name.data(), static_cast<int>(length), wanted.data(),
                                 static_cast<int>(wanted.size()), TRUE) == CSTR_EQUAL) {
            return narrow(name.data(), length);
        }
    }
    return std::string(asked);
}

}  // namespace

Win32Hive::~Win32Hive() {
    // Keys callers left open are closed with the hive; closeKey takes a key out of open_ so none
    // is closed twice.
    for (const HiveKey key : open_) {
        RegCloseKey(toHkey(key));
    }
}

RegStatus Win32Hive::openKey(HiveKey parent, std::string_view subKey, RegAccess access,
                             HiveKey* result) {
    std::wstring path;
    // A result pointer is required, and a subkey that is not UTF-8 is refused before the registry
    // sees it.
    if (!result || !widen(subKey, &path)) {
        return RegStatus::kInvalidParameter;
    }
    HKEY opened = nullptr;
    const LSTATUS rc = RegOpenKeyExW(toHkey(parent), path.c_str(), 0, access, &opened);
    // Only a key that really opened is recorded for the destructor.
    if (rc == ERROR_SUCCESS) {
        *result = fromHkey(opened);
        open_.insert(*result);
    }
    return status(rc);
}

RegStatus Win32Hive::createKey(HiveKey parent, std::string_view subKey, RegAccess access,
                               HiveKey* result, bool* created) {
    std::wstring path;
    if (!result || !widen(subKey, &path)) {
        return RegStatus::kInvalidParameter;
    }
    HKEY opened = nullptr;
    DWORD disposition = 0;
    // REG_OPTION_NON_VOLATILE keeps the key across restarts; the disposition tells a new key from
    // an existing one, and `created` may be null.
    const LSTATUS rc =
        RegCreateKeyExW(toHkey(parent), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                        nullptr, &opened, &disposition);
    if (rc == ERROR_SUCCESS) {
        *result = fromHkey(opened);
        open_.insert(*result);
        if (created) {
            *created = disposition == REG_CREATED_NEW_KEY;
        }
    }
    return status(rc);
}

RegStatus Win32Hive::closeKey(HiveKey key) {
    // The key leaves open_ before it is closed, so even a failed close is not tried again by the
    // destructor.
    open_.erase(key);
    return status(RegCloseKey(toHkey(key)));
}

RegStatus Win32Hive::queryInfoKey(HiveKey key, HiveKeyInfo* info) {
    DWORD subKeys = 0, maxSubKey = 0, values = 0, maxValueName = 0;
    // Only the counts and longest names are asked for; the lengths exclude the terminator, and
    // `info` may be null.
    const LSTATUS rc =
        RegQueryInfoKeyW(toHkey(key), nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr,
                         &values, &maxValueName, nullptr, nullptr, nullptr);
    if (rc == ERROR_SUCCESS && info) {
        *info = HiveKeyInfo{subKeys, maxSubKey, values, maxValueName};
    }
    return status(rc);
}

RegStatus Win32Hive::enumKey(HiveKey key, std::uint32_t index, std::size_t capacity,
                             std::string* name) {
    // `capacity` is in UTF-16 units without the terminator, which gets the extra slot; a longer
    // name fails with the registry's more-data error, passed on as the status.
    std::vector<wchar_t> buffer(capacity + 1);
    DWORD length = static_cast<DWORD>(capacity);
    const LSTATUS rc = RegEnumKeyExW(toHkey(key), index, buffer.data(), &length, nullptr, nullptr,
                                     nullptr, nullptr);
    if (rc == ERROR_SUCCESS && name) {
        *name = narrow(buffer.data(), length);
    }
    return status(rc);
}

RegStatus Win32Hive::deleteKey(HiveKey parent, std::string_view subKey) {
    std::wstring path;
    if (!widen(subKey, &path)) {
        return RegStatus::kInvalidParameter;
    }
    // RegDeleteKeyW removes only a key that has no subkeys of its own.
    return status(RegDeleteKeyW(toHkey(parent), path.c_str()));
}

RegStatus Win32Hive::setValue(HiveKey key, std::string_view name, std::uint32_t type,
                              std::span<const std::uint8_t> data) {
    std::wstring wide;
    // Bounding the size by kMaxValueSize keeps the DWORD cast below in range.
    if (!widen(name, &wide) || data.size() > kMaxValueSize) {
        return RegStatus::kInvalidParameter;
    }
    return status(RegSetValueExW(toHkey(key), wide.c_str(), 0, type, data.data(),
                                 static_cast<DWORD>(data.size())));
}

RegStatus Win32Hive::queryValue(HiveKey key, std::string_view name, HiveValue* value) {
    std::wstring wide;
    if (!widen(name, &wide)) {
        return RegStatus::kInvalidParameter;
    }
    DWORD type = 0, size = 0;
    // The first call, with no buffer, only asks for the type and size. If the value grows before
    // the second call, its more-data error is returned; if it shrinks, resize trims the buffer.
    LSTATUS rc = RegQueryValueExW(toHkey(key), wide.c_str(), nullptr, &type, nullptr, &size);
    if (rc != ERROR_SUCCESS) {
        return status(rc);
    }
    std::vector<std::uint8_t> data(size);
    rc = RegQueryValueExW(toHkey(key), wide.c_str(), nullptr, &type, data.data(), &size);
    if (rc == ERROR_SUCCESS && value) {
        data.resize(size);
        *value = HiveValue{storedValueName(toHkey(key), wide, name), type, std::move(data)};
    }
    return status(rc);
}

RegStatus Win32Hive::enumValue(HiveKey key, std::uint32_t index, HiveValue* value) {
    HiveKeyInfo info;
    if (auto st = queryInfoKey(key, &info); st != RegStatus::kSuccess) {
        return st;
    }
    // The longest value name sizes the buffer, with one slot for the terminator.
    std::vector<wchar_t> name(std::size_t{info.maxValueNameLength} + 1);
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD type = 0, size = 0;
    LSTATUS rc =
        RegEnumValueW(toHkey(key), index, name.data(), &nameLength, nullptr, &type, nullptr, &size);
    if (rc != ERROR_SUCCESS) {
        return status(rc);
    }
    std::vector<std::uint8_t> data(size);
    // The first call overwrote nameLength with the name's length, so it is set back to the buffer
    // size before filling.
    nameLength = static_cast<DWORD>(name.size());
    rc = RegEnumValueW(toHkey(key), index, name.data(), &nameLength, nullptr, &type, data.data(),
                       &size);
    if (rc == ERROR_SUCCESS && value) {
        // The data is trimmed to what the second call wrote.
        data.resize(size);
        *value = HiveValue{narrow(name.data(), nameLength), type, std::move(data)};
    }
    return status(rc);
}

RegStatus Win32Hive::deleteValue(HiveKey key, std::string_view name) {
    std::wstring wide;
    if (!widen(name, &wide)) {
        return RegStatus::kInvalidParameter;
    }
    return status(RegDeleteValueW(toHkey(key), wide.c_str()));
}

// The key keeps its own list of rights; restricting puts one entry first in it that denies the
// current user what `granted` leaves out, on this key alone (subkeys do not inherit it), and
// granting all rights again takes that entry out. Replacing the list instead would also strip
// the entries its subkeys inherit, locking the user out of them. Reading and changing the list
// are never denied, so a restricted key can always be given its rights back.
RegStatus Win32Hive::setKeyRights(HiveKey key, RegAccess granted) {
    HANDLE token = nullptr;
    // The current user's SID comes from the process token, for which TOKEN_QUERY is enough.
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return status(static_cast<LSTATUS>(GetLastError()));
    }
    DWORD size = 0;
    // This call, with no buffer, fails on purpose and only stores the size needed.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<std::uint8_t> user(size);
    const bool ok = GetTokenInformation(token, TokenUser, user.data(), size, &size);
    // The token is closed before `ok` is checked, so the failure path does not leak it.
    CloseHandle(token);
    if (!ok) {
        return status(static_cast<LSTATUS>(GetLastError()));
    }
    // The SID points into `user`, which must outlive every use of `sid` below.
    PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;

    PACL current = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    DWORD rc = GetSecurityInfo(toHkey(key), SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr,
                               nullptr, &current, nullptr, &descriptor);
    if (rc != ERROR_SUCCESS) {
        return status(static_cast<LSTATUS>(rc));
    }
    // `current` points inside the descriptor, which LocalFree releases on return, so the list is
    // only used before then.
    const std::unique_ptr<void, decltype(&LocalFree)> descriptorOwner(descriptor, &LocalFree);
    if (current == nullptr) {
        // No list at all grants everyone everything; there is nothing to put a refusal into.
        return RegStatus::kAccessDenied;
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    // A protected list does not inherit from the parent key.
    const bool isProtected = (control & SE_DACL_PROTECTED) != 0;

    // The entries to keep: the key's own ones but an earlier refusal of ours. Inherited ones
    // are the system's to put back, unless the list is protected from inheriting.
    const auto isOurs = [&](const ACE_HEADER* header) {
        // A refusal of ours is a deny entry that was not inherited and names this very SID;
        // SidStart is where the SID begins inside the entry.
        return header->AceType == ACCESS_DENIED_ACE_TYPE &&
               (header->AceFlags & INHERITED_ACE) == 0 &&
               EqualSid(const_cast<DWORD*>(
                            &reinterpret_cast<const ACCESS_DENIED_ACE*>(header)->SidStart),
                        sid);
    };
    std::vector<const ACE_HEADER*> kept;
    for (DWORD i = 0; i < current->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(current, i, &ace)) {
            return status(static_cast<LSTATUS>(GetLastError()));
        }
        const auto* header = static_cast<const ACE_HEADER*>(ace);
        // Every entry but ours is kept, and inherited ones only on a protected list, since on an
        // unprotected one the system re-adds them from the parent. Kept entries stay in their
        // order, after the refusal.
        if (!isOurs(header) && (isProtected || (header->AceFlags & INHERITED_ACE) == 0)) {
            kept.push_back(header);
        }
    }
    // The refusal covers all-access less `granted`, never the three list and owner rights;
    // granting all rights gives 0, so no entry is added and the old refusal is gone.
    const DWORD denied = (kKeyAllAccess & ~granted) & ~(kReadControl | kWriteDac | kWriteOwner);
    std::size_t aclSize = sizeof(ACL);
    if (denied != 0) {
        // The deny entry ends with a DWORD that its SID overlays, so that DWORD is replaced by the
        // SID's full length.
        aclSize += sizeof(ACCESS_DENIED_ACE) - sizeof(DWORD) + GetLengthSid(sid);
    }
    for (const ACE_HEADER* header : kept) {
        aclSize += header->AceSize;
    }
    // The size is rounded up to a DWORD multiple, as an ACL's size must be; 45 bytes become (45 +
    // 3) & ~3 = 48.
    std::vector<std::uint8_t> buffer((aclSize + sizeof(DWORD) - 1) & ~(sizeof(DWORD) - 1));
    PACL acl = reinterpret_cast<PACL>(buffer.data());
    if (!InitializeAcl(acl, static_cast<DWORD>(buffer.size()), ACL_REVISION) ||
        (denied != 0 && !AddAccessDeniedAceEx(acl, ACL_REVISION, 0, denied, sid))) {
        return status(static_cast<LSTATUS>(GetLastError()));
    }
    for (const ACE_HEADER* header : kept) {
        // MAXDWORD appends each kept entry at the end, keeping their order.
        if (!AddAce(acl, ACL_REVISION, MAXDWORD, const_cast<ACE_HEADER*>(header),
                    header->AceSize)) {
            return status(static_cast<LSTATUS>(GetLastError()));
        }
    }
    rc = SetSecurityInfo(
        toHkey(key), SE_REGISTRY_KEY,
        DACL_SECURITY_INFORMATION | (isProtected ? PROTECTED_DACL_SECURITY_INFORMATION
                                                 : UNPROTECTED_DACL_SECURITY_INFORMATION),
        nullptr, nullptr, acl, nullptr);
    return status(static_cast<LSTATUS>(rc));
}

RegStatus Win32Hive::storedKeyName(HiveKey parent, std::string_view name, std::string* stored) {
    std::vector<std::string> names;
    // The name is split as a path and must hold exactly one key name, so "a\\b" is refused.
    if (auto st = splitKeyPath(name, &names); st != RegStatus::kSuccess) {
        return st;
    }
    if (names.size() != 1) {
        return RegStatus::kInvalidParameter;
    }
    // The registry has no lookup by name that gives the stored spelling: its listing is the
    // only way.
    const std::string folded = foldCase(names.front());
    std::string candidate;
    for (std::uint32_t i = 0;; ++i) {
        // Each listed name is fetched with room for the longest key name allowed.
        const RegStatus st = enumKey(parent, i, kMaxKeyNameLength + 1, &candidate);
        // The end of the listing without a match means there is no such subkey.
        if (st == RegStatus::kNoMoreItems) {
            return RegStatus::kNotFound;
        }
        if (st != RegStatus::kSuccess) {
            return st;
        }
        // Both sides are folded the same way, so the match ignores case while `stored` keeps the
        // listed spelling.
        if (foldCase(candidate) == folded) {
            if (stored) {
                *stored = std::move(candidate);
            }
            return RegStatus::kSuccess;
        }
    }
}

}  // namespace lreset
