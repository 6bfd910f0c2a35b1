#include <pravex/ImportedCapture.h>

#include <pravex/SigrokImport.h>
#include <pravex/VcdImport.h>

#include <platform/RegularFile.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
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

std::string ChannelList(const std::vector<std::string>& names)
{
    std::string list;
    for (std::size_t n = 0; n < names.size(); ++n)
        list += (n ? ", " : "") + std::to_string(n + 1) + " " + names[n];
    return list;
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

std::string TooLongImportText(std::string_view displayPath, double samples)
{
    char count[32];
    std::snprintf(count, sizeof count, "%.0f", samples);
    return "Záznam v souboru " + Quoted(displayPath) + " by měl " + count + " vzorků, víc než největší buffer (" +
           std::to_string(kMaxBufferSize) + " vzorků).";
}

std::optional<std::vector<std::size_t>> ChooseImportChannels(const std::vector<std::string>& names,
                                                             const std::vector<std::string>& chosen,
                                                             std::string_view displayPath, std::string* error)
{
    const auto fail = [&](std::string text) -> std::optional<std::vector<std::size_t>> {
        if (error)
            *error = std::move(text) + " Kanály: " + ChannelList(names) + ".";
        return std::nullopt;
    };
    std::vector<std::size_t> taken;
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
        auto found = std::find(names.begin(), names.end(), want);
        std::size_t index = static_cast<std::size_t>(found - names.begin());
        if (found == names.end()) {
            std::size_t number = 0;
            const auto [ptr, ec] = std::from_chars(want.data(), want.data() + want.size(), number);
            if (ec != std::errc{} || ptr != want.data() + want.size() || number < 1 || number > names.size())
                return fail("Kanál " + Quoted(want) + " v souboru " + Quoted(displayPath) + " není.");
            index = number - 1;
        }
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
    int readError = 0;
    std::optional<std::string> bytes;
    try {
        bytes = platform::ReadRegularFile(path, kMaxImportFileSize, &readError);
    } catch (const std::bad_alloc&) {
        readError = ENOMEM;
    }
    if (!bytes) {
        if (error) {
            if (readError == ENOMEM)
                *error = "Málo paměti pro alokaci bufferu!";
            else
                *error = "Soubor " + Quoted(display) + " nelze přečíst: " + std::strerror(readError);
        }
        return std::nullopt;
    }
    try {
        if (LowerExtension(path) == ".sr")
            return ReadSigrokSession(*bytes, options, display, error);
        return ReadVcd(*bytes, options, display, error);
    } catch (const std::bad_alloc&) {
        if (error)
            *error = "Málo paměti pro alokaci bufferu!";
        return std::nullopt;
    }
}

bool TakeImportedCapture(Analyzer& analyzer, const ImportedCapture& capture)
{
    if (capture.Samples.empty() || capture.Samples.size() > static_cast<std::size_t>(kMaxBufferSize))
        return false;
    const std::int32_t previous = analyzer.Settings.BufferSize;
    analyzer.Settings.BufferSize = static_cast<std::int32_t>(capture.Samples.size());
    if (!ResizeSampleBuffer(analyzer)) {
        analyzer.Settings.BufferSize = previous; // the buffer kept its size
        return false;
    }
    auto& state = analyzer.State;
    std::copy(capture.Samples.begin(), capture.Samples.end(), state.SampleBuffer.begin());
    state.RingStart = 1;
    state.SampleRate = capture.SampleRate;
    state.CaptureLines = InputMode::DataLines;
    for (std::size_t n = 0; n < 8; ++n)
        state.Graph.Lines[n].Name = n < capture.Names.size() ? capture.Names[n] : std::string();
    ++state.CaptureSerial;
    state.ImportedSerial = state.CaptureSerial;
    return true;
}

} // namespace pravex
