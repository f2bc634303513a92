// SPDX-License-Identifier: MIT
// Writes keys of a hive as regedit's export text ("Windows Registry Editor Version 5.00"), so
// that the text imports back to the same keys, values, types and bytes.
//
// The text is UTF-8 with LF line ends; regeditBytes turns it into what regedit itself writes.
// Keys come depth first: a key's header, its values in the order they were created, a blank
// line, then its subkeys in the hive's (case-blind sorted) order. Values are written as regedit
// writes them: "name"="text" for a REG_SZ that reads back exactly, dword:xxxxxxxx for a
// four-byte REG_DWORD, hex: for REG_BINARY and hex(N): for everything else, long hex data
// wrapped after column 76 with '\' and two blanks on the next line. A value name's line breaks
// and NULs are written \n, \r and \0, as Wine writes them. The same hive always gives the
// same text.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "Hive.h"

namespace lreset {

// Takes the text of an export piece by piece, in order. A piece ends at the end of a character,
// and none is much longer than 64 KiB unless a single name is.
using RegTextSink = std::function<void(std::string_view)>;

// One value as .reg text, continuation lines included, without the final line end.
std::string formatRegValue(const HiveValue& value);

// Writes the key at `path` (below HKEY_CURRENT_USER, KeyPath.h) and every key below it into
// *text, header line first. For the whole hive (""), HKEY_CURRENT_USER gets a header only when
// it holds values. On failure returns the hive's status, *failedPath names the key that could
// not be read (`path` itself as given when the failing key is that one), and *text is
// incomplete. A missing key at `path` gives kNotFound; a key holding a subkey whose name has a
// line break gives kInvalidParameter, since a key line cannot carry it, and one holding a subkey
// whose stored name no key may have (see keyNameFault) kHiveCorrupt. Keys are named
// as the hive spells them, whatever case `path` is written in. The text shows one state of
// a hive that has batches (a read batch), whatever another program writes meanwhile.
RegStatus exportRegText(Hive& hive, std::string_view path, std::string* text,
                        std::string* failedPath = nullptr);

// The same text handed to `out` as it is written, so that an export holds no more than the
// values of one key besides; on failure `out` has had part of it.
RegStatus exportRegText(Hive& hive, std::string_view path, const RegTextSink& out,
                        std::string* failedPath = nullptr);

// What regedit's files start with: the byte-order mark of UTF-16 LE.
inline constexpr std::string_view kRegeditMark = "\xFF\xFE";

// `text` as regedit writes its files: UTF-16 LE with a byte-order mark and CR LF line ends.
std::string regeditBytes(std::string_view text);

// Appends `text` to *bytes as regeditBytes writes it, without the mark: the pieces of a text
// that end at the end of a character, one after the other, give what the whole text gives.
void appendRegeditBytes(std::string_view text, std::string* bytes);

}  // namespace lreset
