// SPDX-License-Identifier: MIT
#include "LyranoReg.h"

#include <CLI/CLI.hpp>

#include <optional>

#include "CommandTable.h"
#include "Exception.h"
#include "FailureText.h"
#include "ShownText.h"
#include "ToolCommands.h"
#include "ToolHelp.h"

namespace lreset {

namespace {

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
    if (commandTable().find(*command) == nullptr) {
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

// Makes `app` the parser of `table`'s command line, putting the words it takes in `request`.
void setUpParser(CLI::App& app, const CommandTable& table, ToolRequest& request) {
    app.get_formatter()->column_width(24);
    app.set_version_flag(std::string(table.version.names), lyranoRegVersion(),
                         std::string(table.version.help));
    app.set_help_flag(std::string(table.help.names), std::string(table.help.help));
    app.require_subcommand(1);
    app.fallthrough();
    // Otherwise, on Windows, a file name such as /tmp/x.reg would be taken for an option.
    app.allow_windows_style_options(false);
    CLI::Option* hive = app.add_option(std::string(table.hive.names), request.hiveFile,
                                       std::string(table.hive.help))
                            ->type_name(std::string(table.hive.valueName));
    if (!table.hiveOffered) {
        // Still taken, to be refused in words: only the help does not offer it.
        hive->group("");
    }
    for (const Command& command : table.commands) {
        CLI::App* parser = app.add_subcommand(std::string(command.name), std::string(command.help));
        for (const CommandOperand& operand : command.operands) {
            CLI::Option* option =
                parser
                    ->add_option(std::string(operand.name), request.*operand.value,
                                 std::string(operand.help))
                    ->type_name("");
            if (operand.required) {
                option->required();
            }
        }
        for (const CommandOption& flag : command.options) {
            parser->add_flag(std::string(flag.names), request.*flag.flag, std::string(flag.help));
        }
        for (const CommandOption& flag : command.options) {
            if (!flag.excludes.empty()) {
                parser->get_option(std::string(flag.names))
                    ->excludes(parser->get_option(std::string(flag.excludes)));
            }
        }
        parser->footer(std::string(command.footer));
    }
    // Set last, since every command added after it would take the same footer.
    app.footer(std::string(table.footer));
}

// Runs the command that `app` has parsed, telling it how many operands it was given.
int dispatch(const CLI::App& app, const CommandTable& table, ToolRequest& request,
             ToolStreams& io) {
    const CLI::App* parsed = app.get_subcommands().front();
    const Command& command = *table.find(parsed->get_name());
    for (const CommandOperand& operand : command.operands) {
        request.operands += parsed->get_option(std::string(operand.name))->count();
    }
    return command.run(request, io);
}

int run(const std::vector<std::string>& givenArgs, ToolStreams& io) {
    const std::vector<std::string> args = withHelpWords(givenArgs);
    const CommandTable& table = commandTable();
    ToolRequest request;
    CLI::App app(std::string(table.description), std::string(table.program));
    setUpParser(app, table, request);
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
    return dispatch(app, table, request, io);
}

}  // namespace

std::string lyranoRegVersion() {
    return std::string(commandTable().program) + " " + LYRANO_REG_VERSION;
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
