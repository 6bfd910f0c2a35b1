#pragma once

#include <huestep/Rgb.h>

#include <string>
#include <string_view>
#include <vector>

namespace huestep {

/// The colour of every position of an `n`-character text, running from `color1` to `color2`
/// (symmetrical: to `color2` at position (n - 1) / 2 and back to `color1` at the last).
/// Each channel is worked out in long double, rounded to float and cut toward zero, which is
/// what keeps the last character exactly on `color2` (59 / 7 * 7 is just below 59 in long
/// double). Texts of fewer than three characters are rejected by the dialog; here the divisor
/// is kept at 1 or more so that no input can divide by zero.
std::vector<Rgb> GradientColors(std::size_t n, Rgb color1, Rgb color2, bool symmetrical);

/// The HTML of the text: a space becomes CR LF, every other character sits in its own FONT tag
/// (`validHtml`: quoted colour and a closing tag for each character; otherwise unquoted, never
/// closed, and one closing tag at the end). A character is a user-perceived one (an extended
/// grapheme cluster, see SplitGraphemes), so an accented letter or an emoji sequence gets one
/// colour. The characters "&", "<", ">" and the double quote are escaped, so a text cannot inject
/// markup; control characters other than tab, LF and CR, which no HTML allows, become U+FFFD.
/// UTF-8 out.
std::string BuildGradientHtml(std::u32string_view inputText, Rgb color1, Rgb color2, bool symmetrical, bool validHtml);

} // namespace huestep
