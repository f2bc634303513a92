// SPDX-License-Identifier: MIT
// The lines lreset shows the user, each written once: the main window's caption, what the
// presence check and the reset write into the log, the reset's warning, and what About lists.
// Both windows and lyrano-reg show them from here, so that they cannot drift apart.
#pragma once

#include <array>
#include <string_view>

namespace lreset {

// The title bar of the main window.
inline constexpr std::string_view kMainWindowCaption = "Reinit Lyrano";

// The presence check's line: the main key opened with all rights, or not.
inline constexpr std::string_view kDatabaseFound = "Database found";
inline constexpr std::string_view kDatabaseNotFound = "Database not found";

// The reset's lines, one per stage, in the order the stages run (see ResetStage).
inline constexpr std::array<std::string_view, 5> kResetLines{
    "Lyro recreated ... done", "Ldir/Dir recreated ... done", "Lyro init done",
    "Ldir\\SizePos reinit done", "All done"};

// The warning a reset asks the user to confirm first.
inline constexpr std::string_view kResetWarningText =
    "The Lyrano registries will be reinitialized. You may loose some of your settings.     "
    "Les registres de Lyrano vont etre reinitialises. Vous risquez de perdre certains de vos "
    "parametres";
inline constexpr std::string_view kResetWarningCaption = "Lreset  Warning";

// Begins the failure that a reset undone as a whole raises; the store's reason follows.
inline constexpr std::string_view kResetNotKeptText =
    "The reset was undone, the settings are as they were: ";

// About's lines, in order. The first carries the version the build was made as (the project's
// version in CMake), hence not a constant of this header.
extern const std::array<std::string_view, 3> kAboutLines;

}  // namespace lreset
