#pragma once

#include <platform/Clipboard.h>

#include <QObject>
#include <QTimer>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class QSocketNotifier;
struct xcb_connection_t;

namespace qtgui {

/// Reads the X11 clipboard on a connection of its own, driven by the event loop, so that an owner
/// that is slow or never answers cannot hold the program up: every step is a request whose answer
/// comes as an event, the wait for each answer (and for each increment of a large text, INCR) is
/// bounded by a timer, and a text sent in increments is held to 256 MB. Only text targets are asked
/// for. Needs an X server (Available()).
class X11SelectionReader final : public QObject
{
public:
    X11SelectionReader();
    ~X11SelectionReader() override;
    X11SelectionReader(const X11SelectionReader&) = delete;
    X11SelectionReader& operator=(const X11SelectionReader&) = delete;

    bool Available() const { return m_connection != nullptr; }

    /// Starts a read (dropping one under way); `ready` is called from the event loop, or not at all
    /// when the owner leaves a request (or the next increment) unanswered for `boundMs`.
    void Read(platform::Clipboard::OfferReady ready, int boundMs);
    /// Drops the read under way, if any.
    void Cancel();

private:
    enum class Stage { Idle, Targets, Hint, Text, Increments };
    enum Atom : std::size_t {
        kClipboard,
        kTargets,
        kIncr,
        kHint,
        kUtf8String,
        kTextPlainUtf8,
        kString,
        kText,
        kTextPlain,
        kProperty0,
        kProperty1,
        kProperty2,
        kProperty3,
        kAtomCount
    };

    void OnReadable();
    void Handle(const void* event);
    void Ask(std::uint32_t target);
    /// The property's bytes and type, deleted from the window once read.
    bool TakeProperty(std::string& bytes, std::uint32_t& type);
    void OnTargets();
    void OnHint();
    void OnTextArrived();
    void Finish(const platform::ClipboardOffer& offer);
    void Fail();

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_window = 0;
    std::array<std::uint32_t, kAtomCount> m_atoms{};
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_bound;
    int m_boundMs = 0;
    platform::Clipboard::OfferReady m_ready;
    Stage m_stage = Stage::Idle;
    std::uint32_t m_property = 0;
    std::size_t m_nextProperty = 0;
    std::uint32_t m_asked = 0;
    std::uint32_t m_textTarget = 0;
    std::uint32_t m_textType = 0;
    std::string m_text;
};

} // namespace qtgui
