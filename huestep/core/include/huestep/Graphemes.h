#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace huestep {

/// The text cut into user-perceived characters (extended grapheme clusters): a base letter with
/// its combining marks, an emoji with its skin-tone modifier or joined family, a flag made of two
/// regional indicators, CR LF. Each piece is a view into `text`; together they cover it exactly.
/// A value that is no Unicode character counts as U+FFFD, one piece of its own.
std::vector<std::u32string_view> SplitGraphemes(std::u32string_view text);

/// The first `count` user-perceived characters of the text (all of it when it has fewer).
std::u32string_view FirstGraphemes(std::u32string_view text, std::size_t count);

/// The number of user-perceived characters of the text.
std::size_t CountGraphemes(std::u32string_view text);

} // namespace huestep
