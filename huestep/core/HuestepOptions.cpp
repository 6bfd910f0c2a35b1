/*
 * Keeps the dialog's settings in one section of a private profile file in the given folder: two
 * colours as "#RRGGBB" text and three flags as "1" or "0".
 */
#include <huestep/HuestepOptions.h>

#include <huestep/ColorText.h>
#include <text/Utf8.h>

namespace huestep {

namespace {

constexpr const char* kSection = "huestep";
// The colour keys are read into a 32-byte buffer.
constexpr std::size_t kColorTextMax = 31;

Rgb ReadColor(const profile::PrivateProfile& profile, const char* key)
{
    std::string text = profile.ReadString(kSection, key, "000000");
    // The value is cut to 31 bytes before decoding and parsing; a missing key reads "000000", so
    // every channel parses as zero.
    if (text.size() > kColorTextMax)
        text.resize(kColorTextMax);
    return ParseColorText(text::DecodeUtf8(text), Rgb{});
}

} // namespace

HuestepOptions::HuestepOptions(const std::filesystem::path& folder) : m_profile(folder / kFileName) {}

StartOptions HuestepOptions::Load() const
{
    StartOptions options;
    options.color1 = ReadColor(m_profile, "c1");
    options.color2 = ReadColor(m_profile, "c2");
    // Missing keys give symmetrical off and valid HTML and stay-on-top on; any non-zero leading
    // integer counts as on.
    options.symmetrical = m_profile.ReadLeadingInteger(kSection, "sym", 0) != 0;
    options.validHtml = m_profile.ReadLeadingInteger(kSection, "validHTML", 1) != 0;
    options.stayOnTop = m_profile.ReadLeadingInteger(kSection, "topmost", 1) != 0;
    return options;
}

void HuestepOptions::WriteColor(int which, Rgb color)
{
    m_profile.WriteString(kSection, which == 1 ? "c1" : "c2", FormatColorText(color));
}

void HuestepOptions::WriteFlags(bool symmetrical, bool validHtml, bool stayOnTop)
{
    m_profile.WriteString(kSection, "sym", symmetrical ? "1" : "0");
    m_profile.WriteString(kSection, "validHTML", validHtml ? "1" : "0");
    m_profile.WriteString(kSection, "topmost", stayOnTop ? "1" : "0");
}

} // namespace huestep
