/*
 * Finds the window class of the program that owns the X11 CLIPBOARD selection, through the XCB
 * connection Qt already holds. X11CopierClass first tries the selection owner's window and, when
 * that gives no class, the focused window. ClassAbove climbs from a window through its client
 * leader and its parents until it finds a WM_CLASS, and ClassOfWmClass picks the class name out of
 * that property. Each XCB reply is freed by FreeReply when its Reply handle goes out of scope.
 */
#include <quillbox/X11CopierClass.h>

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace quillbox {

namespace {

struct FreeReply
{
    // XCB replies are allocated with malloc, so they are released with free.
    void operator()(void* reply) const { std::free(reply); }
};

template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    // only_if_exists is 1, so an atom the server does not yet know comes back as none instead of
    // being created.
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::string Property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, 256), nullptr));
    // A missing property has type none; both that case and a failed request give an empty string.
    if (!reply || reply->type == XCB_ATOM_NONE)
        return {};
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return std::string(data, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

/// The WM_CLASS of the window, its client leader or the nearest window above it that has one.
std::string ClassAbove(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t leaderAtom)
{
    // At most 16 levels are climbed, which bounds the number of server round trips.
    for (int depth = 0; window != XCB_WINDOW_NONE && depth < 16; ++depth) {
        if (std::string value = Property(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING); !value.empty())
            return ClassOfWmClass(value);
        const std::string leader = Property(connection, window, leaderAtom, XCB_ATOM_WINDOW);
        // A leader is used only when the property holds exactly one window id.
        if (leader.size() == sizeof(xcb_window_t)) {
            xcb_window_t leaderWindow = XCB_WINDOW_NONE;
            std::memcpy(&leaderWindow, leader.data(), sizeof(leaderWindow));
            // A window that names itself as its own leader has already been checked.
            if (leaderWindow != window) {
                if (std::string value = Property(connection, leaderWindow, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
                    !value.empty())
                    return ClassOfWmClass(value);
            }
        }
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
        // Stops at a top-level window, whose parent is the root, or when the tree query fails.
        if (!tree || tree->parent == tree->root)
            break;
        window = tree->parent;
    }
    return {};
}

} // namespace

std::string ClassOfWmClass(const std::string& value)
{
    // WM_CLASS holds two NUL-terminated strings, the instance and then the class, so
    // "term\0Term\0" gives "Term".
    const std::size_t zero = value.find('\0');
    if (zero == std::string::npos)
        return value;
    std::string name = value.substr(zero + 1);
    if (const std::size_t end = name.find('\0'); end != std::string::npos)
        name.resize(end);
    // An empty class part falls back to the instance part, and a value with no NUL is returned
    // whole.
    return name.empty() ? value.substr(0, zero) : name;
}

std::string X11CopierClass()
{
    // The X11 native interface exists only when Qt runs on XCB; elsewhere the result is an empty
    // string.
    auto* x11 = qApp != nullptr ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr)
        return {};
    const xcb_atom_t clipboard = Atom(connection, "CLIPBOARD");
    const xcb_atom_t leader = Atom(connection, "WM_CLIENT_LEADER");
    const Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, clipboard), nullptr));
    if (owner && owner->owner != XCB_WINDOW_NONE) {
        if (std::string name = ClassAbove(connection, owner->owner, leader); !name.empty())
            return name;
    }
    const Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    // PointerRoot is not a window, so it ends the search just as none does.
    if (!focus || focus->focus == XCB_WINDOW_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return {};
    return ClassAbove(connection, focus->focus, leader);
}

} // namespace quillbox
