/*
 * Saves a capture to a file, and loads one back, as a fixed-size header followed by run-length
 * records, each holding a sample value and a little-endian 32-bit repeat count. BuildPvxHeader
 * lays out the signature, the buffer size, the rate in hundredths, eight CP1250 line names and
 * colours, the background, the cursor colour, the ring start and a blank-separated tag area,
 * closed by an 'x' at byte 199. ParseHeader reads the same offsets back and validates them.
 * WriteCapture writes through an atomic file. ReadCapture opens only regular files, and
 * ReadCaptureStream turns any bad_alloc into an out-of-memory result. ReadCaptureInto checks the
 * file, reallocates the buffer, fills it and offers the file's colours.
 */
#include <pravex/SaveAndReadPvx.h>

#include <platform/AtomicFile.h>
#include <platform/RegularFile.h>

#include <text/Cp1250.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <istream>
#include <limits>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

namespace pravex {

namespace {

// Compared against the first six bytes; a mismatch makes the file foreign rather than damaged.
constexpr std::string_view kSignature = "pravex";
// Older readers ignore the spare bytes; ours prefers this exact rate to the saturated field.
constexpr std::string_view kRateTag = "rate=";
// The lines the capture was sampled from, after the rate when both are there.
constexpr std::string_view kLinesTag = "lines=";

// Little-endian into an already sized string: 0x01020304 becomes bytes 04 03 02 01 at offset.
void PutInt32(std::string& out, std::size_t offset, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out[offset + static_cast<std::size_t>(i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

std::int32_t GetInt32(const unsigned char* p)
{
    // Assembled unsigned so the top byte's shift cannot overflow; the cast back turns a set top
    // bit into a negative value.
    const std::uint32_t u = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                            (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    return static_cast<std::int32_t>(u);
}

std::string Quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

constexpr const char* kOutOfMemoryText = "Málo paměti pro alokaci bufferu!";

std::string DamagedText(const std::string& path)
{
    return "Soubor " + Quoted(path) + " je poškozen!";
}

std::string IoErrorText(const std::string& path, int error)
{
    return "Chyba vstupu/výstupu u souboru " + Quoted(path) + ": " + std::strerror(error);
}

// RingStart defaults to 1, and Lines stays empty when the file carries no lines tag.
struct PvxHeader
{
    std::int32_t BufferSize = 0;
    double SampleRate = 0.0;
    std::array<std::string, 8> Names;
    std::array<TColor, 8> Colors{};
    TColor Background = 0;
    TColor CursorColor = 0;
    std::int32_t RingStart = 1;
    std::optional<InputMode> Lines;
};

enum class HeaderCheck { Ok, Foreign, Damaged };

HeaderCheck ParseHeader(const unsigned char* h, PvxHeader& out)
{
    // Foreign is decided before anything else, so only files with the signature can be reported as
    // damaged.
    if (std::memcmp(h, kSignature.data(), kSignature.size()) != 0)
        return HeaderCheck::Foreign;
    out.BufferSize = GetInt32(h + 6);
    const std::int32_t rate100 = GetInt32(h + 10);
    // Stored in hundredths: 123456 reads as 1234.56 samples per second.
    out.SampleRate = rate100 * 0.01;
    for (std::size_t n = 0; n < 8; ++n) {
        std::string name(reinterpret_cast<const char*>(h + 14 + 9 * n), 9);
        const auto last = name.find_last_not_of(' ');
        // Trailing blanks are padding; an all-blank name becomes empty.
        name.erase(last == std::string::npos ? 0 : last + 1);
        out.Names[n] = text::Cp1250ToUtf8(name);
        out.Colors[n] = static_cast<TColor>(GetInt32(h + 86 + 4 * n));
    }
    out.Background = static_cast<TColor>(GetInt32(h + 118));
    out.CursorColor = static_cast<TColor>(GetInt32(h + 122));
    // Four blanks here mean no ring start was stored, which reads as 1.
    out.RingStart = std::memcmp(h + 126, "    ", 4) == 0 ? 1 : GetInt32(h + 126);
    // BuildPvxHeader writes this 'x' at byte 199 to close every header.
    if (h[199] != 'x')
        return HeaderCheck::Damaged;

    const auto* spare = reinterpret_cast<const char*>(h + kPvxSpareOffset);
    if (std::string_view(spare, kRateTag.size()) == kRateTag) {
        const char* begin = spare + kRateTag.size();
        const char* end = spare + kPvxSpareSize;
        double exact = 0.0;
        const auto [ptr, ec] = std::from_chars(begin, end, exact);
        // The exact rate is taken only when the number runs to a blank or the area's end and is
        // finite and positive; otherwise the hundredths value stays.
        if (ec == std::errc{} && ptr != begin && (ptr == end || *ptr == ' ') && std::isfinite(exact) && exact > 0.0)
            out.SampleRate = exact;
    }
    // Blank-separated tags; an unknown or damaged one is passed over, as older readers do.
    const std::string_view tags(spare, kPvxSpareSize);
    for (std::size_t at = 0; at < tags.size();) {
        // Without a further blank the tag runs to the area's end; runs of blanks yield empty tags
        // that match nothing.
        const std::size_t end = std::min(tags.find(' ', at), tags.size());
        const std::string_view tag = tags.substr(at, end - at);
        if (tag == "lines=data")
            out.Lines = InputMode::DataLines;
        else if (tag == "lines=status")
            out.Lines = InputMode::StatusLines;
        at = end + 1;
    }

    // The display divides by these and indexes with them, and the size decides the allocation.
    if (out.BufferSize < 1 || out.BufferSize > kMaxBufferSize)
        return HeaderCheck::Damaged;
    // RingStart is one-based, so it must lie from 1 to BufferSize.
    if (out.RingStart < 1 || out.RingStart > out.BufferSize)
        return HeaderCheck::Damaged;
    if (!(out.SampleRate > 0.0))
        return HeaderCheck::Damaged;
    return HeaderCheck::Ok;
}

// Names count as well as colours, so a file with other line names also counts as differing.
bool ColorsDiffer(const Analyzer& analyzer, const PvxHeader& header)
{
    const auto& graph = analyzer.State.Graph;
    if (graph.Background != header.Background)
        return true;
    for (std::size_t n = 8; n-- > 0;) {
        if (graph.Lines[n].Name != header.Names[n])
            return true;
    }
    for (std::size_t n = 8; n-- > 0;) {
        if (graph.Lines[n].Color != header.Colors[n])
            return true;
    }
    return analyzer.State.CursorColor != header.CursorColor;
}

void TakeColors(Analyzer& analyzer, const PvxHeader& header)
{
    auto& graph = analyzer.State.Graph;
    graph.Background = header.Background;
    analyzer.State.CursorColor = header.CursorColor;
    for (std::size_t n = 0; n < 8; ++n) {
        graph.Lines[n].Name = header.Names[n];
        graph.Lines[n].Color = header.Colors[n];
    }
}

} // namespace

// The header starts all blank, so every unwritten byte and the unused spare area read as blanks,
// which is what the reader's blank checks expect.
std::string BuildPvxHeader(const Analyzer& analyzer)
{
    const auto& state = analyzer.State;
    std::string header(kPvxHeaderSize, ' ');
    header.replace(0, kSignature.size(), kSignature);
    PutInt32(header, 6, analyzer.Settings.BufferSize);
    const std::int64_t rate100 = RoundHalfEven(state.SampleRate * 100.0);
    // Rates above about 21.47 MHz overflow the hundredths field: 30 MHz gives 3000000000, more
    // than the int32 maximum, so the maximum is stored and the exact value goes in the rate tag.
    const bool saturated = rate100 > std::numeric_limits<std::int32_t>::max();
    PutInt32(header, 10,
             saturated ? std::numeric_limits<std::int32_t>::max()
                       : static_cast<std::int32_t>(
                             std::max<std::int64_t>(rate100, std::numeric_limits<std::int32_t>::min())));
    for (std::size_t n = 0; n < 8; ++n) {
        std::string name = text::Utf8ToCp1250(state.Graph.Lines[n].Name);
        // Pads short names with blanks and cuts longer CP1250 text to nine bytes.
        name.resize(9, ' ');
        header.replace(14 + 9 * n, 9, name);
        PutInt32(header, 86 + 4 * n, static_cast<std::int32_t>(state.Graph.Lines[n].Color));
    }
    PutInt32(header, 118, static_cast<std::int32_t>(state.Graph.Background));
    PutInt32(header, 122, static_cast<std::int32_t>(state.CursorColor));
    PutInt32(header, 126, state.RingStart);
    std::string spare;
    if (saturated) {
        // to_chars writes "." whatever the locale, as the reader's from_chars expects.
        char text[kPvxSpareSize];
        // Seventeen significant digits let from_chars restore the same double.
        const auto written = std::to_chars(text, text + sizeof text, state.SampleRate, std::chars_format::general, 17);
        if (written.ec == std::errc{})
            spare = std::string(kRateTag) + std::string(text, written.ptr) + " ";
    }
    if (state.CaptureLines)
        spare += std::string(kLinesTag) + (*state.CaptureLines == InputMode::DataLines ? "data" : "status");
    // Replaces exactly as many bytes as it inserts, at most the spare size, so the header keeps
    // its length and the rest stays blank.
    header.replace(kPvxSpareOffset, std::min(spare.size(), kPvxSpareSize), spare, 0, kPvxSpareSize);
    header[199] = 'x';
    return header;
}

namespace {

// Run-length encodes the buffer: each maximal run of equal bytes becomes one record holding the
// value and a four-byte little-endian count, so 7 7 7 2 gives (7,3) and (2,1). Records are batched
// in chunks of 65536, and writing stops at the first failure.
bool WriteRecords(const Analyzer& analyzer, platform::AtomicFile& file)
{
    const std::string header = BuildPvxHeader(analyzer);
    bool ok = file.Write(header);

    const auto& buffer = analyzer.State.SampleBuffer;
    const std::size_t size =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(analyzer.Settings.BufferSize, 0)), buffer.size());
    constexpr std::size_t kChunkRecords = 1 << 16;
    std::vector<unsigned char> chunk(kChunkRecords * kPvxRecordSize);
    std::size_t used = 0;
    const std::uint8_t* data = buffer.data();
    std::size_t i = 0;
    while (ok && i < size) {
        const std::uint8_t v = data[i];
        std::size_t j = i + 1;
        while (j < size && data[j] == v)
            ++j;
        const auto count = static_cast<std::uint32_t>(j - i);
        unsigned char* record = chunk.data() + used;
        record[0] = v;
        for (int b = 0; b < 4; ++b)
            record[1 + b] = static_cast<unsigned char>((count >> (8 * b)) & 0xFF);
        used += kPvxRecordSize;
        if (used == chunk.size()) {
            ok = file.Write(std::string_view(reinterpret_cast<const char*>(chunk.data()), used));
            used = 0;
        }
        i = j;
    }
    if (ok && used > 0)
        ok = file.Write(std::string_view(reinterpret_cast<const char*>(chunk.data()), used));
    return ok;
}

} // namespace

bool WriteCapture(const Analyzer& analyzer, const std::filesystem::path& path, AnalyzerPrompts& prompts)
{
    // A capture imported from another analyzer may be longer than our own files are read back.
    if (analyzer.Settings.BufferSize > kMaxBufferSize) {
        prompts.ErrorMessage("Záznam má " + std::to_string(analyzer.Settings.BufferSize) +
                             " vzorků; soubor programu Pravex jich pojme nejvýše " + std::to_string(kMaxBufferSize) +
                             ". Uložte jej exportem jako .sr nebo .vcd.");
        return false;
    }
    // Written beside the target and renamed over it: a save that fails keeps the previous file.
    platform::AtomicFile file(path);
    int error = 0;
    try {
        // Short-circuit order: Commit runs only after every record is written; on failure the
        // file's own error code is reported.
        if (!file.Open() || !WriteRecords(analyzer, file) || !file.Commit())
            error = file.Error();
    } catch (const std::bad_alloc&) {
        // Running out of memory mid-write drops the partial temporary file and is reported as
        // ENOMEM.
        file.Discard();
        error = ENOMEM;
    }
    if (error != 0) {
        if (error == ENOMEM)
            prompts.Message(kOutOfMemoryText);
        else
            prompts.ErrorMessage(IoErrorText(path.string(), error));
        return false;
    }
    return true;
}

namespace {

ReadResult ReadCaptureInto(Analyzer& analyzer, std::istream& in, std::uint64_t length, const std::string& displayPath,
                           ReadCaptureContext& context)
{
    // The length must cover the header plus at least one record, with no partial record at the
    // end.
    if (length < kPvxHeaderSize + kPvxRecordSize || (length - kPvxHeaderSize) % kPvxRecordSize != 0) {
        context.Prompts.ErrorMessage(DamagedText(displayPath));
        return ReadResult::Damaged;
    }
    std::array<unsigned char, kPvxHeaderSize> raw{};
    // A short read of the header is reported as EIO.
    if (!in.read(reinterpret_cast<char*>(raw.data()), raw.size())) {
        context.Prompts.ErrorMessage(IoErrorText(displayPath, EIO));
        return ReadResult::IoError;
    }
    PvxHeader header;
    switch (ParseHeader(raw.data(), header)) {
    case HeaderCheck::Foreign:
        context.Prompts.Message("Soubor " + Quoted(displayPath) + " není souborem programu Pravex!!!");
        return ReadResult::Foreign;
    case HeaderCheck::Damaged:
        context.Prompts.ErrorMessage(DamagedText(displayPath));
        return ReadResult::Damaged;
    case HeaderCheck::Ok:
        break;
    }

    // Taken before the state changes, so that running out of memory here changes nothing.
    std::vector<unsigned char> chunk((std::size_t{1} << 16) * kPvxRecordSize);
    // A new buffer is needed when the size differs or the vector is too small for it.
    if (header.BufferSize != analyzer.Settings.BufferSize ||
        analyzer.State.SampleBuffer.size() < static_cast<std::size_t>(header.BufferSize)) {
        const std::int32_t previous = analyzer.Settings.BufferSize;
        // Set before allocating, as the allocation routines receive only the analyzer; it is put
        // back only when AllocMemory throws, and ReadCaptureStream reports the rethrown bad_alloc.
        analyzer.Settings.BufferSize = header.BufferSize;
        bool allocated = false;
        if (context.AllocMemory) {
            try {
                allocated = context.AllocMemory(); // shows the message itself
            } catch (const std::bad_alloc&) {
                analyzer.Settings.BufferSize = previous;
                throw;
            }
        } else {
            allocated = ResizeSampleBuffer(analyzer);
            if (!allocated)
                context.Prompts.Message(kOutOfMemoryText);
        }
        // The user may have settled on another size to get out of a failed allocation.
        if (!allocated || analyzer.Settings.BufferSize != header.BufferSize ||
            analyzer.State.SampleBuffer.size() < static_cast<std::size_t>(header.BufferSize))
            return ReadResult::NoMemory;
    }
    // ParseHeader has already checked that this lies within 1..BufferSize.
    analyzer.State.RingStart = header.RingStart;

    // Records fill slots from 0 on; samples beyond the buffer are dropped, slots not reached keep their content.
    const std::uint64_t size = static_cast<std::uint64_t>(header.BufferSize);
    std::uint8_t* slots = analyzer.State.SampleBuffer.data();
    std::uint64_t slot = 0;
    std::uint64_t remaining = (length - kPvxHeaderSize) / kPvxRecordSize;
    bool ioError = false;
    while (remaining > 0 && slot < size) {
        const std::uint64_t records = std::min<std::uint64_t>(remaining, chunk.size() / kPvxRecordSize);
        const auto bytes = static_cast<std::streamsize>(records * kPvxRecordSize);
        if (!in.read(reinterpret_cast<char*>(chunk.data()), bytes)) {
            ioError = true;
            break;
        }
        // Records with zero or negative counts are skipped, and a run is cut at the buffer's end:
        // at slot 998 of 1000 a count of 5 fills two slots.
        for (std::uint64_t r = 0; r < records && slot < size; ++r) {
            const unsigned char* rec = chunk.data() + r * kPvxRecordSize;
            const std::int32_t count = GetInt32(rec + 1);
            if (count <= 0)
                continue;
            const std::uint64_t n = std::min<std::uint64_t>(static_cast<std::uint64_t>(count), size - slot);
            if (n == 1)
                slots[slot] = rec[0];
            else
                std::memset(slots + slot, rec[0], static_cast<std::size_t>(n));
            slot += n;
        }
        remaining -= records;
    }
    // These are set even when a read failed partway, so a partial capture still gets the file's
    // rate, lines and a new serial before the error is returned.
    analyzer.State.SampleRate = header.SampleRate;
    analyzer.State.CaptureLines = header.Lines;
    ++analyzer.State.CaptureSerial;
    // A file that records its lines is shown with them, as another analyzer's file is; the settings'
    // lines are for the next capture.
    if (header.Lines)
        analyzer.State.ImportedSerial = analyzer.State.CaptureSerial;
    if (ioError) {
        context.Prompts.ErrorMessage(IoErrorText(displayPath, EIO));
        return ReadResult::IoError;
    }

    // Colours are offered only after a complete read; TakeColorsWithoutAsking adopts them without
    // the question.
    if (ColorsDiffer(analyzer, header)) {
        if (context.TakeColorsWithoutAsking ||
            context.Prompts.AskLoadColors(
                {"Barvy se v tomto souboru liší", "od současných.", "Mám načíst barvy z tohoto souboru?"}))
            TakeColors(analyzer, header);
    }
    return ReadResult::Loaded;
}

} // namespace

// Any bad_alloc, including one rethrown during reallocation, ends as a single out-of-memory
// message and NoMemory.
ReadResult ReadCaptureStream(Analyzer& analyzer, std::istream& in, std::uint64_t length, const std::string& displayPath,
                             ReadCaptureContext& context)
{
    try {
        return ReadCaptureInto(analyzer, in, length, displayPath, context);
    } catch (const std::bad_alloc&) {
        context.Prompts.Message(kOutOfMemoryText);
        return ReadResult::NoMemory;
    }
}

ReadResult ReadCapture(Analyzer& analyzer, const std::filesystem::path& path, ReadCaptureContext& context)
{
    try {
        // Only a regular file: a FIFO under the name would hang the open, a device never ends.
        platform::RegularFile file;
        // A missing path and one that is not a regular file both return Missing without a message;
        // only Failed shows an error.
        switch (file.Open(path)) {
        case platform::RegularFile::Status::Opened:
            break;
        case platform::RegularFile::Status::Missing:
        case platform::RegularFile::Status::NotRegular:
            return ReadResult::Missing;
        case platform::RegularFile::Status::Failed:
            context.Prompts.ErrorMessage(IoErrorText(path.string(), file.Error()));
            return ReadResult::IoError;
        }
        return ReadCaptureStream(analyzer, file.Stream(), file.Size(), path.string(), context);
    } catch (const std::bad_alloc&) {
        context.Prompts.Message(kOutOfMemoryText);
        return ReadResult::NoMemory;
    }
}

} // namespace pravex
