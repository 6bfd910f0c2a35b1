#pragma once

// Bus traffic written into an analyzer's capture (a serial line, an I²C write) and decoded with the
// installed decoders: the result a decoding run of the window would give, for the window's tests and
// pictures.
#include <pravex/DecodeResult.h>
#include <pravex/DecoderLibrary.h>

#include <algorithm>
#include <cstdint>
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

/// Writes an I²C write of `bytes` to 7-bit address `address` (every byte acknowledged) on lines `scl` and
/// `sda` from logical sample `from`, `half` samples a half clock; both lines idle high elsewhere.
inline void WriteI2c(Analyzer& analyzer, int scl, int sda, std::uint8_t address, std::string_view bytes, int half,
                     std::int64_t from)
{
    AnalyzerState& s = analyzer.State;
    const std::int64_t size = analyzer.Settings.BufferSize;
    s.RingStart = 1;
    const auto mask = static_cast<std::uint8_t>((1u << scl) | (1u << sda));
    std::int64_t k = 0;
    bool c = true;
    bool d = true;
    auto hold = [&](std::int64_t n) {
        for (std::int64_t end = std::min(k + n, size); k < end; ++k) {
            std::uint8_t& v = s.SampleBuffer[static_cast<std::size_t>(k)];
            v = static_cast<std::uint8_t>((v & ~mask) | (c ? 1u << scl : 0u) | (d ? 1u << sda : 0u));
        }
    };
    hold(from);
    d = false; // start: SDA falls while SCL is high
    hold(half);
    auto bit = [&](bool high) {
        c = false;
        hold(half / 2);
        d = high;
        hold(half - half / 2);
        c = true;
        hold(half);
    };
    std::string frame(1, static_cast<char>(address << 1));
    frame += bytes;
    for (const unsigned char byte : frame) {
        for (int b = 7; b >= 0; --b)
            bit(((byte >> b) & 1) != 0);
        bit(false); // ACK
    }
    c = false;
    d = false;
    hold(half);
    c = true; // stop: SDA rises while SCL is high
    hold(half);
    d = true;
    hold(size);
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
    request.Line = [graph](const std::string& name, std::string*) { return LineBit(graph, name); };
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
