// SPDX-License-Identifier: MIT
// Hive: the current user's tree of settings keys and typed values, modelled on the operating
// system's registry calls. Two backends implement it: SqliteHive (an embedded file, the default
// off Windows) and Win32Hive (the real registry, Windows builds only).
//
// Every call returns a RegStatus in the registry's own numbering and never throws for ordinary
// absence or refusal; raising is the job of TRegistry and the operations above it. Each call is
// atomic: it either happens as a whole or leaves the hive as it was.
//
// Names are UTF-8. Key names keep the case they were first written in and are compared without
// case; a backslash always separates levels. Value names are compared without case too and may
// hold backslashes; the empty value name is the key's default value.
//
// A Hive is used from one thread at a time. Another process may use the same hive at once.
// Destroying a Hive closes every handle still open on it; none may be used afterwards, with it
// or with another Hive.
//
// A batch (beginBatch … endBatch) groups many calls into one change: the hive holds either all
// of them or none, even when the process is killed half-way. Inside a batch each call is still
// atomic on its own, so a refused call changes nothing and the caller may go on or give up.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lreset {

// Result codes, numbered as the registry API numbers them.
enum class RegStatus : std::int32_t {
    kSuccess = 0,
    kNotFound = 2,           // the key or value does not exist
    kAccessDenied = 5,       // rights not granted, key has subkeys, or hive not writable
    kInvalidHandle = 6,      // the handle is not open (never opened, or closed already)
    kNotSupported = 50,      // the hive cannot do this (a batch, on the real registry)
    kInvalidParameter = 87,  // a name beyond the limits or not UTF-8, a null result
    kBadPathName = 161,      // a path that starts with a backslash
    kMoreData = 234,         // the caller's name buffer is too small
    kNoMoreItems = 259,      // an index past the end of an enumeration
    kDiskFull = 112,         // no space was left for the change, which was not made
    kBusy = 170,             // another process held the hive for longer than the busy wait
    kHiveCorrupt = 1015,     // the file is not a usable hive: foreign, damaged or too new
    kHiveIoFailed = 1016,    // the file could not be read or written
    kKeyDeleted = 1018,      // the key behind this handle was deleted meanwhile
    kCancelled = 1223,       // the program was asked to stop before the call
};

// The text the operating system would give for a status, for diagnostics ("access denied").
const char* describe(RegStatus status);

// Whether `status` is a failure of the store itself (busy, a full disk, an I/O error, a damaged
// file, a stop asked for) rather than the answer of one key (absent, refused): after one, a
// change of many calls cannot be trusted to be in the store as a whole.
constexpr bool isStoreFailure(RegStatus status) {
    return status == RegStatus::kBusy || status == RegStatus::kDiskFull ||
           status == RegStatus::kHiveCorrupt || status == RegStatus::kHiveIoFailed ||
           status == RegStatus::kCancelled;
}

// Registry value types, as the registry numbers them.
enum RegType : std::uint32_t {
    kRegNone = 0,
    kRegSz = 1,
    kRegExpandSz = 2,
    kRegBinary = 3,
    kRegDword = 4,
    kRegDwordBigEndian = 5,
    kRegLink = 6,
    kRegMultiSz = 7,
    kRegResourceList = 8,
    kRegFullResourceDescriptor = 9,
    kRegResourceRequirementsList = 10,
    kRegQword = 11,
};

// The four bytes of a kRegDword value. The registry stores a DWORD little-endian whatever the
// machine's own byte order, so a hive file reads the same on every system.
constexpr std::array<std::uint8_t, 4> dwordBytes(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// The number that a kRegDword value's four bytes hold; the inverse of dwordBytes.
constexpr std::uint32_t dwordFromBytes(std::span<const std::uint8_t, 4> bytes) {
    return std::uint32_t{bytes[0]} | (std::uint32_t{bytes[1]} << 8) |
           (std::uint32_t{bytes[2]} << 16) | (std::uint32_t{bytes[3]} << 24);
}

// Access rights, as the registry numbers them.
using RegAccess = std::uint32_t;
inline constexpr RegAccess kKeyQueryValue = 0x0001;
inline constexpr RegAccess kKeySetValue = 0x0002;
inline constexpr RegAccess kKeyCreateSubKey = 0x0004;
inline constexpr RegAccess kKeyEnumerateSubKeys = 0x0008;
inline constexpr RegAccess kKeyNotify = 0x0010;
inline constexpr RegAccess kKeyCreateLink = 0x0020;
inline constexpr RegAccess kDelete = 0x00010000;
inline constexpr RegAccess kReadControl = 0x00020000;
inline constexpr RegAccess kWriteDac = 0x00040000;
inline constexpr RegAccess kWriteOwner = 0x00080000;
inline constexpr RegAccess kKeyRead = 0x00020019;
inline constexpr RegAccess kKeyAllAccess = 0x000F003F;

// Limits kept as the registry keeps them; beyond them a call fails, it never truncates.
// Lengths are counted in UTF-16 code units, as the registry counts characters.
inline constexpr std::size_t kMaxKeyNameLength = 255;
inline constexpr std::size_t kMaxKeyDepth = 512;
inline constexpr std::size_t kMaxValueNameLength = 16383;
// The most bytes of data one value holds: what SQLite keeps in a row (a billion bytes), less
// room for the longest name twice over. Both hives refuse more, so that a text made from one
// of them is known to fit the other.
inline constexpr std::size_t kMaxValueSize = 999'900'000;

// An open key. 0 is never a valid handle.
using HiveKey = std::uint64_t;

// The predefined handle of the current user's root. It is always open and is never closed.
inline constexpr HiveKey kHkeyCurrentUser = 0x80000001;

// What queryInfoKey reports of a key. Lengths are in UTF-16 code units, without terminator.
struct HiveKeyInfo {
    std::uint32_t subKeyCount = 0;
    std::uint32_t maxSubKeyNameLength = 0;
    std::uint32_t valueCount = 0;
    std::uint32_t maxValueNameLength = 0;
};

// One stored value: its name, its type and its bytes as stored.
struct HiveValue {
    std::string name;
    std::uint32_t type = kRegNone;
    std::vector<std::uint8_t> data;
};

class Hive {
  public:
    virtual ~Hive() = default;

    // Besides what each call names, every call that takes a handle fails with kInvalidHandle
    // when it is not open, kKeyDeleted when its key was deleted meanwhile (or went with a
    // replaced file or an undone batch), and kAccessDenied when it was not opened with the right
    // the call needs. Any call may also fail because of the store itself: kBusy, kDiskFull,
    // kHiveCorrupt or kHiveIoFailed from the SQLite hive, and whatever code the registry gives
    // from Win32Hive, passed on unchanged. A call that fails changes nothing.
    //
    // Out-parameters are written only when a call returns kSuccess; on failure they keep what
    // they held. The handle that openKey and createKey give back is required (a null `result`
    // is kInvalidParameter); every other out-parameter may be null, and the call then answers
    // with its status alone.

    // Opens the existing key `subKey` below `parent` with `access` and stores its handle in
    // *result. An empty subKey opens `parent` again. Fails with kNotFound for a missing key (it
    // is not created), kAccessDenied when the key does not grant `access`, kBadPathName for a
    // path that starts with a backslash and kInvalidParameter for a name that is not UTF-8.
    virtual RegStatus openKey(HiveKey parent, std::string_view subKey, RegAccess access,
                              HiveKey* result) = 0;

    // Opens `subKey` below `parent`, first creating it and every missing key above it. An
    // existing key keeps its values and subkeys. *created tells whether the key itself is new.
    // Fails with kAccessDenied when a key would be made below a parent that does not grant
    // kKeyCreateSubKey or when the key does not grant `access`, and with kInvalidParameter for
    // a name beyond the limits or a key deeper than kMaxKeyDepth; path errors as openKey's.
    virtual RegStatus createKey(HiveKey parent, std::string_view subKey, RegAccess access,
                                HiveKey* result, bool* created) = 0;

    // Releases a handle. kInvalidHandle for a handle that is not open; closing the root does
    // nothing and succeeds. Closing a handle whose key was deleted succeeds.
    virtual RegStatus closeKey(HiveKey key) = 0;

    // Counts and longest names of the key's subkeys and values. Needs kKeyQueryValue.
    virtual RegStatus queryInfoKey(HiveKey key, HiveKeyInfo* info) = 0;

    // The stored names of all of the key's subkeys, in enumKey's order: what enumKey gives for
    // each index in turn. Needs kKeyEnumerateSubKeys. The SQLite hive reads them in one read, as
    // one snapshot; the registry has no such read, and this default asks enumKey for each in
    // turn, so a change another program makes meanwhile may show half-way.
    virtual RegStatus listSubkeys(HiveKey key, std::vector<std::string>* names);

    // All of the key's values, in enumValue's order, read as listSubkeys reads the subkeys.
    // Needs kKeyQueryValue.
    virtual RegStatus listValues(HiveKey key, std::vector<HiveValue>* values);

    // The stored name of the subkey at `index`, in case-blind sorted order. Needs
    // kKeyEnumerateSubKeys. kNoMoreItems past the end; kMoreData when the name and its
    // terminator need more than `capacity` UTF-16 code units.
    virtual RegStatus enumKey(HiveKey key, std::uint32_t index, std::size_t capacity,
                              std::string* name) = 0;

    // Removes the key `subKey` below `parent`, with its values. kNotFound when there is no such
    // key; kAccessDenied when it has subkeys or does not grant kDelete. Handles still open on
    // it then fail with kKeyDeleted.
    virtual RegStatus deleteKey(HiveKey parent, std::string_view subKey) = 0;

    // Creates or replaces the value `name`, type and data together; a value that is replaced
    // keeps its stored spelling and its place in the creation order. Needs kKeySetValue.
    // kInvalidParameter for a name beyond kMaxValueNameLength or data beyond kMaxValueSize. The
    // type is stored as given, known to the registry or not.
    virtual RegStatus setValue(HiveKey key, std::string_view name, std::uint32_t type,
                               std::span<const std::uint8_t> data) = 0;

    // Reads the value `name`, which *value receives under its stored spelling, whatever case
    // `name` was typed in. Needs kKeyQueryValue. kNotFound when there is none.
    virtual RegStatus queryValue(HiveKey key, std::string_view name, HiveValue* value) = 0;

    // The value at `index`, in the order the values were created, under its stored spelling.
    // Needs kKeyQueryValue. kNoMoreItems past the end.
    virtual RegStatus enumValue(HiveKey key, std::uint32_t index, HiveValue* value) = 0;

    // Removes the value `name`. Needs kKeySetValue. kNotFound when there is none.
    virtual RegStatus deleteValue(HiveKey key, std::string_view name) = 0;

    // Sets the rights that the key grants the current user (the key must be open with
    // kReadControl and kWriteDac). The key's subkeys keep the rights they had. Reading and
    // changing a key's rights stay granted whatever `granted` says, so that they can be given
    // back. kAccessDenied on a hive that may only be read. lyrano-reg uses this to restrict a
    // key to reading and to give it back.
    virtual RegStatus setKeyRights(HiveKey key, RegAccess granted) = 0;

    // Starts a batch. Batches nest; an inner one that ends without committing undoes only its
    // own calls. Until the outermost batch ends, other programs cannot write to the hive and
    // wait for it. kNotSupported where the hive has no batches: callers then go call by call.
    virtual RegStatus beginBatch() = 0;

    // Starts a batch that only reads: until it ends, every call sees the hive as it was when
    // the batch began, whatever other programs write meanwhile, and calls that would change
    // the hive (a write batch among them) fail with kAccessDenied. It ends with endBatch.
    // kNotSupported where the hive has no batches.
    virtual RegStatus beginReadBatch() = 0;

    // Ends the innermost batch: with `commit` its calls take effect together (and a failure to
    // commit undoes them all); without it, they are undone. Handles opened on keys that the
    // undone calls created then fail with kKeyDeleted. kInvalidParameter when no batch is open;
    // kNotSupported where the hive has no batches, whatever the state.
    virtual RegStatus endBatch(bool commit) = 0;

    // Marks the calls until endOperation() as one operation (a reset, say): another program
    // holding the hive is then waited for at most once for the whole operation, not once per
    // call, so that a busy hive cannot stretch the operation. Operations nest. A hive that
    // never waits ignores them.
    virtual void beginOperation() {}
    virtual void endOperation() {}

    // The name under which `parent` stores its subkey `name`, which the caller may have typed
    // in another case. Needs kKeyEnumerateSubKeys on `parent`. kNotFound when there is none;
    // kInvalidParameter when `name` is not one key name, and path errors as openKey's.
    virtual RegStatus storedKeyName(HiveKey parent, std::string_view name, std::string* stored) = 0;

    // Whether the whole hive may only be read (a read-only file or medium): every write right
    // is then refused with kAccessDenied, and a caller may say why in plainer words.
    virtual bool readOnly() const = 0;

    // Why the hive cannot be used at all (a foreign or damaged file, say), for a person to
    // read; empty while it is usable.
    virtual std::string unusableReason() const = 0;

    // Reads the whole hive and refuses it when it is damaged: this and every later call then
    // fail with kHiveCorrupt, unusableReason() says why, and nothing is written to it. Opening
    // looks only at what costs the same at any size; a writer of many keys (a reset, an
    // import) asks for this before its first change. kInvalidParameter inside a batch, where a
    // refusal could not take effect whole. A store that keeps itself whole (the registry)
    // answers kSuccess.
    virtual RegStatus verify() { return RegStatus::kSuccess; }
};

}  // namespace lreset
