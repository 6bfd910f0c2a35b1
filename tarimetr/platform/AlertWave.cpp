/*
 * Generates the alert tone as a WAV file: two 880 Hz beeps, each followed by silence, as 16-bit
 * mono PCM at 8000 Hz. The file is written atomically, and WaveAlertTone only delegates to this
 * function.
 */
#include <tarimetr/AlertWave.h>

#include <platform/AtomicFile.h>

#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tarimetr {

namespace {

// Writes the lowest byte first (little-endian), as RIFF requires. For example, 0x1234 in 2 bytes
// gives 0x34 then 0x12.
void PutLE(std::vector<char>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

} // namespace

bool WriteAlertWave(const std::string& path)
{
    // Two short beeps, 8 kHz mono: enough to be noticed, small enough to generate on the spot.
    constexpr std::uint32_t rate = 8000;
    constexpr double pi = 3.14159265358979323846;
    std::vector<std::int16_t> samples;
    for (int beep = 0; beep < 2; ++beep) {
        // rate / 8 is 1000 samples (1/8 s) per beep. Then 800 silent samples follow, so there are
        // 3600 samples and 7200 data bytes in all.
        for (std::uint32_t i = 0; i < rate / 8; ++i) {
            // The half-sine envelope rises from 0 to 1 at mid-beep and back to 0, so each beep
            // starts and ends at silence.
            const double envelope = std::sin(pi * i / (rate / 8.0));
            samples.push_back(static_cast<std::int16_t>(12000 * envelope * std::sin(2 * pi * 880.0 * i / rate)));
        }
        samples.insert(samples.end(), rate / 10, 0);
    }
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<char> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts everything after its own field: 36 header bytes plus the data, so 7236.
    PutLE(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLE(out, 16, 4);
    PutLE(out, 1, 2); // PCM
    PutLE(out, 1, 2); // mono
    PutLE(out, rate, 4);
    // Byte rate = rate × block align = 16000. The block align of 2 and the 16 bits per sample
    // follow.
    PutLE(out, rate * 2, 4);
    PutLE(out, 2, 2);
    PutLE(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLE(out, dataBytes, 4);
    for (const std::int16_t s : samples) {
        // The cast to uint16 keeps the two's-complement bit pattern of negative samples.
        PutLE(out, static_cast<std::uint16_t>(s), 2);
    }
    // Beside and renamed over: an interrupted rewrite keeps the earlier tone whole.
    return platform::WriteFileAtomically(path, std::string_view(out.data(), out.size())) == 0;
}

bool WaveAlertTone::WriteAlertTone(const std::string& path)
{
    return WriteAlertWave(path);
}

} // namespace tarimetr
