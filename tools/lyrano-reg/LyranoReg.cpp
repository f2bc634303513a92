#include "LyranoReg.h"

#include <fstream>
#include <memory>
#include <optional>

#include "EnableSwitch.h"
#include "Exception.h"
#include "FailureText.h"
#include "Hive.h"
#include "KeyPath.h"
#include "KeyRights.h"
#include "PresenceCheck.h"
#include "RegApply.h"
#include "RegTextReader.h"
#include "RegTextWriter.h"
#include "ResetProcedure.h"
#include "StreamLog.h"
#include "TerminalPrompt.h"
#include "ToolPlatform.h"
#include "UserHive.h"

namespace lreset {

const std::string_view kLyranoRegUsage =
    R"(Usage: lyrano-reg [--hive FILE] COMMAND [ARGUMENT]

Reads and changes the current user's settings hive, the one lreset and Lyrano use:
$XDG_CONFIG_HOME/lyrano/hkcu.sqlite, or ~/.config/lyrano/hkcu.sqlite (on Windows, the
registry's HKEY_CURRENT_USER).

Commands:
  export [KEY] [--utf16]  Print KEY and every key below it (default: the whole hive) as
                          .reg text, "Windows Registry Editor Version 5.00". The text is
                          UTF-8 with LF line ends; with --utf16 it is UTF-16 LE with a
                          byte-order mark and CR LF line ends, as regedit writes it.
  import FILE             Apply .reg text from FILE, or from standard input when FILE is -.
                          UTF-16 (with a byte-order mark) or UTF-8, CR LF or LF, header
                          "Windows Registry Editor Version 5.00" or REGEDIT4. A malformed
                          text is refused as a whole, with its line number, and changes
                          nothing. [-KEY] removes KEY with its subkeys, "name"=- a value.
                          A change the hive refuses (a restricted key, say) stops the
                          import at its line, and the hive is left as it was.
  restrict KEY            Make KEY grant read rights only: lreset can then neither open
                          it with all rights nor recreate what is below it.
  grant KEY               Give KEY all rights again.
  check                   Run lreset's presence check and print its line, "Database found"
                          or "Database not found" (exit status 0 either way). Like lreset,
                          it creates \Software\Lyrano\Lyro when it is missing.
  reset [--yes]           Run lreset's reset after showing its warning: answer ok, o, y or
                          yes to go on. Prints each line of its log. --yes confirms without
                          asking; without a terminal and without --yes nothing is changed.

KEY is a path from HKEY_CURRENT_USER with a leading backslash, as lreset writes paths
(\Software\Lyrano\Lyro), or with its root (HKEY_CURRENT_USER\Software\Lyrano\Lyro, or
HKCU\...). Keys under other roots are refused; the same holds in imported text.

Options:
  --hive FILE  Use the hive in FILE (created when missing) instead of the user's.
  -h, --help   Print this help.

Exit status: 0 on success; 1 with a one-line message on standard error otherwise.

Examples:
  lyrano-reg export '\Software\Lyrano' > lyrano.reg
  lyrano-reg import lyrano.reg
  lyrano-reg restrict '\Software\Lyrano\Lyro' && lyrano-reg check
)";

namespace {

// Texts longer than this are not .reg files anyone means to import.
constexpr std::size_t kMaxImportBytes = std::size_t{256} << 20;

// A refusal that ends the command with status 1; the message goes after "lyrano-reg: ".
struct Failure {
    std::string message;
};

// The presence check switches the window's REINIT button off when it finds no settings. The
// tool has no window: the "Database not found" line the check writes is all it shows.
class NoSwitch final : public EnableSwitch {
  public:
    void setEnabled(bool) override {}
};

struct Arguments {
    std::vector<std::string> words;  // the command, then its operands
    std::optional<std::string> hiveFile;
    bool yes = false;
    bool utf16 = false;
    bool help = false;
};

Arguments parseArguments(const std::vector<std::string>& args) {
    Arguments parsed;
    bool optionsEnd = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnd || arg == "-" || arg.empty() || arg.front() != '-') {
            parsed.words.push_back(arg);
        } else if (arg == "--") {
            optionsEnd = true;
        } else if (arg == "--help" || arg == "-h") {
            parsed.help = true;
        } else if (arg == "--yes" || arg == "-y") {
            parsed.yes = true;
        } else if (arg == "--utf16") {
            parsed.utf16 = true;
        } else if (arg == "--hive") {
            if (i + 1 == args.size()) {
                throw Failure{"--hive needs a file name"};
            }
            parsed.hiveFile = args[++i];
        } else if (arg.starts_with("--hive=")) {
            parsed.hiveFile = arg.substr(7);
        } else {
            throw Failure{"unknown option " + arg + " (see lyrano-reg --help)"};
        }
    }
    return parsed;
}

void expectOperands(const Arguments& args, std::size_t least, std::size_t most) {
    const std::size_t operands = args.words.size() - 1;
    if (operands < least || operands > most) {
        throw Failure{"wrong number of arguments for " + args.words[0] +
                      " (see lyrano-reg --help)"};
    }
}

std::string keyArgument(const std::string& text) {
    KeyPathResult key = parseKeyArgument(text);
    if (!key.ok()) {
        throw Failure{text + ": " + key.error};
    }
    return std::move(key.path);
}

std::string readAll(std::istream& in, const std::string& name) {
    std::string bytes;
    char chunk[1 << 16];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > kMaxImportBytes) {
            throw Failure{name + ": larger than " + std::to_string(kMaxImportBytes >> 20) + " MiB"};
        }
    }
    if (in.bad()) {
        throw Failure{name + ": cannot be read"};
    }
    return bytes;
}

std::string readImportText(const std::string& source, std::istream& standardInput) {
    if (source == "-") {
        return readAll(standardInput, "standard input");
    }
    std::ifstream file(std::filesystem::path(source), std::ios::binary);
    if (!file) {
        throw Failure{source + ": cannot be opened"};
    }
    return readAll(file, source);
}

std::unique_ptr<Hive> openHive(const Arguments& args) {
    std::unique_ptr<Hive> hive;
    if (args.hiveFile) {
        std::string error;
        hive = openHiveFile(std::filesystem::path(*args.hiveFile), &error);
        if (!hive) {
            throw Failure{error};
        }
    } else {
        hive = openUserHive();
    }
    if (const std::string reason = hive->unusableReason(); !reason.empty()) {
        throw Failure{reason};
    }
    return hive;
}

void flushOutput(std::ostream& out) {
    out.flush();
    if (!out) {
        throw Failure{"cannot write to standard output"};
    }
}

int exportCommand(const Arguments& args, ToolStreams& io) {
    expectOperands(args, 0, 1);
    const std::string path = args.words.size() > 1 ? keyArgument(args.words[1]) : std::string();
    const std::unique_ptr<Hive> hive = openHive(args);
    std::string text;
    std::string failedPath;
    if (const RegStatus st = exportRegText(*hive, path, &text, &failedPath);
        st != RegStatus::kSuccess) {
        if (st == RegStatus::kNotFound && failedPath == path) {
            throw Failure{"key " + displayKeyPath(path) + " not found"};
        }
        if (st == RegStatus::kInvalidParameter) {
            throw Failure{"key " + displayKeyPath(failedPath) +
                          " holds a name with a line break, which .reg text cannot carry"};
        }
        throw Failure{"cannot read key " + displayKeyPath(failedPath) + ": " + describe(st)};
    }
    if (args.utf16) {
        io.out << regeditBytes(text);
    } else {
        io.out << text;
    }
    flushOutput(io.out);
    return 0;
}

int importCommand(const Arguments& args, ToolStreams& io) {
    expectOperands(args, 1, 1);
    const std::string text = readImportText(args.words[1], io.in);
    const std::unique_ptr<Hive> hive = openHive(args);
    if (const auto failure = importRegText(*hive, text)) {
        std::string message =
            failure->line == 0 ? failure->message
                               : "line " + std::to_string(failure->line) + ": " + failure->message;
        if (failure->earlierKept) {
            message +=
                " (the registry takes an import line by line, as regedit does: the lines "
                "before it stay applied)";
        }
        throw Failure{std::move(message)};
    }
    return 0;
}

int rightsCommand(const Arguments& args, RegAccess granted) {
    expectOperands(args, 1, 1);
    const std::string path = keyArgument(args.words[1]);
    if (path.empty()) {
        throw Failure{"the rights of HKEY_CURRENT_USER itself cannot change"};
    }
    const std::unique_ptr<Hive> hive = openHive(args);
    const RegStatus st = setKeyRightsAt(*hive, path, granted);
    if (st == RegStatus::kNotFound) {
        throw Failure{"key " + displayKeyPath(path) + " not found"};
    }
    if (st != RegStatus::kSuccess) {
        throw Failure{"cannot change the rights of " + displayKeyPath(path) + ": " + describe(st)};
    }
    return 0;
}

int checkCommand(const Arguments& args, ToolStreams& io) {
    expectOperands(args, 0, 0);
    const std::unique_ptr<Hive> hive = openHive(args);
    StreamLog log(io.out);
    NoSwitch reinit;
    runPresenceCheck(*hive, log, reinit);
    flushOutput(io.out);
    return 0;
}

int resetCommand(const Arguments& args, ToolStreams& io) {
    expectOperands(args, 0, 0);
    const std::unique_ptr<Hive> hive = openHive(args);
    StreamLog log(io.out);
    const TerminalPrompt::Mode mode = args.yes          ? TerminalPrompt::Mode::kAssumeOk
                                      : io.inIsTerminal ? TerminalPrompt::Mode::kAsk
                                                        : TerminalPrompt::Mode::kCancel;
    TerminalPrompt prompt(io.in, io.err, mode);
    try {
        runResetProcedure(*hive, log, prompt);
    } catch (const Exception& e) {
        throw Failure{failureText(e.Message())};
    }
    if (!prompt.confirmed()) {
        io.err << "lyrano-reg: reset not confirmed, nothing was changed"
               << (io.inIsTerminal ? "" : " (no terminal to ask on: use --yes)") << '\n';
    }
    flushOutput(io.out);
    return 0;
}

int runCommand(const Arguments& args, ToolStreams& io) {
    if (args.help) {
        io.out << kLyranoRegUsage;
        flushOutput(io.out);
        return 0;
    }
    if (args.words.empty()) {
        throw Failure{"no command given (see lyrano-reg --help)"};
    }
    const std::string& command = args.words[0];
    if (args.yes && command != "reset") {
        throw Failure{"--yes applies to reset only"};
    }
    if (args.utf16 && command != "export") {
        throw Failure{"--utf16 applies to export only"};
    }
    if (command == "export") {
        return exportCommand(args, io);
    }
    if (command == "import") {
        return importCommand(args, io);
    }
    if (command == "restrict") {
        return rightsCommand(args, kKeyRead);
    }
    if (command == "grant") {
        return rightsCommand(args, kKeyAllAccess);
    }
    if (command == "check") {
        return checkCommand(args, io);
    }
    if (command == "reset") {
        return resetCommand(args, io);
    }
    throw Failure{"unknown command " + command + " (see lyrano-reg --help)"};
}

}  // namespace

int runLyranoReg(const std::vector<std::string>& args, ToolStreams& io) {
    std::string message;
    try {
        return runCommand(parseArguments(args), io);
    } catch (const Failure& failure) {
        message = failure.message;
    } catch (const Exception& e) {
        message = failureText(e.Message());
    } catch (const std::exception& e) {
        message = e.what();
    }
    try {
        io.err << "lyrano-reg: " << message << '\n' << std::flush;
    } catch (...) {
        // Nowhere left to report to; the status still tells.
    }
    return 1;
}

}  // namespace lreset
