#pragma once

#include <pravex/ImportedCapture.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

// What every reader of another program's file must give: a refusal that says why, or a capture
// within the buffer limit, one to eight named lines at a positive rate, and no bits above them.
inline void CheckImportedCapture(const std::optional<pravex::ImportedCapture>& capture, const std::string& error)
{
    if (!capture) {
        if (error.empty())
            std::abort();
        return;
    }
    if (capture->Samples.empty() || capture->Samples.size() > static_cast<std::size_t>(pravex::kMaxBufferSize))
        std::abort();
    if (capture->Names.empty() || capture->Names.size() > 8 || !(capture->SampleRate > 0.0))
        std::abort();
    const unsigned unused = 0xFFu << capture->Names.size();
    for (const std::uint8_t sample : capture->Samples)
        if ((sample & unused) != 0)
            std::abort();
}
