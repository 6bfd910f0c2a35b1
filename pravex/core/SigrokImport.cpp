/*
 * Reads a sigrok session zip, from bytes in memory or from a file opened in place, into an
 * ImportedCapture. ReadSession parses the "[device 1]" keys of the "metadata" member and maps each
 * named probe to its bit in a unit of `unitsize` bytes. ChooseImportChannels then picks the lines,
 * and the rate comes from the options or from the metadata. The stored sizes of the capture
 * members are summed against the sample limit before anything is unpacked. The members are then
 * unpacked block by block through UnitToSample, which packs the chosen bits into one byte a
 * sample, bit k for the k-th chosen line. Every failure stores a message when `error` is given and
 * returns nullopt.
 */
#include <pravex/SigrokImport.h>

#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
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
    // An unknown escape yields the escaped character itself, so "\x" gives "x", and a backslash
    // that ends the value is kept. For example "a\sb" gives "a b".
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
    // Stripping '\r' as well lets key files with CRLF line endings parse like LF ones.
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

/// The keys of the "[device 1]" group.
std::map<std::string, std::string> DeviceKeys(std::string_view metadata)
{
    // Comment lines start with '#'. Each group header switches whether the following keys are
    // kept, keys outside "[device 1]" are dropped, and a repeated key keeps its last value.
    std::map<std::string, std::string> keys;
    bool inDevice = false;
    while (!metadata.empty()) {
        // A last line without a newline runs to the end of the text.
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
    // Accepts only unsigned decimal digits that fill the whole text, so "", "-1", "12 " and values
    // beyond 64 bits all give nullopt.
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
    // Only the number must parse; the rest is the unit. For example "1.5 kHz" reads 1.5, leaves
    // "kHz", takes factor 1e3, leaves "Hz" and gives 1500.
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || ptr == text.data())
        return std::nullopt;
    std::string_view unit = Trim(std::string_view(ptr, static_cast<std::size_t>(text.data() + text.size() - ptr)));
    double factor = 1.0;
    if (!unit.empty() && (unit.front() == 'k' || unit.front() == 'K' || unit.front() == 'M' || unit.front() == 'G')) {
        factor = unit.front() == 'G' ? 1e9 : unit.front() == 'M' ? 1e6 : 1e3;
        unit.remove_prefix(1);
    }
    // After the prefix only "Hz", "hz" or nothing may remain, so "1.5 k" is accepted as 1500 while
    // "5 mHz" is refused.
    if (!unit.empty() && unit != "Hz" && unit != "hz")
        return std::nullopt;
    value *= factor;
    // Below 1 Hz or beyond 100 GHz no analyzer sampled: such a rate is damage, and it would give
    // times no read-out or decoder can hold.
    if (!std::isfinite(value) || value < 1.0 || value > 1e11)
        return std::nullopt;
    return value;
}

/// A member's content, at most `limit` bytes; nullopt when it is missing, larger or unreadable.
std::optional<std::string> ReadMember(zip_t* archive, zip_int64_t index, std::uint64_t limit, std::string* why)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    // `why` must not be null. A member whose size the directory does not give is refused, because
    // the buffer is sized from it.
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        *why = "nelze číst obsah archivu";
        return std::nullopt;
    }
    // Checked before allocating, so a huge stated size costs no memory.
    if (stat.size > limit) {
        *why = "část " + std::string(stat.name ? stat.name : "?") + " je příliš velká";
        return std::nullopt;
    }
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
    std::string bytes(static_cast<std::size_t>(stat.size), '\0');
    // A single read must return exactly the stated size; a short read counts as damage.
    if (!file || zip_fread(file.get(), bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size)) {
        *why = "část " + std::string(stat.name ? stat.name : "?") + " nelze rozbalit";
        return std::nullopt;
    }
    return bytes;
}

/// Turns a unit of up to 8 bytes into a sample of the chosen lines: one table a byte of the unit
/// that holds a chosen bit, so a sample costs a look-up a byte, whatever the choice.
class UnitToSample
{
public:
    UnitToSample(std::size_t unit, const std::vector<std::size_t>& bitOfLine)
    {
        for (std::size_t line = 0; line < bitOfLine.size(); ++line) {
            const std::size_t byte = bitOfLine[line] / 8;
            const unsigned bit = static_cast<unsigned>(bitOfLine[line] % 8);
            if (byte >= unit)
                continue;
            if (std::find(m_bytes.begin(), m_bytes.end(), byte) == m_bytes.end())
                m_bytes.push_back(byte);
            for (unsigned v = 0; v < 256; ++v) {
                if ((v >> bit) & 1u)
                    m_tables[byte][v] |= static_cast<std::uint8_t>(1u << line);
            }
        }
    }

    void Convert(const unsigned char* units, std::size_t unit, std::size_t count, std::uint8_t* out) const
    {
        // With a single source byte each sample is one look-up at a fixed stride of `unit`.
        if (m_bytes.size() == 1) {
            const auto& table = m_tables[m_bytes[0]];
            const unsigned char* in = units + m_bytes[0];
            for (std::size_t k = 0; k < count; ++k)
                out[k] = table[in[k * unit]];
            return;
        }
        // Each sample ORs the look-ups of all source bytes. With no source bytes every sample is
        // 0.
        for (std::size_t k = 0; k < count; ++k) {
            std::uint8_t sample = 0;
            for (const std::size_t b : m_bytes)
                sample |= m_tables[b][units[k * unit + b]];
            out[k] = sample;
        }
    }

private:
    // One table per possible unit byte; the caller guarantees at most 8 bytes. The tables start at
    // zero, so bytes nobody chose contribute nothing.
    std::array<std::array<std::uint8_t, 256>, 8> m_tables{};
    // The unit bytes that feed at least one chosen line, each listed once.
    std::vector<std::size_t> m_bytes;
};

std::optional<ImportedCapture> ReadSession(zip_t* archive, const ImportOptions& options, std::string_view displayPath,
                                           std::string* error)
{
    const auto fail = [&](std::string text) -> std::optional<ImportedCapture> {
        if (error)
            *error = std::move(text);
        return std::nullopt;
    };
    const auto damaged = [&](std::string_view why) { return fail(DamagedImportText(displayPath, why)); };

    std::string why;
    const zip_int64_t metaIndex = zip_name_locate(archive, "metadata", 0);
    if (metaIndex < 0)
        return damaged("chybí v něm metadata");
    // The metadata member is read whole but refused above 1 MiB.
    const auto metadata = ReadMember(archive, metaIndex, 1 << 20, &why);
    if (!metadata)
        return damaged(why);
    const auto keys = DeviceKeys(*metadata);
    const auto key = [&](const std::string& name) -> std::optional<std::string> {
        const auto it = keys.find(name);
        return it == keys.end() ? std::nullopt : std::optional<std::string>(it->second);
    };

    // A missing "total probes" counts as zero probes, which ends in the no-logic-channels message
    // below; a value that is not a number is damage.
    const auto probes = key("total probes") ? Whole(*key("total probes")) : std::optional<std::uint64_t>(0);
    if (!probes || *probes > 4096)
        return damaged("neplatný počet kanálů");
    // Older sessions do not name the unit size: one byte up to 8 channels.
    const auto unitSize = key("unitsize") ? Whole(*key("unitsize")) : std::optional<std::uint64_t>((*probes + 7) / 8);
    const std::string captureFile = key("capturefile").value_or("logic-1");
    std::vector<std::string> names;
    std::vector<std::size_t> bits;
    std::uint64_t beyondUnit = 0;
    // Probe n is bit n - 1 of the unit.
    for (std::uint64_t n = 1; n <= *probes; ++n) {
        // A channel that was not enabled has no name and is not offered.
        if (const auto name = key("probe" + std::to_string(n))) {
            // Older analyzers declare more probes than their unit holds; those bits were never stored.
            if (unitSize && n > *unitSize * 8) {
                ++beyondUnit;
                continue;
            }
            names.push_back(*name);
            bits.push_back(static_cast<std::size_t>(n - 1));
        }
    }
    // The samples are either in numbered members "<capture>-1" and onward or in one member named
    // after the capture file.
    const bool hasLogic = zip_name_locate(archive, (captureFile + "-1").c_str(), 0) >= 0 ||
                          zip_name_locate(archive, captureFile.c_str(), 0) >= 0;
    // Without logic data the message is chosen in order: an analog-only session, then a damaged
    // unit size, then a plain lack of logic channels.
    if (names.empty() || !hasLogic) {
        if (key("total analog") && Whole(*key("total analog")).value_or(0) > 0)
            return fail("Soubor " + std::string("\"") + std::string(displayPath) +
                        "\" obsahuje jen analogové kanály; Pravex zobrazuje jen logické.");
        if (!unitSize || *unitSize < 1 || *unitSize > 8)
            return damaged("neplatná velikost vzorku");
        return fail("Soubor \"" + std::string(displayPath) + "\" neobsahuje žádné logické kanály.");
    }
    if (!unitSize || *unitSize < 1 || *unitSize > 8)
        return damaged("neplatná velikost vzorku");

    // The result holds indices into `names`; on refusal ChooseImportChannels has set the message
    // itself.
    const auto chosen = ChooseImportChannels(names, options.Channels, displayPath, error);
    if (!chosen)
        return std::nullopt;

    // A rate given in the options wins, so a damaged samplerate key matters only when none was
    // given.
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
    // Numbering stops at the first missing member, so members after a gap are ignored.
    for (std::size_t n = 1;; ++n) {
        const zip_int64_t index = zip_name_locate(archive, (captureFile + "-" + std::to_string(n)).c_str(), 0);
        if (index < 0)
            break;
        chunks.push_back(index);
    }
    if (chunks.empty())
        chunks.push_back(zip_name_locate(archive, captureFile.c_str(), 0));

    // The sizes first, so that a session beyond the limit is refused before anything is unpacked.
    std::uint64_t total = 0;
    std::vector<std::uint64_t> sizes;
    for (const zip_int64_t index : chunks) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            return damaged("nelze číst obsah archivu");
        sizes.push_back(stat.size);
        // Clamping each size to 2^56 and stopping once past 2^60 keeps the sum from overflowing 64
        // bits.
        total += std::min<std::uint64_t>(stat.size, std::uint64_t{1} << 56);
        if (total > (std::uint64_t{1} << 60))
            break;
    }
    // Trailing bytes short of a whole unit are dropped: 10 bytes with unitsize 4 give 2 samples.
    const std::uint64_t samples = total / *unitSize;
    const std::uint64_t limit = ImportSampleLimit(options);
    if (samples > limit)
        return fail(TooLongImportText(displayPath, static_cast<double>(samples), limit));
    if (samples == 0)
        return fail("Soubor \"" + std::string(displayPath) + "\" neobsahuje žádné vzorky.");

    ImportedCapture capture;
    capture.SampleRate = *rate;
    capture.SampleCount = samples;
    std::vector<std::size_t> bitOfLine;
    for (const std::size_t c : *chosen) {
        capture.Names.push_back(names[c]);
        bitOfLine.push_back(bits[c]);
    }
    if (beyondUnit > 0)
        capture.Notes.push_back("Soubor udává " + std::to_string(beyondUnit) + " kanálů nad rámec " +
                                std::to_string(*unitSize * 8) + " bitů vzorku; ty nemají data a jsou vynechány.");
    // The header fields are filled by now, so nothing is unpacked.
    if (options.HeaderOnly)
        return capture;

    capture.Samples.reserve(static_cast<std::size_t>(samples) + kBufferMargin);
    capture.Samples.resize(static_cast<std::size_t>(samples));
    std::uint8_t* out = capture.Samples.data();
    std::size_t written = 0;
    const std::size_t unit = static_cast<std::size_t>(*unitSize);
    const UnitToSample convert(unit, bitOfLine);
    // Unpacked a block at a time: memory holds the samples, not the session's bytes.
    std::vector<unsigned char> block((std::size_t{1} << 20) + 8);
    // Not reset between members, so a unit split across two members is joined.
    std::size_t carried = 0; // bytes of a unit split between two reads
    for (std::size_t c = 0; c < chunks.size(); ++c) {
        std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive, static_cast<zip_uint64_t>(chunks[c]), 0));
        if (!file)
            return damaged("část " + captureFile + " nelze rozbalit");
        std::uint64_t left = sizes[c];
        while (left > 0) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size() - 8));
            const zip_int64_t got = zip_fread(file.get(), block.data() + carried, want);
            // While bytes are still due, a read of 0 means the member ended early; a negative read
            // is an error.
            if (got <= 0)
                return damaged("část " + captureFile + " nelze rozbalit");
            left -= static_cast<std::uint64_t>(got);
            const std::size_t have = carried + static_cast<std::size_t>(got);
            // Never more than the samples left, so bytes beyond the counted samples are not
            // converted.
            const std::size_t units = std::min<std::size_t>(have / unit, capture.Samples.size() - written);
            convert.Convert(block.data(), unit, units, out + written);
            written += units;
            // For example unit 3 and 10 bytes at hand convert 3 units and carry 1 byte to the
            // front of the block.
            carried = have - units * unit;
            // When the capacity above cut the units short, the rest can be a whole unit or more,
            // and it is dropped.
            if (carried >= unit)
                carried = 0; // beyond the samples the sizes promised
            std::memmove(block.data(), block.data() + units * unit, carried);
        }
    }
    // Fewer samples than counted means the members held less than their stated sizes.
    if (written != samples)
        return damaged("vzorky nejsou celé");
    return capture;
}

} // namespace

std::optional<ImportedCapture> ReadSigrokSession(std::string_view bytes, const ImportOptions& options,
                                                 std::string_view displayPath, std::string* error)
{
    zip_error_t reason;
    zip_error_init(&reason);
    // The source reads the caller's bytes in place without copying them; the archive is discarded
    // before this function returns.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &reason);
    std::unique_ptr<zip_t, ArchiveDiscarder> archive;
    if (source) {
        // ZIP_CHECKCONS makes libzip check the archive's consistency on open. On failure the
        // source is still ours, hence the free below.
        archive.reset(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &reason));
        if (!archive)
            zip_source_free(source);
    }
    zip_error_fini(&reason);
    if (!archive) {
        if (error)
            *error = DamagedImportText(displayPath, "není to archiv zip sezení");
        return std::nullopt;
    }
    return ReadSession(archive.get(), options, displayPath, error);
}

std::optional<ImportedCapture> ReadSigrokSessionFile(const std::filesystem::path& path, const ImportOptions& options,
                                                     std::string_view displayPath, std::string* error)
{
    // Opened in place: libzip reads the directory and then each member as it is unpacked.
    int code = 0;
    // Same open flags as the in-memory reader, with the error code kept so the message can tell
    // I/O from damage.
    std::unique_ptr<zip_t, ArchiveDiscarder> archive(zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive) {
        if (error) {
            // Open, read and memory errors are failures of reading the file, reported with errno
            // or EIO when errno is 0; any other code means the file is not a usable zip.
            if (code == ZIP_ER_OPEN || code == ZIP_ER_READ || code == ZIP_ER_MEMORY) {
                const int err = errno != 0 ? errno : EIO;
                *error =
                    code == ZIP_ER_MEMORY ? "Málo paměti pro alokaci bufferu!" : UnreadableImportText(displayPath, err);
            } else {
                *error = DamagedImportText(displayPath, "není to archiv zip sezení");
            }
        }
        return std::nullopt;
    }
    return ReadSession(archive.get(), options, displayPath, error);
}

} // namespace pravex
