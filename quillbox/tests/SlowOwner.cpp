// Takes the clipboard with a text and hands it out in increments (INCR), slowly but steadily, playing
// a busy program for the end-to-end test: quillbox-slow-owner BYTES CHUNK_BYTES PAUSE_MS. The text is
// BYTES bytes of "0123456789" repeated; each increment of CHUNK_BYTES follows PAUSE_MS after the
// reader took the one before. Prints "owned" once it owns the clipboard and "sent" after the last
// (empty) increment, then waits until it is killed.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

namespace {

// Asks the server for the atom's id. With only_if_exists set to 0 the server creates the atom if
// it is new, and a failed reply yields XCB_ATOM_NONE. The reply is malloc'd by xcb, so it is
// released with free.
xcb_atom_t Intern(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Answers a SelectionRequest. Time, selection and target are copied from the request so the reader
// can match the answer, and a property of XCB_NONE tells the reader the request is refused.
void Notify(xcb_connection_t* connection, const xcb_selection_request_event_t& request, xcb_atom_t property)
{
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    // With an empty event mask and propagate 0, the event goes to the client that created the
    // requestor's window; the flush sends it at once instead of with the next request.
    xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
    xcb_flush(connection);
}

} // namespace

int main(int argc, char** argv)
{
    // Exactly three arguments are needed; anything else exits with status 2 before touching the
    // display.
    if (argc != 4)
        return 2;
    // strtoul does not check the text, so a non-number reads as 0: a BYTES of 0 gives an empty
    // text that ends in one empty increment.
    const std::size_t total = std::strtoul(argv[1], nullptr, 10);
    const std::size_t chunk = std::strtoul(argv[2], nullptr, 10);
    const auto pause = std::chrono::milliseconds(std::strtoul(argv[3], nullptr, 10));
    // A chunk of 0 would make every increment empty, so the first deletion would already end the
    // transfer.
    if (chunk == 0)
        return 2;
    std::string text;
    // Whole copies are appended and the last is cut: BYTES 25 builds 30 characters and keeps
    // "0123456789012345678901234".
    while (text.size() < total)
        text += "0123456789";
    text.resize(total);

    // nullptr picks the display from the environment; on failure xcb returns a connection in an
    // error state rather than null, which the next line checks.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0)
        return 1;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    // A 1x1 input-only window that is never mapped; it only serves as the selection owner and the
    // window named in requests.
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
    const xcb_atom_t clipboard = Intern(connection, "CLIPBOARD");
    const xcb_atom_t targets = Intern(connection, "TARGETS");
    const xcb_atom_t utf8 = Intern(connection, "UTF8_STRING");
    const xcb_atom_t incr = Intern(connection, "INCR");
    // Setting the owner has no reply, so ownership is read back; that round trip also sends the
    // set request before the check. If another program won, the exit is 1 and "owned" is never
    // printed.
    xcb_set_selection_owner(connection, window, clipboard, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, clipboard), nullptr);
    const bool owned = owner != nullptr && owner->owner == window;
    std::free(owner);
    if (!owned)
        return 1;
    // endl flushes, so a test reading the pipe sees "owned" at once.
    std::cout << "owned" << std::endl;

    // One transfer at a time: the requestor and property being fed, and how far.
    xcb_window_t feeding = XCB_NONE;
    xcb_atom_t feedProperty = XCB_NONE;
    std::size_t sent = 0;
    // xcb_wait_for_event returns null only when the connection breaks, which ends the loop.
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        // The high bit marks events sent with SendEvent; masking it lets those be handled like
        // events from the server.
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_SELECTION_REQUEST) {
            const auto& request = *reinterpret_cast<const xcb_selection_request_event_t*>(event);
            // A requestor that names no property gets the answer in the property named by the
            // target, per the ICCCM.
            const xcb_atom_t property = request.property != XCB_NONE ? request.property : request.target;
            if (request.target == targets) {
                const xcb_atom_t offered[] = {targets, utf8};
                // Two 32-bit atoms: TARGETS itself and UTF8_STRING, the only text form offered.
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                                    2, offered);
                Notify(connection, request, property);
            } else if (request.target == utf8 && feeding == XCB_NONE) {
                // The reader deletes the property to ask for each increment.
                const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                // Selects PropertyChange on the reader's window for this client only; without it
                // no deletions would arrive and the transfer would stall after the INCR header.
                xcb_change_window_attributes(connection, request.requestor, XCB_CW_EVENT_MASK, &mask);
                const auto size = static_cast<std::uint32_t>(text.size());
                // The INCR property holds the total length as one 32-bit item; the reader starts
                // the transfer by deleting it.
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, incr, 32, 1, &size);
                Notify(connection, request, property);
                // From here on, further UTF8_STRING requests fall to the refusing branch until the
                // transfer ends.
                feeding = request.requestor;
                feedProperty = property;
                sent = 0;
            } else {
                // Any other target, and UTF8_STRING while a transfer runs, is refused.
                Notify(connection, request, XCB_NONE);
            }
        } else if (type == XCB_PROPERTY_NOTIFY) {
            const auto& change = *reinterpret_cast<const xcb_property_notify_event_t*>(event);
            // Only deletions advance the transfer; the NewValue notifications caused by this
            // program's own writes also arrive and are skipped here.
            if (change.window == feeding && change.atom == feedProperty && change.state == XCB_PROPERTY_DELETE) {
                // BYTES 25 and CHUNK 10: the deletions yield 10, 10 and 5 bytes, then 0 once sent
                // has reached 25.
                const std::size_t length = sent < text.size() ? std::min(chunk, text.size() - sent) : 0;
                // The pause blocks the whole loop, so other requests wait too; the final empty
                // increment goes out without one.
                if (length != 0)
                    std::this_thread::sleep_for(pause);
                // A zero-length write is the INCR end marker.
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, feeding, feedProperty, utf8, 8,
                                    static_cast<std::uint32_t>(length), text.data() + sent);
                xcb_flush(connection);
                sent += length;
                // After the end marker the window's event mask is cleared and feeding reset, so a
                // later UTF8_STRING request starts a fresh transfer from offset 0.
                if (length == 0) {
                    const std::uint32_t none = XCB_EVENT_MASK_NO_EVENT;
                    xcb_change_window_attributes(connection, feeding, XCB_CW_EVENT_MASK, &none);
                    xcb_flush(connection);
                    feeding = XCB_NONE;
                    std::cout << "sent" << std::endl;
                }
            }
        }
        // Each event from xcb_wait_for_event is malloc'd and must be freed here.
        std::free(event);
    }
    return 0;
}
