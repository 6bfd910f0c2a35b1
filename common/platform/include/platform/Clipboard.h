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

    virtual ~Clipboard() = default;

    virtual ClipboardText ReadText() = 0;

    /// The bytes the clipboard offers in the format `mimeType` ("x-kde-passwordManagerHint"),
    /// or nothing when it offers no such format.
    virtual std::optional<std::string> ReadFormat(const std::string& mimeType) = 0;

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
