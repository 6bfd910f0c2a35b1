#pragma once

#include <functional>

namespace rastrel {

/// Current time as a fractional number of days, the form the read-time measurement works in.
using WallClock = std::function<double()>;

/// The clock used by the program: monotonic, so that a clock adjustment during the measurement
/// cannot produce a negative or absurd read time, and finer than a millisecond.
WallClock SteadyWallClock();

} // namespace rastrel
