#include <pravex/SigrokImport.h>

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>

namespace pravex {

namespace {

struct ArchiveDiscarder
{
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

struct FileCloser
{
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

/// A key file's value with its escapes ("\\", "\s", "\n", "\t", "\r") undone.
std::string Unescape(std::string_view value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            out += value[i];
            break;
        }
    }
    return out;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

/// The keys of the "[device 1]" group.
std::map<std::string, std::string> DeviceKeys(std::string_view metadata)
{
    std::map<std::string, std::string> keys;
    bool inDevice = false;
    while (!metadata.empty()) {
        const std::size_t end = std::min(metadata.find('\n'), metadata.size());
        const std::string_view line = Trim(metadata.substr(0, end));
        metadata.remove_prefix(std::min(end + 1, metadata.size()));
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            inDevice = line == "[device 1]";
            continue;
        }
        const std::size_t eq = line.find('=');
        if (inDevice && eq != std::string_view::npos)
            keys[std::string(Trim(line.substr(0, eq)))] = Unescape(Trim(line.substr(eq + 1)));
    }
    return keys;
}

std::optional<std::uint64_t> Whole(std::string_view text)
{
    std::uint64_t value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

/// "24 MHz", "1000000 Hz", "1.5 kHz", "200000" as hertz.
std::optional<double> ParseRate(std::string_view text)
{
    text = Trim(text);
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || ptr == text.data())
        return std::nullopt;
    std::string_view unit = Trim(std::string_view(ptr, static_cast<std::size_t>(text.data() + text.size() - ptr)));
    double factor = 1.0;
    if (!unit.empty() && (unit.front() == 'k' || unit.front() == 'K' || unit.front() == 'M' || unit.front() == 'G')) {
        factor = unit.front() == 'G' ? 1e9 : unit.front() == 'M' ? 1e6 : 1e3;
        unit.remove_prefix(1);
    }
    if (!unit.empty() && unit != "Hz" && unit != "hz")
        return std::nullopt;
    value *= factor;
    if (!std::isfinite(value) || value <= 0.0)
        return std::nullopt;
    return value;
}

/// A member's content, at most `limit` bytes; nullopt when it is missing, larger or unreadable.
std::optional<std::string> ReadMember(zip_t* archive, zip_int64_t index, std::uint64_t limit, std::string* why)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        *why = "nelze číst obsah archivu";
        return std::nullopt;
    }
    if (stat.size > limit) {
        *why = "část " + std::string(stat.name ? stat.name : "?") + " je příliš velká";
        return std::nullopt;
    }
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
    std::string bytes(static_cast<std::size_t>(stat.size), '\0');
    if (!file || zip_fread(file.get(), bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size)) {
        *why = "část " + std::string(stat.name ? stat.name : "?") + " nelze rozbalit";
        return std::nullopt;
    }
    return bytes;
}

} // namespace

std::optional<ImportedCapture> ReadSigrokSession(std::string_view bytes, const ImportOptions& options,
                                                 std::string_view displayPath, std::string* error)
{
    const auto fail = [&](std::string text) -> std::optional<ImportedCapture> {
        if (error)
            *error = std::move(text);
        return std::nullopt;
    };
    const auto damaged = [&](std::string_view why) { return fail(DamagedImportText(displayPath, why)); };

    zip_error_t reason;
    zip_error_init(&reason);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &reason);
    std::unique_ptr<zip_t, ArchiveDiscarder> archive;
    if (source) {
        archive.reset(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &reason));
        if (!archive)
            zip_source_free(source);
    }
    zip_error_fini(&reason);
    if (!archive)
        return damaged("není to archiv zip sezení");

    std::string why;
    const zip_int64_t metaIndex = zip_name_locate(archive.get(), "metadata", 0);
    if (metaIndex < 0)
        return damaged("chybí v něm metadata");
    const auto metadata = ReadMember(archive.get(), metaIndex, 1 << 20, &why);
    if (!metadata)
        return damaged(why);
    const auto keys = DeviceKeys(*metadata);
    const auto key = [&](const std::string& name) -> std::optional<std::string> {
        const auto it = keys.find(name);
        return it == keys.end() ? std::nullopt : std::optional<std::string>(it->second);
    };

    const auto probes = key("total probes") ? Whole(*key("total probes")) : std::optional<std::uint64_t>(0);
    if (!probes || *probes > 64)
        return damaged("neplatný počet kanálů");
    // Older sessions do not name the unit size: one byte up to 8 channels.
    const auto unitSize = key("unitsize") ? Whole(*key("unitsize")) : std::optional<std::uint64_t>((*probes + 7) / 8);
    const std::string captureFile = key("capturefile").value_or("logic-1");
    std::vector<std::string> names;
    std::vector<std::size_t> bits;
    for (std::uint64_t n = 1; n <= *probes; ++n) {
        // A channel that was not enabled has no name and is not offered.
        if (const auto name = key("probe" + std::to_string(n))) {
            names.push_back(*name);
            bits.push_back(static_cast<std::size_t>(n - 1));
        }
    }
    const bool hasLogic = zip_name_locate(archive.get(), (captureFile + "-1").c_str(), 0) >= 0 ||
                          zip_name_locate(archive.get(), captureFile.c_str(), 0) >= 0;
    if (names.empty() || !hasLogic) {
        if (key("total analog") && Whole(*key("total analog")).value_or(0) > 0)
            return fail("Soubor " + std::string("\"") + std::string(displayPath) +
                        "\" obsahuje jen analogové kanály; Pravex zobrazuje jen logické.");
        return fail("Soubor \"" + std::string(displayPath) + "\" neobsahuje žádné logické kanály.");
    }
    if (!unitSize || *unitSize < 1 || *unitSize > 8 || *unitSize * 8 < *probes)
        return damaged("neplatná velikost vzorku");

    const auto chosen = ChooseImportChannels(names, options.Channels, displayPath, error);
    if (!chosen)
        return std::nullopt;

    std::optional<double> rate = options.Rate;
    if (!rate && key("samplerate")) {
        rate = ParseRate(*key("samplerate"));
        if (!rate)
            return damaged("neplatná vzorkovací frekvence");
    }
    if (!rate)
        return fail("Soubor \"" + std::string(displayPath) + "\" neudává vzorkovací frekvenci; zadejte ji.");

    // The chunks in order; an old session holds one member named after the capture file.
    std::vector<zip_int64_t> chunks;
    for (std::size_t n = 1;; ++n) {
        const zip_int64_t index = zip_name_locate(archive.get(), (captureFile + "-" + std::to_string(n)).c_str(), 0);
        if (index < 0)
            break;
        chunks.push_back(index);
    }
    if (chunks.empty())
        chunks.push_back(zip_name_locate(archive.get(), captureFile.c_str(), 0));

    // The sizes first, so that a session beyond the buffer is refused before anything is unpacked.
    std::uint64_t total = 0;
    for (const zip_int64_t index : chunks) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_SIZE))
            return damaged("nelze číst obsah archivu");
        total += stat.size;
        if (total > kMaxImportFileSize * 8)
            break;
    }
    const std::uint64_t samples = total / *unitSize;
    if (samples > static_cast<std::uint64_t>(kMaxBufferSize))
        return fail(TooLongImportText(displayPath, static_cast<double>(samples)));
    if (samples == 0)
        return fail("Soubor \"" + std::string(displayPath) + "\" neobsahuje žádné vzorky.");

    ImportedCapture capture;
    capture.SampleRate = *rate;
    for (const std::size_t c : *chosen)
        capture.Names.push_back(names[c]);
    capture.Samples.reserve(static_cast<std::size_t>(samples));
    const std::size_t unit = static_cast<std::size_t>(*unitSize);
    std::string carry; // a sample split between two chunks
    for (const zip_int64_t index : chunks) {
        auto chunk = ReadMember(archive.get(), index, kMaxImportFileSize, &why);
        if (!chunk)
            return damaged(why);
        std::string data = carry + *chunk;
        const std::size_t whole = data.size() / unit * unit;
        for (std::size_t at = 0; at < whole && capture.Samples.size() < samples; at += unit) {
            std::uint64_t value = 0;
            for (std::size_t b = 0; b < unit; ++b)
                value |= static_cast<std::uint64_t>(static_cast<unsigned char>(data[at + b])) << (8 * b);
            std::uint8_t sample = 0;
            for (std::size_t line = 0; line < chosen->size(); ++line)
                sample |= static_cast<std::uint8_t>(((value >> bits[(*chosen)[line]]) & 1u) << line);
            capture.Samples.push_back(sample);
        }
        carry = data.substr(whole);
    }
    if (capture.Samples.size() != samples)
        return damaged("vzorky nejsou celé");
    return capture;
}

} // namespace pravex
