#include "LyranoReg.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "EnableSwitch.h"
#include "Exception.h"
#include "FailureText.h"
#include "FailureWatchHive.h"
#include "Hive.h"
#include "KeyPath.h"
#include "KeyRights.h"
#include "KeyTree.h"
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

// Texts longer than this are not .reg files anyone means to import.
constexpr std::size_t kMaxImportBytes = std::size_t{256} << 20;

// The lines of a reset that went through, in the order the reset appends them.
constexpr std::array<std::string_view, 5> kResetLines = {
    "Lyro recreated ... done", "Ldir/Dir recreated ... done", "Lyro init done",
    "Ldir\\SizePos reinit done", "All done"};

// A refusal that ends the command with status 1; the message goes after "lyrano-reg: ".
struct Failure {
    std::string message;
};

// Standard output's reader has gone: the command ends without a word, with this status.
struct OutputClosed {
    int status;
};

// The presence check switches the window's REINIT button off when it finds no settings. The
// tool has no window: the "Database not found" line the check writes is all it shows.
class NoSwitch final : public EnableSwitch {
  public:
    void setEnabled(bool) override {}
};

// A message log that prints each line as soon as it is appended, so that a reset interrupted
// by a failure still shows how far it got, and keeps the lines to judge the outcome by.
class PrintedLog final : public MessageLog {
  public:
    explicit PrintedLog(std::ostream& out) : out_(out) {}

    void append(std::string_view line) override {
        lines_.emplace_back(line);
        out_ << line << '\n' << std::flush;
    }

    const std::vector<std::string>& lines() const { return lines_; }

  private:
    std::ostream& out_;
    std::vector<std::string> lines_;
};

// Everything the command line says, whichever command it names.
struct Request {
    std::optional<std::string> hiveFile;
    std::string key;
    std::string secondOperand;  // export: FILE; query, set, delete: NAME; import: FILE or -
    std::string data;           // set: DATA
    bool yes = false;
    bool utf16 = false;
    bool utf8 = false;
};

std::string shownKey(std::string_view path) {
    return shownText(displayKeyPath(path));
}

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
        throw Failure{"value name " + shownText(text) + ": longer than " +
                      std::to_string(kMaxValueNameLength) + " characters, or not UTF-8"};
    }
    return text;
}

std::string keyArgument(const std::string& text) {
    KeyPathResult key = parseKeyArgument(text);
    if (!key.ok()) {
        throw Failure{shownText(text) + ": " + key.error};
    }
    return std::move(key.path);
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

std::unique_ptr<Hive> openHive(const Request& request, bool mayCreate) {
    std::string error;
    std::optional<std::filesystem::path> file;
    if (request.hiveFile) {
        file = std::filesystem::path(*request.hiveFile);
    }
    std::unique_ptr<Hive> hive = openToolHive(file, mayCreate, &error);
    if (!hive) {
        throw Failure{error};
    }
    if (std::string reason = hive->unusableReason(); !reason.empty()) {
        // The reason starts with the file's path, which came from outside.
        const std::string path = file ? file->string() : std::string();
        if (!path.empty() && reason.starts_with(path + ": ")) {
            reason = shownText(path) + reason.substr(path.size());
        }
        throw Failure{shownText(reason, 400)};
    }
    return hive;
}

// Sends what is buffered for standard output on its way. A reader that has gone ends the
// command quietly with `status`; any other failure is one.
void flushOutput(std::ostream& out, int status = 0) {
    out.flush();
    if (out) {
        return;
    }
    const int error = errno;
    if (outputWasClosedByReader()) {
        throw OutputClosed{status};
    }
    throw Failure{std::string("cannot write to standard output: ") + std::strerror(error)};
}

std::string readImportText(const std::string& source, std::istream& standardInput) {
    if (source != "-") {
        std::string bytes;
        if (const FileError error =
                readWholeFile(std::filesystem::path(source), kMaxImportBytes, &bytes);
            error.failed()) {
            throw Failure{"cannot " + error.step + " " + shownText(source) + ": " + error.reason};
        }
        return bytes;
    }
    std::string bytes;
    char chunk[1 << 16];
    while (standardInput.read(chunk, sizeof chunk) || standardInput.gcount() > 0) {
        bytes.append(chunk, static_cast<std::size_t>(standardInput.gcount()));
        if (bytes.size() > kMaxImportBytes) {
            throw Failure{"standard input: larger than " + std::to_string(kMaxImportBytes >> 20) +
                          " MiB"};
        }
    }
    if (standardInput.bad()) {
        throw Failure{"cannot read standard input"};
    }
    return bytes;
}

// Asks on the terminal before something is removed, as lreset asks before its reset. Nobody
// to ask and no --yes means no.
TerminalPrompt::Mode promptMode(const Request& request, const ToolStreams& io) {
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

int exportCommand(const Request& request, ToolStreams& io, std::size_t operands) {
    std::optional<std::string> keyText;
    std::optional<std::string> fileText;
    if (operands == 2) {
        keyText = request.key;
        fileText = request.secondOperand;
    } else if (operands == 1) {
        (looksLikeKey(request.key) ? keyText : fileText) = request.key;
    }
    const std::string path = keyText ? keyArgument(*keyText) : std::string();
    const std::unique_ptr<Hive> hive = openHive(request, false);
    std::string text;
    std::string failedPath;
    if (const RegStatus st = exportRegText(*hive, path, &text, &failedPath);
        st != RegStatus::kSuccess) {
        if (st == RegStatus::kNotFound && failedPath == path) {
            throw Failure{"no key " + shownKey(path)};
        }
        if (st == RegStatus::kInvalidParameter) {
            throw Failure{"key " + shownKey(failedPath) +
                          " holds a key whose name has a line break, which .reg text cannot carry"};
        }
        throw Failure{"cannot read key " + shownKey(failedPath) + ": " + describe(st)};
    }
    // A file is for regedit, reg.exe and Wine, which take their own encoding; a pipe is for
    // the tools of this system.
    const bool utf16 = request.utf16 || (fileText && !request.utf8);
    const std::string bytes = utf16 ? regeditBytes(text) : text;
    if (fileText) {
        if (const FileError error = writeWholeFile(std::filesystem::path(*fileText), bytes);
            error.failed()) {
            throw Failure{"cannot " + error.step + " " + shownText(*fileText) + ": " +
                          error.reason};
        }
        return 0;
    }
    io.out << bytes;
    flushOutput(io.out);
    return 0;
}

int importCommand(const Request& request, ToolStreams& io) {
    const RegParseResult parsed = parseRegText(readImportText(request.secondOperand, io.in));
    if (parsed.error) {
        throw Failure{"line " + std::to_string(parsed.error->line) + ": " + parsed.error->message};
    }
    const std::unique_ptr<Hive> hive = openHive(request, true);
    if (const auto failure = applyRegOperations(*hive, parsed.operations)) {
        throw Failure{"line " + std::to_string(failure->line) + ": " + failure->message};
    }
    return 0;
}

int queryCommand(const Request& request, ToolStreams& io, bool nameGiven) {
    const std::string path = keyArgument(request.key);
    const std::optional<std::string> name =
        nameGiven ? std::optional(valueNameArgument(request.secondOperand)) : std::nullopt;
    const std::unique_ptr<Hive> hive = openHive(request, false);
    OpenedKey key(*hive);
    if (const RegStatus st = key.open(path, kKeyQueryValue); st != RegStatus::kSuccess) {
        throw Failure{st == RegStatus::kNotFound
                          ? "no key " + shownKey(path)
                          : "cannot read key " + shownKey(path) + ": " + describe(st)};
    }
    std::string text;
    auto add = [&text](const HiveValue& value) {
        text += formatRegValue(value);
        text += '\n';
    };
    if (name) {
        HiveValue value;
        if (const RegStatus st = hive->queryValue(key.get(), *name, &value);
            st != RegStatus::kSuccess) {
            throw Failure{st == RegStatus::kNotFound
                              ? "no " + valueLabel(*name) + " in " + shownKey(path)
                              : "cannot read " + valueLabel(*name) + " in " + shownKey(path) +
                                    ": " + describe(st)};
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
                throw Failure{"cannot read key " + shownKey(path) + ": " + describe(st)};
            }
            add(value);
        }
    }
    io.out << text;
    flushOutput(io.out);
    return 0;
}

int setCommand(const Request& request) {
    const std::string path = keyArgument(request.key);
    const std::string name = valueNameArgument(request.secondOperand);
    const RegValueDataResult data = parseRegValueData(request.data);
    if (!data.error.empty()) {
        throw Failure{"data " + shownText(request.data) + ": " + data.error};
    }
    const std::unique_ptr<Hive> hive = openHive(request, true);
    OpenedKey key(*hive);
    if (const RegStatus st = key.create(path, kKeyQueryValue | kKeySetValue);
        st != RegStatus::kSuccess) {
        throw Failure{"cannot create key " + shownKey(path) + ": " + describe(st)};
    }
    if (const RegStatus st = hive->setValue(key.get(), name, data.type, data.data);
        st != RegStatus::kSuccess) {
        throw Failure{"cannot set " + valueLabel(name) + " in " + shownKey(path) + ": " +
                      describe(st)};
    }
    return 0;
}

int deleteCommand(const Request& request, ToolStreams& io, bool nameGiven) {
    const std::string path = keyArgument(request.key);
    if (nameGiven) {
        const std::string name = valueNameArgument(request.secondOperand);
        const std::unique_ptr<Hive> hive = openHive(request, false);
        OpenedKey key(*hive);
        RegStatus st = key.open(path, kKeyQueryValue | kKeySetValue);
        if (st == RegStatus::kNotFound) {
            throw Failure{"no key " + shownKey(path)};
        }
        if (st == RegStatus::kSuccess) {
            st = hive->deleteValue(key.get(), name);
        }
        if (st == RegStatus::kNotFound) {
            throw Failure{"no " + valueLabel(name) + " in " + shownKey(path)};
        }
        if (st != RegStatus::kSuccess) {
            throw Failure{"cannot delete " + valueLabel(name) + " in " + shownKey(path) + ": " +
                          describe(st)};
        }
        return 0;
    }
    if (path.empty()) {
        throw Failure{"HKEY_CURRENT_USER itself cannot be deleted"};
    }
    const std::unique_ptr<Hive> hive = openHive(request, false);
    {
        OpenedKey key(*hive);
        if (const RegStatus st = key.open(path, kKeyRead); st == RegStatus::kNotFound) {
            throw Failure{"no key " + shownKey(path)};
        }
    }
    TerminalPrompt prompt(io.in, io.err, promptMode(request, io));
    const std::string question = "Delete " + shownKey(path) + " with every key and value below it?";
    if (prompt.ask(question, "lyrano-reg", kMbOkCancel | kMbIconExclamation) != kIdOk) {
        throw Failure{notConfirmed("deletion", io)};
    }
    std::string failedPath;
    if (const RegStatus st = deleteKeyTree(*hive, path, &failedPath); st != RegStatus::kSuccess) {
        throw Failure{"cannot delete key " + shownKey(failedPath) + ": " + describe(st)};
    }
    return 0;
}

int rightsCommand(const Request& request, RegAccess granted) {
    const std::string path = keyArgument(request.key);
    if (path.empty()) {
        throw Failure{"the rights of HKEY_CURRENT_USER itself cannot change"};
    }
    const std::unique_ptr<Hive> hive = openHive(request, false);
    const RegStatus st = setKeyRightsAt(*hive, path, granted);
    if (st == RegStatus::kNotFound) {
        throw Failure{"no key " + shownKey(path)};
    }
    if (st != RegStatus::kSuccess) {
        throw Failure{"cannot change the rights of " + shownKey(path) + ": " + describe(st)};
    }
    return 0;
}

int checkCommand(const Request& request, ToolStreams& io) {
    const std::unique_ptr<Hive> hive = openHive(request, true);
    FailureWatchHive watched(*hive);
    PrintedLog log(io.out);
    NoSwitch reinit;
    runPresenceCheck(watched, log, reinit);
    const bool found = log.lines() == std::vector<std::string>{"Database found"};
    flushOutput(io.out, found ? 0 : 1);
    if (!found) {
        const auto failure = watched.lastFailure();
        throw Failure{"\\Software\\Lyrano\\Lyro cannot be had with all rights" +
                      (failure ? ": " + std::string(describe(failure->status)) : std::string())};
    }
    return 0;
}

int resetCommand(const Request& request, ToolStreams& io) {
    // The warning comes before the hive is opened, so that a reset that is not confirmed does
    // not even create an empty hive; the reset itself is then told the answer.
    TerminalPrompt warning(io.in, io.err, promptMode(request, io));
    if (warning.ask(kResetWarningText, kResetWarningCaption, kResetWarningFlags) != kIdOk) {
        throw Failure{notConfirmed("reset", io)};
    }
    const std::unique_ptr<Hive> hive = openHive(request, true);
    FailureWatchHive watched(*hive);
    PrintedLog log(io.out);
    TerminalPrompt confirmed(io.in, io.err, TerminalPrompt::Mode::kAssumeOk);
    const auto why = [&watched] {
        const auto failure = watched.lastFailure();
        return failure ? ": " + std::string(describe(failure->status)) : std::string();
    };
    try {
        runResetProcedure(watched, log, confirmed);
    } catch (const Exception& e) {
        flushOutput(io.out, 1);
        throw Failure{"reset failed: " + e.Message() + why()};
    }
    flushOutput(io.out, 0);
    // A stage whose key could not be opened is skipped without a word, and one whose writes
    // failed is cut short the same way: only the missing line tells.
    const std::vector<std::string>& lines = log.lines();
    for (std::size_t i = 0; i < kResetLines.size(); ++i) {
        if (i >= lines.size() || lines[i] != kResetLines[i]) {
            const auto failure = watched.lastFailure();
            const bool skipped = failure && failure->opening;
            throw Failure{"reset incomplete: the stage \"" + std::string(kResetLines[i]) + "\" " +
                          (skipped ? "was skipped" : "failed") + why()};
        }
    }
    return 0;
}

constexpr std::array<std::string_view, 9> kCommands = {
    "export", "import", "query", "set", "delete", "restrict", "grant", "check", "reset"};

// The word where the command should stand, if any: the first that is neither an option nor
// the file after --hive.
std::optional<std::string> commandWord(const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--hive") {
            ++i;
        } else if (args[i] == "--") {
            return i + 1 < args.size() ? std::optional(args[i + 1]) : std::nullopt;
        } else if (!args[i].starts_with('-')) {
            return args[i];
        }
    }
    return std::nullopt;
}

// The one-line form of a message from the command-line parser, which may quote arguments.
std::string parserMessage(const CLI::Error& e, const std::vector<std::string>& args) {
    const std::string what = e.what();
    const std::optional<std::string> command = commandWord(args);
    if (what.find("ubcommand") == std::string::npos) {
        return shownText(what, 200) + " (see lyrano-reg --help)";
    }
    if (!command) {
        return "no command given (see lyrano-reg --help)";
    }
    if (std::find(kCommands.begin(), kCommands.end(), *command) == kCommands.end()) {
        return "unknown command " + shownText(*command) + " (see lyrano-reg --help)";
    }
    return shownText(what, 200) + " (see lyrano-reg --help)";
}

int run(const std::vector<std::string>& args, ToolStreams& io) {
    Request request;
    CLI::App app("Reads and changes the settings hive that lreset and Lyrano use.", "lyrano-reg");
    app.get_formatter()->column_width(24);
    app.set_version_flag("--version", lyranoRegVersion(), "Print the version and exit");
    app.set_help_flag("-h,--help", "Print this help and exit");
    app.require_subcommand(1);
    app.fallthrough();
    // Otherwise, on Windows, a file name such as /tmp/x.reg would be taken for an option.
    app.allow_windows_style_options(false);
    app.add_option("--hive", request.hiveFile, "Use the hive in FILE, not the user's")
        ->type_name("FILE");
    CLI::App* exportCmd =
        app.add_subcommand("export", "Write KEY and all below it (default: all) as .reg text");
    CLI::Option* exportKey =
        exportCmd->add_option("KEY", request.key, "The key to export")->type_name("");
    CLI::Option* exportFile =
        exportCmd->add_option("FILE", request.secondOperand, "The file to write")->type_name("");
    CLI::Option* utf16 =
        exportCmd->add_flag("--utf16", request.utf16, "UTF-16 LE, CR LF, even to a pipe");
    CLI::Option* utf8 = exportCmd->add_flag("--utf8", request.utf8, "UTF-8, LF, even to a file");
    utf16->excludes(utf8);
    exportCmd->footer(R"(To FILE, the text is written as regedit and reg export write it: UTF-16 LE
with a byte-order mark and CR LF. To standard output it is UTF-8 with LF. With
one operand, it is KEY when it starts with \ or a root's name, else FILE.
)");

    CLI::App* importCmd =
        app.add_subcommand("import", "Apply .reg text from FILE, or standard input for -");
    importCmd->add_option("FILE", request.secondOperand, "The .reg file, or -")
        ->type_name("")
        ->required();
    importCmd->footer(R"(The whole text is checked before anything is applied: a malformed text is
refused with its line and changes nothing. UTF-16 or UTF-8, CR LF or LF;
"Windows Registry Editor Version 5.00", or REGEDIT4 in code page 1252.
)");

    CLI::App* queryCmd =
        app.add_subcommand("query", "Print KEY's values, or its value NAME, as .reg lines");
    queryCmd->add_option("KEY", request.key, "The key")->type_name("")->required();
    CLI::Option* queryName =
        queryCmd->add_option("NAME", request.secondOperand, "The value")->type_name("");

    CLI::App* setCmd = app.add_subcommand("set", "Set KEY's value NAME to DATA");
    setCmd->add_option("KEY", request.key, "The key, created when missing")
        ->type_name("")
        ->required();
    setCmd->add_option("NAME", request.secondOperand, "The value, @ for the default one")
        ->type_name("")
        ->required();
    setCmd->add_option("DATA", request.data, "As in .reg text: dword:1f, '\"text\"', hex:01")
        ->type_name("")
        ->required();

    CLI::App* deleteCmd =
        app.add_subcommand("delete", "Remove KEY's value NAME, or KEY with all below it");
    deleteCmd->add_option("KEY", request.key, "The key")->type_name("")->required();
    CLI::Option* deleteName =
        deleteCmd->add_option("NAME", request.secondOperand, "The value")->type_name("");
    deleteCmd->add_flag("-y,--yes", request.yes, "Remove a key without asking");

    CLI::App* restrictCmd = app.add_subcommand("restrict", "Make KEY grant read rights only");
    restrictCmd->add_option("KEY", request.key, "The key")->type_name("")->required();
    CLI::App* grantCmd = app.add_subcommand("grant", "Give KEY all rights again");
    grantCmd->add_option("KEY", request.key, "The key")->type_name("")->required();

    CLI::App* checkCmd = app.add_subcommand("check", "Run lreset's presence check");
    checkCmd->footer(R"(Prints "Database found" (status 0) or "Database not found" (status 1). Like
lreset, it creates \Software\Lyrano\Lyro when missing.
)");
    CLI::App* resetCmd = app.add_subcommand("reset", "Run lreset's reset, printing its log");
    resetCmd->add_flag("-y,--yes", request.yes, "Go on without asking");
    resetCmd->footer(R"(Shows lreset's warning and asks on the terminal (ok, o, y or yes go on).
Status 0 only when all five lines of the log came; without a terminal and
without --yes, nothing is changed and the status is 1.
)");

    // Set last, since every subcommand added after it would take the same footer.
    app.footer(R"(The user's hive is $XDG_CONFIG_HOME/lyrano/hkcu.sqlite, or ~/.config/lyrano/...
(on Windows, the registry's HKEY_CURRENT_USER). Commands that only read never
create a hive; those that write create a missing --hive FILE, never its folder.

KEY is a path from HKEY_CURRENT_USER: \Software\Lyrano\Lyro, or with its root,
HKEY_CURRENT_USER\Software\Lyrano or HKCU\Software\Lyrano. NAME @ is the key's
default value. DATA is written as in .reg text: dword:0000022f, '"text"',
hex:01,02, hex(b):... (keep the quotes of "text" from the shell).

Exit status: 0 on success; 1 with one line on standard error when the command
fails or what it looks for is missing ("Database not found", no such key).

lyrano-reg COMMAND --help tells more of each command; see also lyrano-reg(1).
)");

    try {
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        io.out << app.help();
        flushOutput(io.out);
        return 0;
    } catch (const CLI::CallForVersion& e) {
        io.out << e.what() << '\n';
        flushOutput(io.out);
        return 0;
    } catch (const CLI::ParseError& e) {
        throw Failure{parserMessage(e, args)};
    }

    if (exportCmd->parsed()) {
        return exportCommand(request, io, exportKey->count() + exportFile->count());
    }
    if (importCmd->parsed()) {
        return importCommand(request, io);
    }
    if (queryCmd->parsed()) {
        return queryCommand(request, io, queryName->count() > 0);
    }
    if (setCmd->parsed()) {
        return setCommand(request);
    }
    if (deleteCmd->parsed()) {
        return deleteCommand(request, io, deleteName->count() > 0);
    }
    if (restrictCmd->parsed()) {
        return rightsCommand(request, kKeyRead);
    }
    if (grantCmd->parsed()) {
        return rightsCommand(request, kKeyAllAccess);
    }
    if (checkCmd->parsed()) {
        return checkCommand(request, io);
    }
    return resetCommand(request, io);
}

}  // namespace

std::string lyranoRegVersion() {
    return std::string("lyrano-reg ") + LYRANO_REG_VERSION;
}

int runLyranoReg(const std::vector<std::string>& args, ToolStreams& io) {
    std::string message;
    try {
        return run(args, io);
    } catch (const OutputClosed& closed) {
        return closed.status;
    } catch (const Failure& failure) {
        message = failure.message;
    } catch (const Exception& e) {
        message = shownText(failureText(e.Message()), 400);
    } catch (const std::exception& e) {
        message = shownText(e.what(), 400);
    }
    try {
        io.err << "lyrano-reg: " << message << '\n' << std::flush;
    } catch (...) {
        // Nowhere left to report to; the status still tells.
    }
    return 1;
}

}  // namespace lreset
