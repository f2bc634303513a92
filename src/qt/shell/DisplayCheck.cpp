// SPDX-License-Identifier: MIT
#include "DisplayCheck.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QLibraryInfo>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

namespace lreset {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool xDisplayAnswers() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

// The compositor's socket, found as libwayland-client finds it: WAYLAND_DISPLAY (wayland-0
// when unset) below XDG_RUNTIME_DIR, unless it is an absolute path itself. Empty when there is
// no runtime folder to look in.
std::string waylandSocket() {
    std::string path = environment("WAYLAND_DISPLAY");
    if (path.empty()) {
        path = "wayland-0";
    }
    if (path.front() != '/') {
        const std::string runtime = environment("XDG_RUNTIME_DIR");
        if (runtime.empty()) {
            return {};
        }
        path = runtime + "/" + path;
    }
    return path;
}

bool waylandCompositorAnswers(const std::string& path) {
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof(address.sun_path)) {
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const bool answers =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return answers;
}

// Whether Qt will find a Wayland platform plugin (libqwayland-*.so, which Debian ships apart, in
// qt6-wayland) where it looks: QT_QPA_PLATFORM_PLUGIN_PATH, the platforms/ folder of each
// QT_PLUGIN_PATH entry and of Qt's own plugin folder. Without one Qt aborts the process.
bool waylandPluginInstalled() {
    std::vector<std::filesystem::path> folders;
    const auto addEach = [&](const std::string& list, const char* below) {
        std::string_view rest = list;
        while (!rest.empty()) {
            const std::string_view entry = rest.substr(0, rest.find(':'));
            rest.remove_prefix(std::min(rest.size(), entry.size() + 1));
            if (!entry.empty()) {
                folders.push_back(std::filesystem::path(entry) / below);
            }
        }
    };
    addEach(environment("QT_QPA_PLATFORM_PLUGIN_PATH"), "");
    addEach(environment("QT_PLUGIN_PATH"), "platforms");
    folders.push_back(
        std::filesystem::path(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString()) /
        "platforms");
    for (const auto& folder : folders) {
        std::error_code error;
        for (const auto& file : std::filesystem::directory_iterator(folder, error)) {
            if (file.path().filename().string().starts_with("libqwayland-")) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

std::string whyNoDisplay() {
    // QT_QPA_PLATFORM lists the platforms Qt tries, in order, each maybe with options after
    // a colon. Without it Qt takes X, or Wayland in a Wayland session.
    bool tryX = true;
    bool tryWayland = true;
    if (const std::string asked = environment("QT_QPA_PLATFORM"); !asked.empty()) {
        tryX = false;
        tryWayland = false;
        std::string_view rest = asked;
        while (!rest.empty()) {
            const std::string_view entry = rest.substr(0, rest.find(';'));
            rest.remove_prefix(std::min(rest.size(), entry.size() + 1));
            const std::string_view name = entry.substr(0, entry.find(':'));
            if (name == "xcb") {
                tryX = true;
            } else if (name.starts_with("wayland")) {
                tryWayland = true;
            } else if (!name.empty()) {
                return {};  // a platform of Qt's own (offscreen, vnc...): Qt copes or says why
            }
        }
    }
    // What each platform tried lacks, in the words a user can act on.
    std::vector<std::string> lacks;
    if (tryX) {
        if (xDisplayAnswers()) {
            return {};
        }
        const std::string display = environment("DISPLAY");
        lacks.push_back(display.empty() ? "DISPLAY is not set"
                                        : "the display " + display + " cannot be opened");
    }
    if (tryWayland) {
        const std::string socket = waylandSocket();
        if (!waylandCompositorAnswers(socket)) {
            lacks.push_back(socket.empty() ? "no Wayland compositor (XDG_RUNTIME_DIR is not set)"
                                           : "no Wayland compositor answers at " + socket);
        } else if (!waylandPluginInstalled()) {
            lacks.push_back(
                "Qt's Wayland platform plugin is not installed (the package qt6-wayland)");
        } else {
            return {};
        }
    }
    std::string why = "lreset: cannot show its window: ";
    for (std::size_t i = 0; i < lacks.size(); ++i) {
        why += (i == 0 ? "" : "; ") + lacks[i];
    }
    return why;
}

}  // namespace lreset
