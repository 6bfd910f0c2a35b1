#pragma once

#include <QObject>

#include <memory>
#include <string>

class QSocketNotifier;
struct wl_display;
struct wl_proxy;
struct wl_registry;
struct wl_seat;
struct wl_interface;

namespace quillbox {

/// The interface tables of one data-control protocol: the wlr one or its successor, which has the
/// same requests and events.
struct DataControlProtocol
{
    const char* name;
    const wl_interface* manager;
    const wl_interface* device;
    const wl_interface* source;
    const wl_interface* offer;
};

/// A Wayland connection of quillbox's own (beside Qt's), with the globals a clipboard manager needs:
/// the first seat, a data-control manager (the successor protocol preferred) and the virtual-keyboard
/// manager. Its events are read and dispatched from Qt's event loop. Connected() is false when there
/// is no compositor to talk to.
class WaylandSession final : public QObject
{
public:
    /// Connects to $WAYLAND_DISPLAY and waits for the compositor's list of globals.
    WaylandSession();
    ~WaylandSession() override;
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    bool Connected() const { return m_display != nullptr && m_seat != nullptr; }

    wl_display* Display() const { return m_display; }
    wl_seat* Seat() const { return m_seat; }
    /// The data-control manager and its protocol, or null when the compositor offers none.
    wl_proxy* DataControlManager() const { return m_dataControl; }
    const DataControlProtocol* DataControl() const { return m_dataControlProtocol; }
    /// The virtual-keyboard manager, or null.
    wl_proxy* VirtualKeyboardManager() const { return m_virtualKeyboard; }

    /// Sends the requests made so far.
    void Flush();
    /// Sends the requests and waits until the compositor has handled them (events dispatched).
    bool Roundtrip();

private:
    static void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                         std::uint32_t version);
    static void OnGlobalRemove(void* data, wl_registry* registry, std::uint32_t name);
    void OnReadable();
    void Disconnect();

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_seat* m_seat = nullptr;
    wl_proxy* m_dataControl = nullptr;
    const DataControlProtocol* m_dataControlProtocol = nullptr;
    wl_proxy* m_virtualKeyboard = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace quillbox
