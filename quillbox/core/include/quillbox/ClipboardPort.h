#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillbox {

/// What the slot store needs of the system clipboard.
///
/// Change notices: while joined, every change of the clipboard's contents (this program's own
/// writes included) is reported by calling SlotStore::OnClipboardChanged once. Joining delivers one
/// notice at once (it may come from inside Join), so that the store can skip what is already on the
/// clipboard. X11 has no chain of viewers to pass notices on to: each program watches for itself.
class ClipboardPort
{
public:
    virtual ~ClipboardPort() = default;

    /// The clipboard's text as the UTF-8 bytes it gives, or nothing when it holds no text (an
    /// image, files, or a clipboard whose owner has gone). An empty text is a text.
    virtual std::optional<std::string> Text() = 0;
    /// True when the owner marked the contents as a secret for clipboard managers
    /// (x-kde-passwordManagerHint = "secret").
    virtual bool HasPasswordHint() = 0;
    /// Puts the text on the clipboard; false when that failed (then no notice follows).
    virtual bool SetText(std::string_view text) = 0;
    /// Starts the change notices; the first one is due at once.
    virtual void Join() = 0;
    /// Stops the change notices; harmless when not joined.
    virtual void Leave() = 0;
};

} // namespace quillbox
