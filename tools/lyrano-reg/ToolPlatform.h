// What lyrano-reg needs of the system it runs on, apart from the hive that lreset's settings
// library already provides. One implementation file per platform, chosen by the build.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "Hive.h"

namespace lreset {

// Readies the standard streams for a tool that writes exact bytes: no line-end translation,
// and a closed pipe makes a write fail instead of ending the process.
void prepareStandardStreams();

// Whether standard input is a terminal, that is whether someone can answer a question.
bool standardInputIsTerminal();

// Opens the hive kept in `file` (created when missing), or gives null and says why in *error
// where hives are not files.
std::unique_ptr<Hive> openHiveFile(const std::filesystem::path& file, std::string* error);

}  // namespace lreset
