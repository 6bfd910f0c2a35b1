#pragma once

#include <tarimetr/AlertTone.h>

#include <string>

namespace tarimetr {

/// Writes the short alert tone, two beeps as a 16-bit mono PCM wave file.
bool WriteAlertWave(const std::string& path);

class WaveAlertTone : public AlertToneWriter
{
public:
    bool WriteAlertTone(const std::string& path) override;
};

} // namespace tarimetr
