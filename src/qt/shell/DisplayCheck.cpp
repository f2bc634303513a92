// SPDX-License-Identifier: MIT
#include "DisplayCheck.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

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
// when unset) below XDG_RUNTIME_DIR, unless it is an absolute path itself.
bool waylandCompositorAnswers() {
    std::string path = environment("WAYLAND_DISPLAY");
    if (path.empty()) {
        path = "wayland-0";
    }
    if (path.front() != '/') {
        const std::string runtime = environment("XDG_RUNTIME_DIR");
        if (runtime.empty()) {
            return false;
        }
        path = runtime + "/" + path;
    }
    sockaddr_un address{};
    if (path.size() >= sizeof(address.sun_path)) {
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
    if ((tryX && xDisplayAnswers()) || (tryWayland && waylandCompositorAnswers())) {
        return {};
    }
    const std::string display = environment("DISPLAY");
    if (tryX && !display.empty()) {
        return "lreset: cannot show its window: the display " + display + " cannot be opened";
    }
    return "lreset: cannot show its window: there is no display (DISPLAY is not set)";
}

}  // namespace lreset
