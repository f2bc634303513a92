#include <fcntl.h>
#include <io.h>
#include <stdio.h>

#include "ToolPlatform.h"

namespace lreset {

void prepareStandardStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

bool standardInputIsTerminal() {
    return _isatty(_fileno(stdin)) != 0;
}

std::unique_ptr<Hive> openHiveFile(const std::filesystem::path&, std::string* error) {
    *error = "--hive is not available on Windows, where the hive is the registry itself";
    return nullptr;
}

}  // namespace lreset
