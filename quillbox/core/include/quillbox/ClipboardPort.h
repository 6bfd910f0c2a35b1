#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillbox {

/// What the clipboard offered when it was asked.
struct ClipboardOffer
{
    /// The text, as UTF-8 bytes; nothing when no text target was offered (an image, files only).
    /// An empty text is a text.
    std::optional<std::string> text;
    /// The owner marked the contents as a secret for clipboard managers.
    bool passwordHint = false;
    /// No program owns the clipboard (its owner has exited).
    bool ownerless = false;
};

/// What the slot store needs of the system clipboard.
///
/// Change notices: while joined, every change of the clipboard's owner or contents (this program's
/// own writes included) is reported by calling SlotStore::OnClipboardChanged once. Joining
/// delivers one notice at once (it may come from inside Join), so that the store can skip what is
/// already on the clipboard. X11 has no chain of viewers to pass notices on to: each program
/// watches for itself.
class ClipboardPort
{
public:
    virtual ~ClipboardPort() = default;

    /// Asks what the clipboard offers, without waiting for another program: the answer comes
    /// through SlotStore::OnClipboardOffer, at once or later, and never when the owner does not
    /// answer in a short time. A newer request or a SetText drops an answer still due.
    virtual void RequestOffer() = 0;
    /// Puts the text on the clipboard; false when that failed (then no notice follows).
    virtual bool SetText(std::string_view text) = 0;
    /// Starts the change notices; the first one is due at once.
    virtual void Join() = 0;
    /// Stops the change notices; harmless when not joined.
    virtual void Leave() = 0;
    /// The window class of the program that owns the clipboard now; empty when the system does not tell.
    virtual std::string OwnerClass() { return {}; }
    /// Puts the text on the PRIMARY selection too (what Shift+Insert and the middle button paste in
    /// terminals); false where there is none. No change notice follows.
    virtual bool SetPrimary(std::string_view /*text*/) { return false; }
};

} // namespace quillbox
