// SPDX-License-Identifier: MIT
#include "FrameMargins.h"

#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <thread>

namespace lreset {

namespace {

// xcb hands each reply back as a malloc'd block that the caller must free; this pointer frees it
// with std::free when it leaves scope.
template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// Deduces the reply type, so a call reads owned(xcb_..._reply(...)); a null reply gives an empty
// pointer.
template <class Reply>
ReplyPtr<Reply> owned(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

// only_if_exists is 0, so the server creates the atom when it is missing; a failed request gives
// XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* connection, std::string_view name) {
    const auto reply = owned(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

bool managerOffers(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t feature) {
    // Asks for up to 4096 32-bit items of the root window's _NET_SUPPORTED list.
    const auto reply = owned(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, root, atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0,
                         4096),
        nullptr));
    // A missing list, or one not made of 32-bit items, counts as not offered.
    if (!reply || reply->format != 32) {
        return false;
    }
    const auto* first = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The value length counts bytes, so dividing by 4 gives the number of atoms.
    const auto* last = first + xcb_get_property_value_length(reply.get()) / 4;
    return std::find(first, last, feature) != last;
}

// _NET_FRAME_EXTENTS holds left, right, top, bottom.
bool readExtents(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t extents,
                 QMargins& margins) {
    const auto reply = owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4),
        nullptr));
    // Anything but exactly four 32-bit values means the manager has not answered yet, and the
    // caller keeps polling.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16) {
        return false;
    }
    const auto* value = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // QMargins takes left, top, right, bottom, so the second and third items swap: extents 4, 4,
    // 24, 4 give left 4, top 24, right 4, bottom 4.
    margins = QMargins(static_cast<int>(value[0]), static_cast<int>(value[2]),
                       static_cast<int>(value[1]), static_cast<int>(value[3]));
    return true;
}

QMargins estimateFromX11Manager(QWidget& widget) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) {
        return {};
    }
    xcb_connection_t* connection = x11->connection();
    // winId() gives the widget a native window if it has none, so there is a window to ask about.
    const auto window = static_cast<xcb_window_t>(widget.winId());
    // The tree is queried only for its root, where the request is sent.
    const auto tree =
        owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    if (!tree) {
        return {};
    }
    const xcb_atom_t request = atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = atom(connection, "_NET_FRAME_EXTENTS");
    if (request == XCB_ATOM_NONE || !managerOffers(connection, tree->root, request)) {
        return {};
    }

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    // Sent to the root with the substructure masks, which a window manager selects there.
    xcb_send_event(connection, 0, tree->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    // Flushed at once, since polling starts right away.
    xcb_flush(connection);

    // The answer is a property the manager sets on the window. Qt's own thread reads the
    // connection's events, so the property is polled rather than its change awaited.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    QMargins margins;
    // Polls every 2 ms for up to 250 ms; on timeout the caller gets empty margins, as when no
    // manager answers.
    while (!readExtents(connection, window, extents, margins)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return margins;
}

}  // namespace

QMargins expectedFrameMargins(QWidget& window) {
    // Margins Qt already knows are used first; null margins mean unknown, so only X11 asks the
    // manager and other platforms get empty margins.
    if (const QWindow* handle = window.windowHandle()) {
        if (const QMargins known = handle->frameMargins(); !known.isNull()) {
            return known;
        }
    }
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        return estimateFromX11Manager(window);
    }
    return {};
}

}  // namespace lreset
