#pragma once

#include <string>

namespace tarimetr {

/// Makes the sound file that stands in for the system's ring sound.
class AlertToneWriter
{
public:
    virtual ~AlertToneWriter() = default;
    /// Writes the tone to `path`, replacing what is there; false when it cannot be written.
    virtual bool WriteAlertTone(const std::string& path) = 0;
};

} // namespace tarimetr
