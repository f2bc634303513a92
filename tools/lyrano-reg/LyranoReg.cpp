// SPDX-License-Identifier: MIT
#include "LyranoReg.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <optional>

#include "Exception.h"
#include "FailureText.h"
#include "ShownText.h"
#include "ToolCommands.h"
#include "ToolHelp.h"

namespace lreset {

namespace {

// Every command run() defines.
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
    // CLI11 reports a command that is missing or unknown as a subcommand it lacks; say which.
    if (what.find("ubcommand") == std::string::npos) {
        return shownText(what, 150) + " (see lyrano-reg --help)";
    }
    if (!command) {
        return "no command given (see lyrano-reg --help)";
    }
    if (std::find(kCommands.begin(), kCommands.end(), *command) == kCommands.end()) {
        return "unknown command " + shownText(*command) + " (see lyrano-reg --help)";
    }
    return shownText(what, 150) + " (see lyrano-reg --help)";
}

// `args` with each /? before "--" read as --help, where /? asks a program for help.
std::vector<std::string> withHelpWords(std::vector<std::string> args) {
    if (!toolHelp().slashQuestionIsHelp) {
        return args;
    }
    for (std::string& arg : args) {
        if (arg == "--") {
            break;
        }
        if (arg == "/?") {
            arg = "--help";
        }
    }
    return args;
}

int run(const std::vector<std::string>& givenArgs, ToolStreams& io) {
    const std::vector<std::string> args = withHelpWords(givenArgs);
    const ToolHelp& help = toolHelp();
    ToolRequest request;
    CLI::App app("Reads and changes the settings hive that lreset and Lyrano use.", "lyrano-reg");
    app.get_formatter()->column_width(24);
    app.set_version_flag("--version", lyranoRegVersion(), "Print the version and exit");
    app.set_help_flag("-h,--help", "Print this help and exit");
    app.require_subcommand(1);
    app.fallthrough();
    // Otherwise, on Windows, a file name such as /tmp/x.reg would be taken for an option.
    app.allow_windows_style_options(false);
    CLI::Option* hiveOption =
        app.add_option("--hive", request.hiveFile, "Use the hive in FILE, not the user's")
            ->type_name("FILE");
    if (!help.hiveOption) {
        // Still taken, to be refused in words: only the help does not offer it.
        hiveOption->group("");
    }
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
    exportCmd->footer(std::string(help.exportFooter));

    CLI::App* importCmd =
        app.add_subcommand("import", "Apply .reg text from FILE, or standard input for -");
    importCmd->add_option("FILE", request.secondOperand, "The .reg file, or -")
        ->type_name("")
        ->required();
    importCmd->add_flag("--skip-malformed", request.skipMalformed,
                        "Apply what Windows applies, skipping the lines it skips");
    importCmd->footer(std::string(help.importFooter));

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
    setCmd->add_option("DATA", request.data, std::string(help.dataHelp))->type_name("")->required();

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
    checkCmd->add_flag("--full", request.full, "Read every page of the hive for damage first");
    checkCmd->footer(std::string(help.checkFooter));
    CLI::App* resetCmd = app.add_subcommand("reset", "Run lreset's reset, printing its log");
    resetCmd->add_flag("-y,--yes", request.yes, "Go on without asking");
    resetCmd->footer(std::string(help.resetFooter));

    // Set last, since every subcommand added after it would take the same footer.
    app.footer(std::string(help.mainFooter));

    try {
        // CLI11 takes a vector of arguments last first, as it pops them from the back.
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
        throw CommandFailure{parserMessage(e, args)};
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
    } catch (const CommandFailure& failure) {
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
