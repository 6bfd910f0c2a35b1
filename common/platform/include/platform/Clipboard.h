#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform {

/// What one look at the clipboard found.
struct ClipboardText
{
    bool opened = false;  ///< false when the clipboard could not be opened
    bool hasText = false; ///< the clipboard offers text (possibly empty)
    std::string text;     ///< UTF-8
};

/// What the clipboard offers, as a clip collector sees it.
struct ClipboardOffer
{
    /// No program owns the clipboard (the one that copied has exited).
    bool ownerless = false;
    /// The text, from text targets only (UTF8_STRING, text/plain;charset=utf-8, STRING, TEXT,
    /// text/plain): nothing for an image or copied files.
    std::optional<std::string> text;
    /// The owner marked the contents as a secret for clipboard managers
    /// (x-kde-passwordManagerHint = "secret"); the text is then not read.
    bool passwordHint = false;
};

/// The system clipboard as text, with a notice of every change.
///
/// Notices follow the old viewer-chain contract, so a program written against it behaves the
/// same on every system: StartMonitoring() sends one notice at once (before it returns), every
/// later change sends one, and a change made by WriteText() is noticed too, also before
/// WriteText() returns. A program that wants to pass over its own write arms that before
/// writing. Notices come on the program's own thread.
class Clipboard
{
public:
    using ChangeNotice = std::function<void()>;
    /// How long ReadOffer waits at most for the owner's answers, in milliseconds.
    static constexpr int kOfferBoundMs = 1000;

    virtual ~Clipboard() = default;

    virtual ClipboardText ReadText() = 0;

    /// The bytes the clipboard offers in the format `mimeType` ("x-kde-passwordManagerHint"),
    /// or nothing when it offers no such format.
    virtual std::optional<std::string> ReadFormat(const std::string& mimeType) = 0;

    using OfferReady = std::function<void(const ClipboardOffer& offer)>;

    /// Reads what the clipboard offers without ever waiting for the program that owns it: `ready`
    /// is called once, at once or later from the event loop, and not at all when the owner does
    /// not answer within a short bound (kOfferBoundMs). A later ReadOffer, a WriteText or
    /// StopMonitoring drops an answer still due.
    virtual void ReadOffer(OfferReady ready) = 0;

    /// Replaces the whole content of the clipboard with the UTF-8 text; false (and nothing
    /// changed) when the clipboard cannot be opened.
    virtual bool WriteText(const std::string& utf8) = 0;

    /// Starts sending change notices to `notice` (replacing an earlier one) and sends the first.
    virtual void StartMonitoring(ChangeNotice notice) = 0;

    /// No notices after this returns. Safe to call when not monitoring.
    virtual void StopMonitoring() = 0;

    virtual bool IsMonitoring() const = 0;
};

} // namespace platform
