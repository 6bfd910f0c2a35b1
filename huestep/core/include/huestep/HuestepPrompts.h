#pragma once

#include <huestep/Rgb.h>

#include <optional>
#include <string>

namespace huestep {

/// Everything the dialog asks of the user. The real one shows dialogs; tests record the calls.
class HuestepPrompts
{
public:
    virtual ~HuestepPrompts() = default;

    /// A message box with the platform's error caption ("Error"), no icon and an OK button.
    virtual void ShowError(const std::string& text) = 0;

    /// The colour dialog fully expanded, starting at `initial`, its sixteen custom colours all
    /// black; std::nullopt when the user cancels.
    virtual std::optional<Rgb> ChooseColor(Rgb initial) = 0;

    /// The about box: error icon, buttons Abort, Retry and Ignore; the answer does not matter.
    virtual void ShowAbout(const std::string& caption, const std::string& text) = 0;
};

} // namespace huestep
