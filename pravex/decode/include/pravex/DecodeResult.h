#pragma once

#include <pravex/DecoderLibrary.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pravex {

/// One row of annotations as the window shows it. A decoder's rows come in the decoder's own order,
/// the decoders in the stack's order; a class that belongs to no row has a row of its own, named after it.
struct AnnotationRowInfo
{
    std::string Decoder;        ///< the decoder's id
    std::string Row;            ///< as in Annotation::Row
    std::string Label;          ///< the row's caption, e.g. "uart: RX data"
    std::uint32_t Instance = 0; ///< the decoder's place in the stack, as in Annotation::Instance
    bool operator==(const AnnotationRowInfo&) const = default;
};

/// What decoding one capture gave: the rows to show and every annotation of the stack.
struct DecodeResult
{
    /// The stack's rows (StackRows) that hold annotations.
    std::vector<AnnotationRowInfo> Rows;
    std::vector<Annotation> Annotations; ///< in the order the decoders gave them
    double SampleRate = 0.0;
    std::uint64_t Samples = 0;
};

/// The rows of a stack's result: each decoder's rows in its own order (decoders in the stack's order),
/// then a row for each of its classes that no row holds. Labels are "uart: RX data", or "uart-2: RX data"
/// for the second of a decoder that the stack holds more than once.
std::vector<AnnotationRowInfo> StackRows(const std::vector<DecoderInfo>& stack);

} // namespace pravex
