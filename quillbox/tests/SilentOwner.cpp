// Takes the clipboard and never answers a request for it, playing a hung program for the
// end-to-end test. Prints "owned" once it owns the clipboard and "asked" for each request, then
// waits until it is killed.
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

int main()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0)
        return 1;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
    const char* name = "CLIPBOARD";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    if (atom == nullptr)
        return 1;
    xcb_set_selection_owner(connection, window, atom->atom, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    const bool owned = owner != nullptr && owner->owner == window;
    std::free(owner);
    std::free(atom);
    if (!owned)
        return 1;
    std::cout << "owned" << std::endl;
    // Requests arrive as events and are dropped unanswered; each is told, so a test knows it has been asked.
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST)
            std::cout << "asked" << std::endl;
        std::free(event);
    }
    return 0;
}
