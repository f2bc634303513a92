#include <csignal>

#include <unistd.h>

#include "SqliteHive.h"
#include "ToolPlatform.h"

namespace lreset {

void prepareStandardStreams() {
    std::signal(SIGPIPE, SIG_IGN);
}

bool standardInputIsTerminal() {
    return isatty(STDIN_FILENO) == 1;
}

std::unique_ptr<Hive> openHiveFile(const std::filesystem::path& file, std::string*) {
    return std::make_unique<SqliteHive>(file);
}

}  // namespace lreset
