#include <rastrel/FormatSampleTime.h>

#include <cstdio>

namespace rastrel {

std::int64_t ReadsPerSample(std::int32_t samplePeriod)
{
    // A capture spaces its samples by 1 + P reads; counting only P would make every time shown
    // too short (and zero at P = 1 would be off by half).
    return samplePeriod > 0 ? std::int64_t{1} + samplePeriod : 1;
}

std::string FormatSampleTime(std::int32_t n, double readTimeUs, std::int32_t samplePeriod)
{
    double x = static_cast<double>(n) * readTimeUs * static_cast<double>(ReadsPerSample(samplePeriod));
    const char* unit = "us";
    if (x > 1000.0) {
        x *= 0.001;
        unit = "ms";
        if (x > 1000.0) {
            x *= 0.001;
            unit = "s";
        }
    }
    char text[64];
    std::snprintf(text, sizeof text, "%2.2f %s", x, unit);
    return text;
}

} // namespace rastrel
