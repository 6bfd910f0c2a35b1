#pragma once

#include <canvas/Canvas.h>

#include <optional>
#include <string>

namespace rastrel {

/// Everything the tracer's core needs from the user. The texts are decided by the core; the window
/// shows them in its dialogs, tests record them.
class TracerPrompts
{
public:
    virtual ~TracerPrompts() = default;
    /// A file to load, or an empty text when the user cancelled.
    virtual std::string AskOpenFileName() = 0;
    /// A file to save to, or an empty text when the user cancelled.
    virtual std::string AskSaveFileName() = 0;
    /// The colour dialog, opened with `initial`; nothing when the user cancelled.
    virtual std::optional<canvas::Rgb> ChooseColor(canvas::Rgb initial) = 0;
    /// A warning with an OK button (the port could not be used).
    virtual void Warning(const std::string& text) = 0;
    /// A failed file operation, naming the file and the reason.
    virtual void ErrorMessage(const std::string& text) = 0;
};

} // namespace rastrel
