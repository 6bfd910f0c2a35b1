#pragma once

// A serial line written into an analyzer's capture and decoded with the installed decoders: the
// result a decoding run of the window would give, for the window's tests and pictures.
#include <pravex/DecodeResult.h>
#include <pravex/DecoderLibrary.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pravex::test {

/// Writes `text` as 8N1 frames (idle high) on line `bit` from logical sample `from` (0-based), with
/// `gapBits` idle bit times after each byte; the rest of the line stays as it was.
inline void WriteUart(Analyzer& analyzer, std::string_view text, int bit, double samplesPerBit, std::int64_t from,
                      int gapBits)
{
    AnalyzerState& s = analyzer.State;
    const std::int64_t size = analyzer.Settings.BufferSize;
    s.RingStart = 1;
    auto set = [&](std::int64_t k, bool high) {
        if (k < 0 || k >= size)
            return;
        std::uint8_t& v = s.SampleBuffer[static_cast<std::size_t>(k)];
        v = static_cast<std::uint8_t>(high ? v | (1u << bit) : v & ~(1u << bit));
    };
    for (std::int64_t k = 0; k < size; ++k)
        set(k, true);
    double t = static_cast<double>(from);
    for (const unsigned char c : text) {
        const int frame = (c << 1) | 0x200; // start bit 0, data LSB first, stop bit 1
        for (int b = 0; b < 10; ++b) {
            const auto a = static_cast<std::int64_t>(t);
            t += samplesPerBit;
            for (std::int64_t k = a; k < static_cast<std::int64_t>(t); ++k)
                set(k, ((frame >> b) & 1) != 0);
        }
        t += gapBits * samplesPerBit;
    }
    ++s.CaptureSerial;
}

/// Decodes the analyzer's capture with `stack` ("uart:rx=d0:baudrate=9600") into the result a decoding
/// run gives, with the stack's rows. Null with the message in *error when decoding fails.
inline std::shared_ptr<const DecodeResult> DecodeCapture(DecoderLibrary& library, const Analyzer& analyzer,
                                                         const std::vector<std::string>& stack, std::string* error)
{
    DecodeRequest request;
    for (const auto& text : stack)
        request.Stack.push_back(*ParseDecoderRequest(text, nullptr));
    const TGraph graph = analyzer.State.Graph;
    request.Line = [graph](const std::string& name) { return LineBit(graph, name); };
    auto annotations = library.Run(request, CaptureSamples::Of(analyzer), analyzer.State.SampleRate, error);
    if (!annotations)
        return nullptr;
    std::vector<DecoderInfo> infos;
    for (const DecoderRequest& d : request.Stack)
        infos.push_back(*library.Find(d.Decoder));
    auto result = std::make_shared<DecodeResult>();
    result->Rows = StackRows(infos);
    result->Annotations = std::move(*annotations);
    result->SampleRate = analyzer.State.SampleRate;
    result->Samples = static_cast<std::uint64_t>(analyzer.Settings.BufferSize);
    return result;
}

} // namespace pravex::test
