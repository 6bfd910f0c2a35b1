#pragma once

#include <string>
#include <vector>

namespace platform {

/// Plays a wave file without waiting for it to end.
class Sound
{
public:
    virtual ~Sound() = default;

    /// Starts playing the file at `path` and returns at once. A file that cannot be played, or a
    /// machine without an audio device, gives silence; false then, where that is known at once.
    virtual bool Play(const std::string& path) = 0;
};

/// Records the files instead of playing them.
class RecordingSound final : public Sound
{
public:
    std::vector<std::string> played;
    bool result = true; ///< what Play() answers

    bool Play(const std::string& path) override
    {
        played.push_back(path);
        return result;
    }
};

} // namespace platform
