#pragma once

#include <string>

namespace huestep {

/// What one look at the clipboard found.
struct ClipboardText
{
    bool opened = false;  ///< false when the clipboard could not be opened
    bool hasText = false; ///< the clipboard offers text (possibly empty)
    std::u32string text;
};

/// The clipboard as the dialog uses it: read its text, or replace its whole content with a text.
class ClipboardAccess
{
public:
    virtual ~ClipboardAccess() = default;

    virtual ClipboardText ReadText() = 0;

    /// Empties the clipboard and puts the UTF-8 text on it; false (and nothing changed) when the
    /// clipboard cannot be opened.
    virtual bool WriteText(const std::string& utf8) = 0;
};

} // namespace huestep
