/*
 * Loads captures from sigrok session and VCD files and installs them as the analyzer's sample
 * buffer. ImportCapture picks the reader by lower-cased extension and turns a failed allocation
 * into a message. ChooseImportChannels maps requested names or 1-based numbers to at most eight
 * indices. ImportSampleLimit bounds the sample count. TakeImportedCapture pads the block by
 * kBufferMargin, moves it into the state, copies the header and raises the capture serial.
 */
#include <pravex/ImportedCapture.h>

#include <pravex/SigrokImport.h>
#include <pravex/VcdImport.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace pravex {

namespace {

std::string Quoted(std::string_view path)
{
    return "\"" + std::string(path) + "\"";
}

std::string LowerExtension(const std::filesystem::path& path)
{
    std::string ext = path.extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

/// The channels as "1 D0, 2 D1, ...": the first ones only, so that a file of a million wires gives a
/// message one can read.
std::string ChannelList(const std::vector<std::string>& names)
{
    // Example: 45 names list the first 40 followed by a note of 5 more.
    constexpr std::size_t kListed = 40;
    std::string list;
    for (std::size_t n = 0; n < names.size() && n < kListed; ++n)
        list += (n ? ", " : "") + std::to_string(n + 1) + " " + names[n];
    if (names.size() > kListed)
        list += " a dalších " + std::to_string(names.size() - kListed);
    return list;
}

/// Bytes the system can still give (MemAvailable), or nullopt where that cannot be known.
std::optional<std::uint64_t> AvailableMemory()
{
#ifdef __linux__
    std::FILE* file = std::fopen("/proc/meminfo", "r");
    if (!file)
        return std::nullopt;
    char line[256];
    std::optional<std::uint64_t> bytes;
    while (std::fgets(line, sizeof line, file)) {
        unsigned long long kib = 0;
        // Only the MemAvailable line matches; the file counts in units of 1024 bytes.
        if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1) {
            bytes = static_cast<std::uint64_t>(kib) * 1024;
            break;
        }
    }
    std::fclose(file);
    return bytes;
#else
    return std::nullopt;
#endif
}

std::string Megabytes(double bytes)
{
    char text[32];
    // Rounds up to whole units of 10^6 bytes. Example: 1,500,001 bytes gives "2".
    std::snprintf(text, sizeof text, "%.0f", std::ceil(bytes / 1e6));
    return text;
}

} // namespace

bool IsImportedFile(const std::filesystem::path& path)
{
    const std::string ext = LowerExtension(path);
    return ext == ".sr" || ext == ".vcd";
}

std::string DamagedImportText(std::string_view displayPath, std::string_view reason)
{
    return "Soubor " + Quoted(displayPath) + " je poškozen: " + std::string(reason) + ".";
}

std::string UnreadableImportText(std::string_view displayPath, int errorNumber)
{
    return "Soubor " + Quoted(displayPath) + " nelze přečíst: " + std::strerror(errorNumber);
}

std::string TooLongImportText(std::string_view displayPath, double samples, std::uint64_t limit)
{
    char count[32];
    std::snprintf(count, sizeof count, "%.0f", samples);
    return "Záznam v souboru " + Quoted(displayPath) + " by měl " + count + " vzorků (" + Megabytes(samples) +
           " MB), víc, než lze načíst (nejvýše " + std::to_string(limit) + " vzorků, " +
           Megabytes(static_cast<double>(limit)) + " MB).";
}

std::uint64_t ImportSampleLimit(const ImportOptions& options)
{
    // An explicit limit wins but never exceeds kMaxImportSamples.
    if (options.MaxSamples > 0)
        return std::min(options.MaxSamples, kMaxImportSamples);
    const auto available = AvailableMemory();
    if (!available)
        return kMaxImportSamples;
    // Half of the available bytes, read as a count of one-byte samples; where memory cannot be
    // read, the fixed cap applies.
    return std::min(*available / 2, kMaxImportSamples);
}

std::optional<std::vector<std::size_t>> ChooseImportChannels(const std::vector<std::string>& names,
                                                             const std::vector<std::string>& chosen,
                                                             std::string_view displayPath, std::string* error,
                                                             const std::vector<std::string>* fullNames)
{
    // Every failure message ends with the channel list, so the user sees what can be chosen.
    const auto fail = [&](std::string text) -> std::optional<std::vector<std::size_t>> {
        if (error)
            *error = std::move(text) + " Kanály: " + ChannelList(names) + ".";
        return std::nullopt;
    };
    std::vector<std::size_t> taken;
    // With nothing chosen, every channel is taken in file order, but only if there are at most
    // eight.
    if (chosen.empty()) {
        if (names.size() > 8)
            return fail("Soubor " + Quoted(displayPath) + " má " + std::to_string(names.size()) +
                        " logických kanálů: vyberte nejvýše 8.");
        for (std::size_t n = 0; n < names.size(); ++n)
            taken.push_back(n);
        return taken;
    }
    if (chosen.size() > 8)
        return fail("Vybráno " + std::to_string(chosen.size()) + " kanálů, nejvýše lze 8.");
    for (const std::string& want : chosen) {
        // A name is looked up in names first, then in fullNames. The fullNames position is used as
        // the index, so fullNames must line up with names entry for entry.
        auto found = std::find(names.begin(), names.end(), want);
        std::size_t index = static_cast<std::size_t>(found - names.begin());
        if (found == names.end() && fullNames) {
            found = std::find(fullNames->begin(), fullNames->end(), want);
            index = static_cast<std::size_t>(found - fullNames->begin());
            if (found == fullNames->end())
                found = names.end();
        }
        if (found == names.end()) {
            // Otherwise the text must be a 1-based channel number. Example: "3" gives index 2 when
            // there are at least three channels; a channel literally named "3" is matched first by
            // name.
            std::size_t number = 0;
            const auto [ptr, ec] = std::from_chars(want.data(), want.data() + want.size(), number);
            if (ec != std::errc{} || ptr != want.data() + want.size() || number < 1 || number > names.size())
                return fail("Kanál " + Quoted(want) + " v souboru " + Quoted(displayPath) + " není.");
            index = number - 1;
        }
        // The same channel chosen twice, even once by name and once by number, is refused.
        if (std::find(taken.begin(), taken.end(), index) != taken.end())
            return fail("Kanál " + Quoted(want) + " je vybrán dvakrát.");
        taken.push_back(index);
    }
    return taken;
}

std::optional<ImportedCapture> ImportCapture(const std::filesystem::path& path, const ImportOptions& options,
                                             std::string* error)
{
    const std::string display = path.string();
    try {
        // The extension is lower-cased here, so ".SR" also reads as a sigrok session.
        if (LowerExtension(path) == ".sr")
            return ReadSigrokSessionFile(path, options, display, error);
        return ReadVcdFile(path, options, display, error);
    } catch (const std::bad_alloc&) {
        if (error)
            *error = "Málo paměti pro alokaci bufferu!";
        return std::nullopt;
    }
}

void TakeImportedHeader(Analyzer& analyzer, const ImportedCapture& capture)
{
    analyzer.Settings.BufferSize =
        static_cast<std::int32_t>(std::min<std::uint64_t>(capture.SampleCount, kMaxImportSamples));
    auto& state = analyzer.State;
    // Slot 1 holds the oldest sample, so the capture is not rotated.
    state.RingStart = 1;
    state.SampleRate = capture.SampleRate;
    state.CaptureLines = InputMode::DataLines;
    // Lines beyond the file's channels get empty names, and names past the eighth are dropped.
    for (std::size_t n = 0; n < 8; ++n)
        state.Graph.Lines[n].Name = n < capture.Names.size() ? capture.Names[n] : std::string();
}

bool TakeImportedCapture(Analyzer& analyzer, ImportedCapture&& capture)
{
    const std::size_t count = capture.Samples.size();
    if (count == 0 || count > kMaxImportSamples)
        return false;
    // The readers leave room for the margin, so the block becomes the buffer without a second copy.
    std::vector<std::uint8_t>& block = capture.Samples;
    // When the block cannot grow in place, a trial allocation of the padded size, freed at once,
    // checks that the memory exists before the vector grows.
    if (block.capacity() < count + kBufferMargin) {
        void* probe = std::malloc(count + kBufferMargin);
        if (!probe)
            return false;
        std::free(probe);
    }
    try {
        // The margin is filled with zeros.
        block.resize(count + kBufferMargin, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Set to the count without the margin before the header is taken, so BufferSize excludes the
    // margin.
    capture.SampleCount = count;
    TakeImportedHeader(analyzer, capture);
    auto& state = analyzer.State;
    state.SampleBuffer = std::move(block);
    // ImportedSerial equal to CaptureSerial marks the shown capture as the imported one.
    ++state.CaptureSerial;
    state.ImportedSerial = state.CaptureSerial;
    return true;
}

bool TakeImportedCapture(Analyzer& analyzer, const ImportedCapture& capture)
{
    // The copy gets room for the margin up front. A failed copy returns false instead of throwing.
    ImportedCapture copy;
    try {
        copy.Samples.reserve(capture.Samples.size() + kBufferMargin);
        copy.Samples = capture.Samples;
    } catch (const std::bad_alloc&) {
        return false;
    }
    copy.SampleRate = capture.SampleRate;
    copy.Names = capture.Names;
    return TakeImportedCapture(analyzer, std::move(copy));
}

} // namespace pravex
