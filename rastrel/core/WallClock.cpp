/*
 * Supplies a clock reading steady_clock time in days, which CalibrateReadTime converts to seconds.
 */
#include <rastrel/WallClock.h>

#include <chrono>

namespace rastrel {

WallClock SteadyWallClock()
{
    return [] {
        using Days = std::chrono::duration<double, std::ratio<86400>>;
        return std::chrono::duration_cast<Days>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
}

} // namespace rastrel
