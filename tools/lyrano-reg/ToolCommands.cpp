// SPDX-License-Identifier: MIT
#include "ToolCommands.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <optional>

#include "EnableSwitch.h"
#include "Exception.h"
#include "FailureWatchHive.h"
#include "Hive.h"
#include "HiveBatch.h"
#include "KeyPath.h"
#include "KeyRights.h"
#include "KeyTree.h"
#include "LyranoSettings.h"
#include "OpenedKey.h"
#include "PresenceCheck.h"
#include "RegApply.h"
#include "RegName.h"
#include "RegTextReader.h"
#include "RegTextWriter.h"
#include "ResetProcedure.h"
#include "ShownText.h"
#include "TerminalPrompt.h"
#include "ToolPlatform.h"

namespace lreset {

namespace {

// The presence check switches the window's REINIT button off when it finds no settings. The
// tool has no window: the kDatabaseNotFound line the check writes is all it shows.
class NoSwitch final : public EnableSwitch {
  public:
    void setEnabled(bool) override {}
};

// A message log that prints each line as soon as it is appended, so that a reset interrupted
// by a failure still shows how far it got.
class PrintedLog final : public MessageLog {
  public:
    explicit PrintedLog(std::ostream& out) : out_(out) {}

    void append(std::string_view line) override {
        out_ << line << '\n' << std::flush;
        ++lines_;
    }
    int lines() const { return lines_; }

  private:
    std::ostream& out_;
    int lines_ = 0;
};

// "value "NAME"" or "default value", for messages.
std::string valueLabel(std::string_view name) {
    return name.empty() ? std::string("default value") : "value \"" + shownText(name) + "\"";
}

// On the command line "@" names a key's default value, as in .reg text.
std::string valueNameArgument(const std::string& text) {
    if (text == "@") {
        return {};
    }
    if (checkValueName(text) != RegStatus::kSuccess) {
        throw CommandFailure{"value name " + shownText(text) + ": longer than " +
                             std::to_string(kMaxValueNameLength) + " characters, or not UTF-8"};
    }
    return text;
}

std::string keyArgument(const std::string& text) {
    KeyPathResult key = parseKeyArgument(text);
    if (!key.ok()) {
        throw CommandFailure{shownText(text) + ": " + key.error};
    }
    return std::move(key.path);
}

// Why a subkey of the key at `path` cannot be exported for its name: a line break, which .reg
// text cannot carry, or a name no key may have, which only damage makes; empty when none is.
std::string subkeyNameFault(Hive& hive, const std::string& path) {
    OpenedKey key(hive);
    std::vector<std::string> names;
    if (key.open(path, kKeyRead) != RegStatus::kSuccess ||
        hive.listSubkeys(key.get(), &names) != RegStatus::kSuccess) {
        return {};
    }
    for (const std::string& name : names) {
        if (std::string fault = keyNameFault(name); !fault.empty()) {
            return fault + ": the settings hive is damaged";
        }
        if (name.find_first_of("\r\n") != std::string::npos) {
            return "has a line break, which .reg text cannot carry";
        }
    }
    return {};
}

// Whether an operand of export names a key rather than a file: it starts with a backslash or a
// root's name, as no file name given to a shell usually does.
bool looksLikeKey(std::string_view text) {
    if (text.starts_with('\\')) {
        return true;
    }
    const std::string_view root = text.substr(0, text.find('\\'));
    auto upper = [](std::string_view s) {
        std::string out(s);
        for (char& c : out) {
            c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        }
        return out;
    };
    const std::string name = upper(root);
    return name.starts_with("HKEY_") || name == "HKCU" || name == "HKLM" || name == "HKCR" ||
           name == "HKU" || name == "HKCC";
}

// The file an argument names. Arguments are UTF-8 on every system; a path made from a plain
// string would read them in Windows' ANSI code page instead.
std::filesystem::path pathOfArgument(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::optional<std::filesystem::path> hiveFileOf(const ToolRequest& request) {
    if (request.hiveFile) {
        return pathOfArgument(*request.hiveFile);
    }
    return std::nullopt;
}

// Takes back the hive that a command made where there was none when the command then fails, so
// that a failure leaves no file behind. Made before the hive is opened, it ends after the hive
// is closed.
class NewHiveUndo {
  public:
    explicit NewHiveUndo(const ToolRequest& request)
        : file_(hiveFileOf(request)),
          made_(!absentHive(file_).empty()),
          failures_(std::uncaught_exceptions()) {}
    ~NewHiveUndo() {
        if (made_ && std::uncaught_exceptions() > failures_) {
            discardNewHive(file_);
        }
    }
    NewHiveUndo(const NewHiveUndo&) = delete;
    NewHiveUndo& operator=(const NewHiveUndo&) = delete;

  private:
    std::optional<std::filesystem::path> file_;
    bool made_;
    int failures_;
};

// The reason a hive gives for refusing itself, its path (which came from outside) shown safely.
std::string hiveReason(const Hive& hive, const ToolRequest& request) {
    std::string reason = hive.unusableReason();
    const std::string path = request.hiveFile ? pathOfArgument(*request.hiveFile).string() : "";
    if (!path.empty() && reason.starts_with(path + ": ")) {
        reason = shownText(path) + reason.substr(path.size());
    }
    return shownText(reason, 400);
}

// Commands that rewrite many keys read the whole hive first, and stop on a damaged one before
// their first change: a walk over a damaged tree could make keys twice or never end.
void refuseIfDamaged(Hive& hive, const ToolRequest& request) {
    if (const RegStatus st = hive.verify(); st != RegStatus::kSuccess) {
        const std::string reason = hiveReason(hive, request);
        throw CommandFailure{reason.empty()
                                 ? std::string("the settings hive cannot be read: ") + describe(st)
                                 : reason};
    }
}

std::unique_ptr<Hive> openHive(const ToolRequest& request, bool mayCreate) {
    std::string error;
    const std::optional<std::filesystem::path> file = hiveFileOf(request);
    std::unique_ptr<Hive> hive = openToolHive(file, mayCreate, &error);
    if (!hive) {
        throw CommandFailure{error};
    }
    if (!hive->unusableReason().empty()) {
        throw CommandFailure{hiveReason(*hive, request)};
    }
    return hive;
}

// The failure of a command that only reads. A hive that went away while it ran is told as it
// would have been at the start: such a command never makes a new one.
CommandFailure readFailure(const ToolRequest& request, std::string message) {
    if (std::string absent = absentHive(hiveFileOf(request)); !absent.empty()) {
        return CommandFailure{std::move(absent)};
    }
    return CommandFailure{std::move(message)};
}

// Commands that change the hive stop at once on one that may only be read, in plain words,
// before any change is tried and refused as "access is denied".
void refuseIfReadOnly(const Hive& hive, const ToolRequest& request) {
    if (hive.readOnly()) {
        const std::string where =
            request.hiveFile ? " " + shownText(*request.hiveFile) : std::string();
        throw CommandFailure{"the settings hive" + where +
                             " is read-only: it can be exported and queried, not changed"};
    }
}

std::string readImportText(const std::string& source, ToolStreams& io) {
    std::istream& standardInput = io.in;
    if (source != "-") {
        std::string bytes;
        // No limit: whatever export writes must import back, and a value of the hive may
        // take gigabytes of text.
        if (const FileError error = readWholeFile(pathOfArgument(source),
                                                  std::numeric_limits<std::size_t>::max(), &bytes);
            error.failed()) {
            throw CommandFailure{"cannot " + error.step + " " + shownText(source) + ": " +
                                 error.reason};
        }
        return bytes;
    }
    std::string bytes;
    char chunk[1 << 16];
    while (standardInput.read(chunk, sizeof chunk) || standardInput.gcount() > 0) {
        bytes.append(chunk, static_cast<std::size_t>(standardInput.gcount()));
    }
    // A closed or unreadable standard input looks like an empty one to the stream; the
    // system knows better, and an empty text would be refused for the wrong reason.
    if (io.inFailure) {
        if (const std::string reason = io.inFailure(); !reason.empty()) {
            throw CommandFailure{"cannot read standard input: " + reason};
        }
    }
    if (standardInput.bad()) {
        throw CommandFailure{"cannot read standard input"};
    }
    return bytes;
}

// .reg lines as a terminal may show them: a name or string may hold control characters, which
// are written as the escapes of messages; the line ends between a value's lines stay.
std::string shownOnTerminal(std::string_view lines) {
    std::string out;
    for (std::size_t start = 0;;) {
        const std::size_t end = lines.find('\n', start);
        out += shownText(lines.substr(start, end - start), std::string::npos);
        if (end == std::string_view::npos) {
            return out;
        }
        out += '\n';
        start = end + 1;
    }
}

// Asks on the terminal before something is removed, as lreset asks before its reset. Nobody
// to ask and no --yes means no.
TerminalPrompt::Mode promptMode(const ToolRequest& request, const ToolStreams& io) {
    return request.yes       ? TerminalPrompt::Mode::kAssumeOk
           : io.inIsTerminal ? TerminalPrompt::Mode::kAsk
                             : TerminalPrompt::Mode::kCancel;
}

std::string notConfirmed(std::string_view what, const ToolStreams& io) {
    return io.inIsTerminal ? std::string(what) + " cancelled, nothing was changed"
                           : std::string(what) +
                                 " not confirmed, nothing was changed (no terminal to ask on: "
                                 "use --yes)";
}

}  // namespace

void flushOutput(std::ostream& out, int status) {
    out.flush();
    if (out) {
        return;
    }
    const int error = errno;
    if (outputWasClosedByReader()) {
        throw OutputClosed{status};
    }
    throw CommandFailure{std::string("cannot write to standard output: ") + std::strerror(error)};
}

int exportCommand(const ToolRequest& request, ToolStreams& io) {
    std::optional<std::string> keyText;
    std::optional<std::string> fileText;
    if (request.operands == 2) {
        keyText = request.key;
        fileText = request.secondOperand;
    } else if (request.operands == 1) {
        (looksLikeKey(request.key) ? keyText : fileText) = request.key;
    }
    if (fileText == "-") {
        fileText.reset();  // standard output, as import reads - from standard input
    }
    const std::string path = keyText ? keyArgument(*keyText) : std::string();
    const std::unique_ptr<Hive> hive = openHive(request, false);
    // The whole export reads one state of the hive, whatever another program writes meanwhile:
    // no key twice, none lost half-way. (The registry has no such state; there it goes key by
    // key.)
    const HiveBatch snapshot(*hive, HiveBatch::Kind::kRead);
    // A file is for regedit, reg.exe and Wine, which take their own encoding (on Windows, a
    // file that standard output was sent to too); a pipe is for the tools of this system.
    const bool regeditFile = fileText || io.outIsRegeditFile;
    const bool utf16 = request.utf16 || (regeditFile && !request.utf8);
    // The text goes out as it is written, in the encoding it is wanted in, so that a value of
    // a gigabyte is not held again as several gigabytes of text.
    RegStatus walked = RegStatus::kSuccess;
    std::string failedPath;
    const auto walk = [&](const FilePieceWriter& write) {
        std::string piece;
        if (utf16) {
            write(kRegeditMark);
        }
        walked = exportRegText(
            *hive, path,
            [&](std::string_view text) {
                if (!utf16) {
                    write(text);
                    return;
                }
                piece.clear();
                appendRegeditBytes(text, &piece);
                write(piece);
            },
            &failedPath);
        return walked == RegStatus::kSuccess;
    };
    const auto refuseWalk = [&] {
        if (walked == RegStatus::kNotFound && failedPath == path) {
            throw readFailure(request, "no key " + displayKeyPath(path));
        }
        if (walked == RegStatus::kInvalidParameter || walked == RegStatus::kHiveCorrupt) {
            if (std::string fault = subkeyNameFault(*hive, failedPath); !fault.empty()) {
                throw CommandFailure{"key " + displayKeyPath(failedPath) +
                                     " holds a key whose name " + fault};
            }
        }
        throw readFailure(
            request, "cannot read key " + displayKeyPath(failedPath) + ": " + describe(walked));
    };
    if (fileText) {
        bool filled = false;
        const FileError error =
            writeFileFrom(pathOfArgument(*fileText), [&](const FilePieceWriter& write) {
                filled = true;
                return walk(write);
            });
        // What is wrong with the key is told before what is wrong with the file, as when the
        // text was made before the file.
        if (error.failed() && !filled) {
            walk([](std::string_view) {});
        }
        if (walked != RegStatus::kSuccess) {
            refuseWalk();
        }
        if (error.failed()) {
            throw CommandFailure{"cannot " + error.step + " " + shownText(*fileText) + ": " +
                                 error.reason};
        }
        return 0;
    }
    // Standard output gets nothing from an export that fails half-way.
    std::string bytes;
    if (!walk([&bytes](std::string_view piece) { bytes += piece; })) {
        refuseWalk();
    }
    io.out << bytes;
    flushOutput(io.out);
    return 0;
}

int importCommand(const ToolRequest& request, ToolStreams& io) {
    std::string text = readImportText(request.secondOperand, io);
    // The text is read twice; decoded once, the raw bytes of a UTF-16 file are gone before
    // either reading, and the import's memory stays near that of the text.
    bool eightBit = false;
    if (const std::optional<RegTextError> error = decodeRegText(&text, &eightBit)) {
        throw CommandFailure{"line " + std::to_string(error->line) + ": " + error->message};
    }
    const DecodedRegText decoded{text, eightBit};
    const auto fail = [](const RegApplyFailure& failure) {
        std::string message = failure.line == 0
                                  ? failure.message
                                  : "line " + std::to_string(failure.line) + ": " + failure.message;
        if (failure.earlierKept) {
            message +=
                " (the registry takes an import line by line, as regedit does: the lines "
                "before it stay applied)";
        }
        throw CommandFailure{std::move(message)};
    };
    // A text that cannot be applied must not even make a hive where there was none: there, it
    // is read through once, keeping nothing, before the hive is made. On a hive that is there,
    // the import's one batch undoes whatever came before, and one reading does.
    if (!absentHive(request.hiveFile).empty()) {
        if (const auto failure = checkRegText(decoded, request.skipMalformed)) {
            fail(*failure);
        }
    }
    const NewHiveUndo undoIfNew(request);
    const std::unique_ptr<Hive> hive = openHive(request, true);
    refuseIfReadOnly(*hive, request);
    refuseIfDamaged(*hive, request);
    RegImportOptions options;
    options.skipMalformed = request.skipMalformed;
    options.remarks = [&io](RegTextRemark&& remark) {
        io.err << "lyrano-reg: warning: line " << remark.line << ": " << remark.message << '\n';
    };
    if (const auto failure = importRegText(*hive, decoded, options)) {
        fail(*failure);
    }
    return 0;
}

int queryCommand(const ToolRequest& request, ToolStreams& io) {
    const std::string path = keyArgument(request.key);
    const std::optional<std::string> name =
        request.operands == 2 ? std::optional(valueNameArgument(request.secondOperand))
                              : std::nullopt;
    const std::unique_ptr<Hive> hive = openHive(request, false);
    // The key and its values are read in one state of the hive: a reset by another program
    // between opening the key and reading it would otherwise leave a deleted key's handle.
    const HiveBatch snapshot(*hive, HiveBatch::Kind::kRead);
    OpenedKey key(*hive);
    if (const RegStatus st = key.open(path, kKeyQueryValue); st != RegStatus::kSuccess) {
        throw readFailure(request,
                          st == RegStatus::kNotFound
                              ? "no key " + displayKeyPath(path)
                              : "cannot read key " + displayKeyPath(path) + ": " + describe(st));
    }
    std::string text;
    auto add = [&text, &io](const HiveValue& value) {
        const std::string lines = formatRegValue(value);
        text += io.outIsTerminal ? shownOnTerminal(lines) : lines;
        text += '\n';
    };
    if (name) {
        HiveValue value;
        if (const RegStatus st = hive->queryValue(key.get(), *name, &value);
            st != RegStatus::kSuccess) {
            throw readFailure(
                request, st == RegStatus::kNotFound
                             ? "no " + valueLabel(*name) + " in " + displayKeyPath(path)
                             : "cannot read " + valueLabel(*name) + " in " + displayKeyPath(path) +
                                   ": " + describe(st));
        }
        add(value);
    } else {
        for (std::uint32_t i = 0;; ++i) {
            HiveValue value;
            const RegStatus st = hive->enumValue(key.get(), i, &value);
            if (st == RegStatus::kNoMoreItems) {
                break;
            }
            if (st != RegStatus::kSuccess) {
                throw readFailure(request,
                                  "cannot read key " + displayKeyPath(path) + ": " + describe(st));
            }
            add(value);
        }
    }
    io.out << text;
    flushOutput(io.out);
    return 0;
}

int setCommand(const ToolRequest& request, ToolStreams& /*io*/) {
    const std::string path = keyArgument(request.key);
    const std::string name = valueNameArgument(request.secondOperand);
    const RegValueDataResult data = parseRegValueData(request.data);
    if (!data.error.empty()) {
        throw CommandFailure{"data " + shownText(request.data) + ": " + data.error};
    }
    const NewHiveUndo undoIfNew(request);
    const std::unique_ptr<Hive> hive = openHive(request, true);
    refuseIfReadOnly(*hive, request);
    const auto cannotSet = [&](RegStatus st) {
        return CommandFailure{"cannot set " + valueLabel(name) + " in " + displayKeyPath(path) +
                              ": " + describe(st)};
    };
    // A new key and its value are one change: never the key without the value.
    HiveBatch batch(*hive);
    if (!batch.grouped() && batch.begun() != RegStatus::kNotSupported) {
        throw cannotSet(batch.begun());
    }
    {
        OpenedKey key(*hive);
        if (const RegStatus st = key.create(path, kKeyQueryValue | kKeySetValue);
            st != RegStatus::kSuccess) {
            throw CommandFailure{"cannot create key " + displayKeyPath(path) + ": " + describe(st)};
        }
        if (const RegStatus st = hive->setValue(key.get(), name, data.type, data.data);
            st != RegStatus::kSuccess) {
            throw cannotSet(st);
        }
    }
    if (const RegStatus st = batch.commit(); st != RegStatus::kSuccess) {
        throw cannotSet(st);
    }
    return 0;
}

int deleteCommand(const ToolRequest& request, ToolStreams& io) {
    const std::string path = keyArgument(request.key);
    if (request.operands == 2) {
        const std::string name = valueNameArgument(request.secondOperand);
        const std::unique_ptr<Hive> hive = openHive(request, false);
        refuseIfReadOnly(*hive, request);
        OpenedKey key(*hive);
        RegStatus st = key.open(path, kKeyQueryValue | kKeySetValue);
        if (st == RegStatus::kNotFound) {
            throw CommandFailure{"no key " + displayKeyPath(path)};
        }
        if (st == RegStatus::kSuccess) {
            st = hive->deleteValue(key.get(), name);
        }
        if (st == RegStatus::kNotFound) {
            throw CommandFailure{"no " + valueLabel(name) + " in " + displayKeyPath(path)};
        }
        if (st != RegStatus::kSuccess) {
            throw CommandFailure{"cannot delete " + valueLabel(name) + " in " +
                                 displayKeyPath(path) + ": " + describe(st)};
        }
        return 0;
    }
    if (path.empty()) {
        throw CommandFailure{"HKEY_CURRENT_USER itself cannot be deleted"};
    }
    const std::unique_ptr<Hive> hive = openHive(request, false);
    refuseIfReadOnly(*hive, request);
    {
        OpenedKey key(*hive);
        if (const RegStatus st = key.open(path, kKeyRead); st == RegStatus::kNotFound) {
            throw CommandFailure{"no key " + displayKeyPath(path)};
        }
    }
    TerminalPrompt prompt(io.in, io.err, promptMode(request, io));
    const std::string question =
        "Delete " + displayKeyPath(path) + " with every key and value below it?";
    if (prompt.ask(question, "lyrano-reg", kMbOkCancel | kMbIconExclamation) != kIdOk) {
        throw CommandFailure{notConfirmed("deletion", io)};
    }
    std::string failedPath;
    if (const RegStatus st = deleteKeyTree(*hive, path, &failedPath); st != RegStatus::kSuccess) {
        throw CommandFailure{"cannot delete key " + displayKeyPath(failedPath) + ": " +
                             describe(st)};
    }
    return 0;
}

namespace {

// restrict and grant: KEY then grants `granted`, no more and no less.
int rightsCommand(const ToolRequest& request, RegAccess granted) {
    const std::string path = keyArgument(request.key);
    if (path.empty()) {
        throw CommandFailure{"the rights of HKEY_CURRENT_USER itself cannot change"};
    }
    const std::unique_ptr<Hive> hive = openHive(request, false);
    refuseIfReadOnly(*hive, request);
    const RegStatus st = setKeyRightsAt(*hive, path, granted);
    if (st == RegStatus::kNotFound) {
        throw CommandFailure{"no key " + displayKeyPath(path)};
    }
    if (st != RegStatus::kSuccess) {
        throw CommandFailure{"cannot change the rights of " + displayKeyPath(path) + ": " +
                             describe(st)};
    }
    return 0;
}

}  // namespace

int restrictCommand(const ToolRequest& request, ToolStreams& /*io*/) {
    return rightsCommand(request, kKeyRead);
}

int grantCommand(const ToolRequest& request, ToolStreams& /*io*/) {
    return rightsCommand(request, kKeyAllAccess);
}

int checkCommand(const ToolRequest& request, ToolStreams& io) {
    const NewHiveUndo undoIfNew(request);
    const std::unique_ptr<Hive> hive = openHive(request, true);
    if (request.full) {
        // Before the check, which may write Lyro: a damaged file is not written to.
        refuseIfDamaged(*hive, request);
    }
    FailureWatchHive watched(*hive);
    PrintedLog log(io.out);
    NoSwitch reinit;
    const bool found = runPresenceCheck(watched, log, reinit);
    flushOutput(io.out, found ? 0 : 1);
    if (!found) {
        if (hive->readOnly()) {
            throw CommandFailure{std::string(lyrano::kMainKey) +
                                 " cannot be changed: the settings hive is read-only"};
        }
        const auto failure = watched.lastFailure();
        throw CommandFailure{
            std::string(lyrano::kMainKey) + " cannot be had with all rights" +
            (failure ? ": " + std::string(describe(failure->status)) : std::string())};
    }
    return 0;
}

int resetCommand(const ToolRequest& request, ToolStreams& io) {
    // The warning comes before the hive is opened, so that a reset that is not confirmed does
    // not even create an empty hive; the reset itself is then told the answer.
    TerminalPrompt warning(io.in, io.err, promptMode(request, io));
    if (warning.ask(kResetWarningText, kResetWarningCaption, kResetWarningFlags) != kIdOk) {
        throw CommandFailure{notConfirmed("reset", io)};
    }
    const NewHiveUndo undoIfNew(request);
    const std::unique_ptr<Hive> hive = openHive(request, true);
    refuseIfReadOnly(*hive, request);
    refuseIfDamaged(*hive, request);
    FailureWatchHive watched(*hive);
    PrintedLog log(io.out);
    TerminalPrompt confirmed(io.in, io.err, TerminalPrompt::Mode::kAssumeOk);
    const auto why = [&watched] {
        const auto failure = watched.lastFailure();
        return failure ? ": " + std::string(describe(failure->status)) : std::string();
    };
    ResetReport report;
    try {
        report = runResetProcedure(watched, log, confirmed);
    } catch (const Exception& e) {
        flushOutput(io.out, 1);
        // The reset's own failures are the platform's words, in French; the tool says in
        // English which change failed.
        std::string message = e.Message();
        if (message.starts_with(kResetNotKeptText)) {
            throw CommandFailure{"reset failed, nothing was changed: " +
                                 message.substr(kResetNotKeptText.size())};
        }
        // Lyro is recreated first, then Ldir\Dir, each logged once made.
        const std::string_view key = log.lines() == 0 ? lyrano::kMainKey : lyrano::kDirKey;
        throw CommandFailure{"reset failed: " + displayKeyPath(key.substr(1)) +
                             " could not be created" + why()};
    }
    flushOutput(io.out, 0);
    // The log says "recreated" after every deletion, done or not; the tool's status does not.
    if (const std::optional<std::string_view> kept = report.notDeleted()) {
        throw CommandFailure{"reset failed: " + displayKeyPath(kept->substr(1)) +
                             " was not deleted" + why()};
    }
    // A stage whose key could not be opened is skipped without a word, and one whose writes
    // failed is cut short the same way: the report says which, the hive's last failure why.
    if (const std::optional<ResetStage> missing = report.firstMissing()) {
        const auto failure = watched.lastFailure();
        const bool skipped = failure && failure->opening;
        throw CommandFailure{"reset incomplete: the stage \"" + std::string(resetLine(*missing)) +
                             "\" " + (skipped ? "was skipped" : "failed") + why()};
    }
    return 0;
}

}  // namespace lreset
