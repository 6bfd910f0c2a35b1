/*
 * Holds the dialog's logic apart from any window: parsed colours and flags live in `state`,
 * editable box contents in `boxes`, and settings, clipboard and prompts are reached through the
 * references given at construction. Start fills both from the stored options and the clipboard.
 * The Click methods that need colours reparse the colour boxes first, so hand-typed text takes
 * effect only when a command uses it.
 */
#include <huestep/HuestepController.h>

#include <huestep/ColorText.h>
#include <huestep/GradientHtml.h>
#include <huestep/Graphemes.h>
#include <text/Utf8.h>

#include <utility>

namespace huestep {

namespace {

// The colour boxes are read into an 8-byte buffer: "#" and six digits.
constexpr std::size_t kColorBoxMax = 7;

std::u32string ColorBoxText(Rgb color)
{
    return text::DecodeUtf8(FormatColorText(color));
}

Rgb ParseColorBox(const std::u32string& box, Rgb previous)
{
    // The box is cut to seven characters before parsing, so "#FF800012" reads as FF8000 and
    // further digits are ignored.
    return ParseColorText(std::u32string_view(box).substr(0, kColorBoxMax), previous);
}

} // namespace

HuestepController::HuestepController(HuestepOptions& options, platform::Clipboard& clipboard, HuestepPrompts& prompts)
    : m_options(options), m_clipboard(clipboard), m_prompts(prompts)
{}

void HuestepController::Start()
{
    const StartOptions options = m_options.Load();
    state.color1 = options.color1;
    boxes.color1Text = ColorBoxText(state.color1);
    state.color2 = options.color2;
    boxes.color2Text = ColorBoxText(state.color2);
    boxes.symmetrical = options.symmetrical;

    const platform::ClipboardText clip = m_clipboard.ReadText();
    if (clip.opened) {
        if (clip.hasText)
            LoadClipboardText(text::DecodeUtf8(clip.text));
        // Unlike "Reload", an empty or over-long clipboard text gives the sample text here.
        if (state.inputText.empty())
            state.inputText = kSampleText;
        boxes.text = state.inputText;
    } else {
        boxes.text.clear();
    }

    state.stayOnTop = options.stayOnTop;
    state.validHtml = options.validHtml;
}

void HuestepController::Color1Click()
{
    ColorClick(1, state.color1, boxes.color1Text);
}

void HuestepController::Color2Click()
{
    ColorClick(2, state.color2, boxes.color2Text);
}

void HuestepController::ColorClick(int which, Rgb& color, std::u32string& box)
{
    // The typed box text is parsed first so the picker opens on what the user sees; the chosen
    // colour is then shown normalised and stored as colour 1 or 2.
    color = ParseColorBox(box, color);
    color = ChooseColorFor(color);
    box = ColorBoxText(color);
    m_options.WriteColor(which, color);
}

Rgb HuestepController::ChooseColorFor(Rgb color)
{
    // A cancelled picker gives Rgb{}, not the colour passed in.
    return m_prompts.ChooseColor(color).value_or(Rgb{});
}

void HuestepController::SwapColorsClick()
{
    state.color1 = ParseColorBox(boxes.color1Text, state.color1);
    state.color2 = ParseColorBox(boxes.color2Text, state.color2);
    // Both boxes are parsed before the swap so hand edits are swapped and stored too.
    std::swap(state.color1, state.color2);
    boxes.color1Text = ColorBoxText(state.color1);
    m_options.WriteColor(1, state.color1);
    boxes.color2Text = ColorBoxText(state.color2);
    m_options.WriteColor(2, state.color2);
}

bool HuestepController::DumpHtmlClick()
{
    // Colours typed by hand are used and shown normalised, but only stored by "Color" or "Swap".
    state.color1 = ParseColorBox(boxes.color1Text, state.color1);
    boxes.color1Text = ColorBoxText(state.color1);
    state.color2 = ParseColorBox(boxes.color2Text, state.color2);
    boxes.color2Text = ColorBoxText(state.color2);

    state.inputText = FirstGraphemes(boxes.text, kDumpTextMax);
    // Fewer than three user-perceived characters bring an error prompt and leave the clipboard
    // alone; the colour boxes have already been normalised by then.
    if (CountGraphemes(state.inputText) <= 2) {
        m_prompts.ShowError(kTooShortMessage);
        return false;
    }
    state.htmlOut = BuildGradientHtml(state.inputText, state.color1, state.color2, boxes.symmetrical, state.validHtml);
    // A clipboard that cannot be opened drops the result without a word.
    m_clipboard.WriteText(state.htmlOut);
    return true;
}

void HuestepController::ReloadClick()
{
    const platform::ClipboardText clip = m_clipboard.ReadText();
    if (!clip.opened) {
        boxes.text.clear();
        return;
    }
    if (clip.hasText)
        LoadClipboardText(text::DecodeUtf8(clip.text));
    else
        state.inputText = kSampleText;
    boxes.text = state.inputText;
}

void HuestepController::LoadClipboardText(const std::u32string& text)
{
    // The size check comes first: a text of at most kInputTextMax code points cannot have more
    // graphemes than that, so only a longer one is split; one with more than kInputTextMax
    // graphemes is dropped whole, not cut.
    if (text.size() > kInputTextMax && FirstGraphemes(text, kInputTextMax).size() < text.size())
        state.inputText.clear();
    else
        state.inputText = text;
}

void HuestepController::ClearClick()
{
    boxes.text.clear();
}

void HuestepController::QuitClick()
{
    m_options.WriteFlags(boxes.symmetrical, state.validHtml, state.stayOnTop);
}

void HuestepController::StayOnTopClick()
{
    state.stayOnTop = !state.stayOnTop;
}

void HuestepController::ValidHtmlClick()
{
    state.validHtml = !state.validHtml;
}

void HuestepController::AboutClick()
{
    m_prompts.ShowAbout(kAboutCaption, kAboutText);
}

} // namespace huestep
