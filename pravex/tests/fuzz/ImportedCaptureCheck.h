#pragma once

#include <pravex/ImportedCapture.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/// The options a fuzz input is read with, varied by its size: a choice of channels, a rate of one's
/// own, the header only; always a small limit, so that no input allocates much.
inline pravex::ImportOptions FuzzImportOptions(std::size_t size, std::vector<std::string> channels)
{
    pravex::ImportOptions options;
    options.MaxSamples = std::size_t{1} << 20;
    if (size % 2 == 1)
        options.Channels = std::move(channels);
    if (size % 5 == 0)
        options.HeaderOnly = true;
    return options;
}

// What every reader of another program's file must give: a refusal that says why, or a capture
// within the limit, one to eight named lines at a positive rate, and no bits above them; a header
// alone holds no samples but their count.
inline void CheckImportedCapture(const std::optional<pravex::ImportedCapture>& capture, const std::string& error,
                                 const pravex::ImportOptions& options)
{
    if (!capture) {
        if (error.empty())
            std::abort();
        return;
    }
    if (capture->SampleCount == 0 || capture->SampleCount > options.MaxSamples)
        std::abort();
    if (options.HeaderOnly ? !capture->Samples.empty() : capture->Samples.size() != capture->SampleCount)
        std::abort();
    if (capture->Names.empty() || capture->Names.size() > 8 || !(capture->SampleRate > 0.0))
        std::abort();
    const unsigned unused = 0xFFu << capture->Names.size();
    for (const std::uint8_t sample : capture->Samples)
        if ((sample & unused) != 0)
            std::abort();
}
