#pragma once

#include <pravex/DecoderRequest.h>
#include <pravex/Measure.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pravex {

struct DecoderChannel
{
    std::string Id;
    std::string Name;
    std::string Description;
};

struct DecoderOption
{
    std::string Id;
    std::string Description;
    std::string Default;             // as text
    std::vector<std::string> Values; // the allowed values; empty: any of the default's type
};

/// A kind of annotation a decoder gives (Annotation::Class indexes the decoder's list of them).
struct DecoderAnnotationClass
{
    std::string Id;
    std::string Description;
};

/// A row the decoder puts some of its annotation classes on, e.g. "rx-data" "RX data".
struct DecoderAnnotationRow
{
    std::string Id;
    std::string Description;
    std::vector<int> Classes;
};

struct DecoderInfo
{
    std::string Id;
    std::string Name;
    std::string LongName;
    std::string Description;
    std::vector<DecoderChannel> Channels;         // required
    std::vector<DecoderChannel> OptionalChannels; // may stay unmapped
    std::vector<DecoderOption> Options;
    std::vector<std::string> Inputs;  // "logic" or the outputs of the decoders it stacks on
    std::vector<std::string> Outputs; // what decoders stacked on it take
    std::vector<DecoderAnnotationClass> AnnotationClasses;
    std::vector<DecoderAnnotationRow> AnnotationRows; // in the decoder's own order
};

/// Whether the decoder reads the capture's lines ("logic" among its inputs). Such a decoder begins a
/// stack of its own; any other stacks on the decoder before it.
bool ReadsLines(const DecoderInfo& info);

/// One decoded item.
struct Annotation
{
    std::uint64_t Start = 0; // sample indices from 0, end exclusive as the decoder gives it
    std::uint64_t End = 0;
    std::string Decoder;            // the decoder's id
    int Class = 0;                  // the decoder's annotation class
    std::string Row;                // the id of the row the class belongs to (the class's id when in none)
    std::vector<std::string> Texts; // longest first
    std::uint32_t Instance = 0;     // which of the stack's decoders gave it (an index into the stack)
};

/// Decoders in order, each taking its channels and options from its DecoderRequest: one that reads the
/// lines begins a stack, one that does not goes on top of the decoder before it. A decoder may come
/// several times (two UARTs on two lines); Annotation::Instance tells them apart.
struct DecodeRequest
{
    std::vector<DecoderRequest> Stack;
    /// Line bits for a channel's value ("d0", "Busy", a line's name); nullopt when there is no such
    /// line, with the reason in the second argument when there is more to say than that.
    std::function<std::optional<int>(const std::string&, std::string*)> Line;
};

/// The names of the stack's decoders as the text output shows them: the id and its count in the
/// stack, "uart-1", "uart-2", "i2c-1".
std::vector<std::string> InstanceNames(const std::vector<DecoderRequest>& stack);

/// Whether two values of an option are the same: the same text, or the same number ("1.0" is "1").
bool SameOptionValue(std::string_view a, std::string_view b);

/// The lowest and highest sample rates decoded: the decoders count time in whole samples a second, and
/// beyond these a rate read from a file is a damaged one.
inline constexpr double kMinDecodeRate = 1.0;
inline constexpr double kMaxDecodeRate = 100e9;

/// The protocol decoder library with its installed decoders. The library keeps process-wide state:
/// one object at a time, used from one thread at a time.
class DecoderLibrary
{
public:
    DecoderLibrary();
    ~DecoderLibrary();
    DecoderLibrary(const DecoderLibrary&) = delete;
    DecoderLibrary& operator=(const DecoderLibrary&) = delete;

    /// Nothing when the library could be started, else why not (a Czech message).
    const std::optional<std::string>& StartError() const { return m_startError; }

    /// Every installed decoder, sorted by id; empty with a message in *error when none can be loaded.
    std::vector<DecoderInfo> List(std::string* error);

    /// Runs the stack over the samples (logical order, bit n is line dn) at `sampleRate`; the
    /// annotations of every decoder in the order they came, or nullopt with a message in *error
    /// (an unknown decoder, a bad channel or option, a decoder that failed). `progress` gets the
    /// share done (0..1) between blocks and may return false to stop.
    std::optional<std::vector<Annotation>> Run(const DecodeRequest& request, const CaptureSamples& samples,
                                               double sampleRate, std::string* error,
                                               const std::function<bool(double)>& progress = {});

    /// Takes each annotation as the decoders give it, one at a time (on a thread of the library's); the
    /// annotation is valid only during the call.
    using AnnotationSink = std::function<void(const Annotation&)>;
    /// As Run, but hands each annotation to `sink` instead of keeping them, so that memory stays the same
    /// however many come; false with a message in *error.
    bool Stream(const DecodeRequest& request, const CaptureSamples& samples, double sampleRate,
                const AnnotationSink& sink, std::string* error, const std::function<bool(double)>& progress = {});

    /// The decoder's description, loading it when needed; nullopt when there is no such decoder.
    std::optional<DecoderInfo> Find(const std::string& id);

private:
    bool Decode(const DecodeRequest& request, const CaptureSamples& samples, double sampleRate, std::string* error,
                const std::function<bool(double)>& progress, const AnnotationSink* sink,
                std::vector<Annotation>* items);

    std::optional<std::string> m_startError;
    std::string m_log; // the library's error messages since the last call
    friend struct DecoderLog;
};

} // namespace pravex
