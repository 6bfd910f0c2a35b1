#include <pravex/SampleUnit.h>

#include <cstring>

namespace pravex {

void SampleUnit::SetTriggerMask()
{
    const std::uint8_t source = m_analyzer.Settings.TriggerSource;
    if (source <= 7) {
        const auto bit = static_cast<std::uint16_t>(1u << source);
        Work.TriggerMask = static_cast<std::uint16_t>((bit << 8) | bit);
    } else {
        Work.TriggerMask = 0xFFFF;
    }
}

void SampleUnit::InvertBusy(std::uint8_t* buffer, std::size_t n)
{
    // Eight samples at a time; this runs over up to ten million samples after every status capture.
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, buffer + i, 8);
        word ^= 0x8080808080808080ull;
        std::memcpy(buffer + i, &word, 8);
    }
    for (; i < n; ++i)
        buffer[i] ^= 0x80;
}

void SampleUnit::SetRate(std::int64_t samples, double elapsedUs)
{
    // A counter that did not move (a very short capture on a coarse counter) still took at least one tick.
    const double tickUs = m_port.TimerFrequency > 0 ? 1000000.0 / static_cast<double>(m_port.TimerFrequency) : 1.0;
    const double e = elapsedUs > 0.0 ? elapsedUs : tickUs;
    m_analyzer.State.SampleRate = static_cast<double>(samples) * 1000000.0 / e;
}

void SampleUnit::ShowTimeOutNotice()
{
    m_prompts.TimeOutNotice("Vzorkování přerušeno nastaveným",
                            "časovým omezením " + std::to_string(m_analyzer.Settings.TimeOut) + "s.");
}

} // namespace pravex
