#pragma once

#include <pravex/unit4all.h>

#include <cstdint>
#include <optional>

namespace pravex {

// An edge of line `bit` at logical sample k: sample k differs from sample k - 1 on that line (k in
// 2..BufferSize). The searches walk the capture from `from` outwards, so their cost is the distance to
// the edge found, never the whole capture.

/// The first edge after sample `from`, or nullopt when none follows.
std::optional<std::int64_t> NextEdge(const Analyzer& analyzer, int bit, std::int64_t from);
/// The last edge before sample `from`, or nullopt when none precedes.
std::optional<std::int64_t> PreviousEdge(const Analyzer& analyzer, int bit, std::int64_t from);

} // namespace pravex
