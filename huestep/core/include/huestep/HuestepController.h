#pragma once

#include <huestep/HuestepOptions.h>
#include <huestep/HuestepPrompts.h>
#include <huestep/Rgb.h>
#include <platform/Clipboard.h>

#include <string>

namespace huestep {

/// The dialog's state besides its boxes.
struct HuestepState
{
    Rgb color1;
    Rgb color2;
    std::u32string inputText;
    std::string htmlOut;
    bool stayOnTop = true;
    bool validHtml = true;
};

/// The contents of the dialog's boxes. The dialog copies its boxes in before each command and
/// shows them again after it.
struct HuestepBoxes
{
    std::u32string color1Text; ///< box 106
    std::u32string color2Text; ///< box 107
    std::u32string text;       ///< box 108
    bool symmetrical = false;  ///< box 109, "Symmetrical output"
};

/// Everything the huestep dialog decides, one method for each of its commands.
class HuestepController
{
public:
    static constexpr const char* kTooShortMessage = "At least three characters needed!";
    static constexpr const char* kAboutCaption = "No Fatal Errors - https://huestep.example.org/";
    static constexpr const char* kAboutText = "Huestep 1.0\n\n"
                                              "Turns a line of text into HTML with a colour gradient "
                                              "and puts it on the clipboard.\n\n"
                                              "Written by the Huestep authors.";
    /// Shown when there is nothing to colour: two words, so the gradient is visible at once.
    static constexpr const char32_t* kSampleText = U"Gradient text";
    /// Clipboard texts longer than this are not taken. Both limits count user-perceived
    /// characters (see SplitGraphemes), as the gradient does.
    static constexpr std::size_t kInputTextMax = 2048;
    /// "Dump HTML" colours at most this many characters of the box.
    static constexpr std::size_t kDumpTextMax = 2046;

    HuestepController(HuestepOptions& options, platform::Clipboard& clipboard, HuestepPrompts& prompts);

    HuestepState state;
    HuestepBoxes boxes;

    /// The dialog's initialisation: options, then the clipboard's text (or the sample text).
    void Start();

    void Color1Click();
    void Color2Click();
    void SwapColorsClick();
    /// True when the HTML was built (and offered to the clipboard); false after the message.
    bool DumpHtmlClick();
    void ReloadClick();
    void ClearClick();
    /// Writes the three flags; the dialog then ends. The cancel command does the same.
    void QuitClick();
    void StayOnTopClick();
    void ValidHtmlClick();
    void AboutClick();

    /// The colour dialog starting at `color`; black when cancelled.
    Rgb ChooseColorFor(Rgb color);

private:
    void ColorClick(int which, Rgb& color, std::u32string& box);
    void LoadClipboardText(const std::u32string& text);

    HuestepOptions& m_options;
    platform::Clipboard& m_clipboard;
    HuestepPrompts& m_prompts;
};

} // namespace huestep
