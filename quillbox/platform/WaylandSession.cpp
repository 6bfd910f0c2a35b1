/*
 * Holds the connection to the Wayland compositor and the globals that the clipboard and paste code
 * bind from it: the first seat, a data-control manager of whichever protocol it prefers, and the
 * virtual keyboard manager. The constructor finds them with one roundtrip; after that a socket
 * notifier dispatches incoming events inside the Qt event loop. Users send requests through these
 * proxies and push them out with Flush or Roundtrip.
 */
#include <quillbox/WaylandSession.h>

#include "ext-data-control-v1-client.h"
#include "virtual-keyboard-unstable-v1-client.h"
#include "wlr-data-control-unstable-v1-client.h"

#include <QSocketNotifier>

#include <wayland-client.h>

#include <cstring>
#include <iostream>
#include <poll.h>

namespace quillbox {

namespace {

const DataControlProtocol kExtDataControl{"ext_data_control_manager_v1", &ext_data_control_manager_v1_interface,
                                          &ext_data_control_device_v1_interface, &ext_data_control_source_v1_interface,
                                          &ext_data_control_offer_v1_interface};
const DataControlProtocol kWlrDataControl{
    "zwlr_data_control_manager_v1", &zwlr_data_control_manager_v1_interface, &zwlr_data_control_device_v1_interface,
    &zwlr_data_control_source_v1_interface, &zwlr_data_control_offer_v1_interface};

} // namespace

WaylandSession::WaylandSession()
{
    m_display = wl_display_connect(nullptr);
    if (m_display == nullptr)
        return;
    m_registry = wl_display_get_registry(m_display);
    // Static, so the listener outlives the registry that points to it.
    static const wl_registry_listener listener{&WaylandSession::OnGlobal, &WaylandSession::OnGlobalRemove};
    wl_registry_add_listener(m_registry, &listener, this);
    // The roundtrip binds the globals before anyone asks for them; if it fails everything is torn
    // down and every proxy stays null.
    if (wl_display_roundtrip(m_display) < 0) {
        Disconnect();
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(wl_display_get_fd(m_display), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { OnReadable(); });
}

WaylandSession::~WaylandSession()
{
    Disconnect();
}

void WaylandSession::OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                              std::uint32_t version)
{
    auto* self = static_cast<WaylandSession*>(data);
    // Only the first seat is bound, at version 1.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && self->m_seat == nullptr) {
        self->m_seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, kExtDataControl.name) == 0) {
        // The successor wins over the wlr protocol whichever the compositor lists first.
        if (self->m_dataControl != nullptr)
            wl_proxy_destroy(self->m_dataControl);
        // If the wlr manager was bound first it is destroyed and replaced here; if this comes
        // first, the wlr branch below is skipped.
        self->m_dataControl = static_cast<wl_proxy*>(wl_registry_bind(registry, name, kExtDataControl.manager, 1));
        self->m_dataControlProtocol = &kExtDataControl;
    } else if (std::strcmp(interface, kWlrDataControl.name) == 0 && self->m_dataControl == nullptr) {
        // Version 2 tells the primary selection apart; version 1 is enough for the clipboard.
        self->m_dataControl =
            static_cast<wl_proxy*>(wl_registry_bind(registry, name, kWlrDataControl.manager, version >= 2 ? 2 : 1));
        self->m_dataControlProtocol = &kWlrDataControl;
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0 &&
               self->m_virtualKeyboard == nullptr) {
        self->m_virtualKeyboard =
            static_cast<wl_proxy*>(wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    }
}

// Removed globals are ignored; the bound proxies are kept.
void WaylandSession::OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}

void WaylandSession::Flush()
{
    if (m_display != nullptr)
        wl_display_flush(m_display);
}

bool WaylandSession::Roundtrip()
{
    return m_display != nullptr && wl_display_roundtrip(m_display) >= 0;
}

// prepare_read fails while events are queued, so those are dispatched first; poll with a zero
// timeout then reads only data already waiting, and otherwise the read is cancelled.
void WaylandSession::OnReadable()
{
    if (m_display == nullptr)
        return;
    // A roundtrip made since the notifier fired may have read the data already: read only what is
    // there now, never waiting.
    while (wl_display_prepare_read(m_display) != 0)
        wl_display_dispatch_pending(m_display);
    wl_display_flush(m_display);
    pollfd ready{wl_display_get_fd(m_display), POLLIN, 0};
    if (poll(&ready, 1, 0) > 0)
        wl_display_read_events(m_display);
    else
        wl_display_cancel_read(m_display);
    // A broken connection stops the notifier for good, though the display stays open until
    // Disconnect.
    if (wl_display_dispatch_pending(m_display) < 0) {
        std::cerr << "quillbox: the connection to the Wayland compositor broke; the clipboard is no longer watched"
                  << std::endl;
        m_notifier->setEnabled(false);
        return;
    }
    wl_display_flush(m_display);
}

// The notifier goes first so it cannot fire on a closed socket; proxies are destroyed before the
// display, and the nulls make a second call return at once.
void WaylandSession::Disconnect()
{
    m_notifier.reset();
    if (m_display == nullptr)
        return;
    if (m_dataControl != nullptr)
        wl_proxy_destroy(m_dataControl);
    if (m_virtualKeyboard != nullptr)
        wl_proxy_destroy(m_virtualKeyboard);
    if (m_seat != nullptr)
        wl_seat_destroy(m_seat);
    if (m_registry != nullptr)
        wl_registry_destroy(m_registry);
    wl_display_disconnect(m_display);
    m_dataControl = m_virtualKeyboard = nullptr;
    m_seat = nullptr;
    m_registry = nullptr;
    m_display = nullptr;
}

} // namespace quillbox
