/*
 * Writes an analyzer's sample buffer as a sigrok session zip holding a "version" member, a
 * "metadata" key file and the samples in logical order, one byte a sample, split over members
 * "logic-1-1", "logic-1-2" and onward. SigrokSampleRate and SigrokChannelNames supply the values
 * that SigrokMetadata turns into the key file. WriteSession builds the whole archive in a libzip
 * memory buffer source and closes it, then reads the buffer back in 1 MiB blocks into a
 * platform::AtomicFile that is committed only if every write succeeded. WriteSigrokSession wraps
 * that path so that running out of memory becomes an error text.
 */
#include <pravex/SigrokExport.h>

#include <platform/AtomicFile.h>
#include <text/Utf8.h>

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <set>

namespace pravex {

namespace {

struct ArchiveDiscarder
{
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

struct SourceFreer
{
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};

/// The first bit of the exported lines: the status lines are bits 3..7 of a sample.
int FirstBit(InputMode lines)
{
    // The result is both the right shift applied to each sample in WriteSession and the first bit
    // named in SigrokChannelNames, so data lines give 8 probes and status lines give 5.
    return lines == InputMode::DataLines ? 0 : 3;
}

std::string ArchiveError(const std::filesystem::path& path, zip_t* archive)
{
    return path.string() + ": " + zip_strerror(archive);
}

/// Adds a member holding `bytes`, which must live until the archive is closed.
bool AddMember(zip_t* archive, const char* name, const void* bytes, std::size_t size)
{
    // With freep 0 the archive reads `bytes` in place and neither copies nor frees them.
    zip_source_t* source = zip_source_buffer(archive, bytes, size, 0);
    if (source == nullptr)
        return false;
    // Once zip_file_add succeeds the archive owns the source; on failure it is still ours, hence
    // the free. ZIP_FL_OVERWRITE replaces an existing member of the same name instead of failing.
    if (zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
        zip_source_free(source);
        return false;
    }
    return true;
}

bool WriteSession(const Analyzer& analyzer, InputMode lines, const std::filesystem::path& path, std::string* error,
                  std::size_t chunkSamples)
{
    // Stores the message only when the caller gave a place for it, and yields false so each
    // failure is a single return.
    const auto fail = [&](std::string text) {
        if (error)
            *error = std::move(text);
        return false;
    };
    // The archive is built in memory and written through the safe writer: a failed export keeps the
    // earlier file, and nothing is written where a link of another user points.
    zip_error_t reason;
    zip_error_init(&reason);
    std::unique_ptr<zip_source_t, SourceFreer> buffer(zip_source_buffer_create(nullptr, 0, 0, &reason));
    std::unique_ptr<zip_t, ArchiveDiscarder> archive;
    if (buffer) {
        // The buffer must outlive zip_close, because the finished archive is read back from it;
        // the extra reference keeps it alive after the archive lets go, and the unique_ptr drops
        // ours.
        archive.reset(zip_open_from_source(buffer.get(), ZIP_CREATE | ZIP_TRUNCATE, &reason));
        if (archive)
            zip_source_keep(buffer.get()); // the archive holds a reference of its own now
    }
    if (!archive) {
        std::string text = path.string() + ": " + zip_error_strerror(&reason);
        zip_error_fini(&reason);
        return fail(std::move(text));
    }
    zip_error_fini(&reason);

    const auto& state = analyzer.State;
    // A negative BufferSize exports nothing. A ring start outside 1..size falls back to 1, and
    // positions beyond the samples actually held are written as 0.
    const std::int64_t size = std::max<std::int64_t>(analyzer.Settings.BufferSize, 0);
    const std::int64_t held = static_cast<std::int64_t>(state.SampleBuffer.size());
    const std::int64_t ring = state.RingStart >= 1 && state.RingStart <= size ? state.RingStart : 1;
    const int shift = FirstBit(lines);
    // A chunk size of 0 becomes 1 so the loop below always advances.
    chunkSamples = std::max<std::size_t>(chunkSamples, 1);

    // Size 1 stores only the character, without the terminating NUL.
    static const char version[] = "2";
    const std::string metadata =
        SigrokMetadata(SigrokSampleRate(state.SampleRate), SigrokChannelNames(state.Graph, lines));
    if (!AddMember(archive.get(), "version", version, 1) ||
        !AddMember(archive.get(), "metadata", metadata.data(), metadata.size()))
        return fail(ArchiveError(path, archive.get()));

    // Logical order, one byte a sample; the buffers stay alive until the archive is written.
    std::vector<std::vector<std::uint8_t>> chunks;
    const std::uint8_t* data = state.SampleBuffer.data();
    // Positions run 1..size. For example size 10 with chunkSamples 4 gives counts 4, 4 and 2 in
    // members logic-1-1 to logic-1-3; size 0 adds no sample member.
    for (std::int64_t first = 1; first <= size;) {
        const std::int64_t count = std::min<std::int64_t>(static_cast<std::int64_t>(chunkSamples), size - first + 1);
        std::vector<std::uint8_t>& chunk = chunks.emplace_back(static_cast<std::size_t>(count));
        for (std::int64_t i = 0; i < count; ++i) {
            const std::int64_t p = PhysicalIndex(first + i, ring, size);
            // PhysicalIndex yields a 1-based position, hence p - 1.
            const std::uint8_t value = p <= held ? data[p - 1] : 0;
            chunk[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> shift);
        }
        const std::string name = "logic-1-" + std::to_string(chunks.size());
        if (!AddMember(archive.get(), name.c_str(), chunk.data(), chunk.size()))
            return fail(ArchiveError(path, archive.get()));
        first += count;
    }
    // zip_close writes the archive into the buffer source. On failure the archive is still open
    // and the unique_ptr discards it.
    if (zip_close(archive.get()) != 0)
        return fail(ArchiveError(path, archive.get()));
    // A successful zip_close has already freed the archive, so it must not be discarded again.
    archive.release();
    // The closed archive no longer reads the chunk buffers.
    chunks.clear();

    if (zip_source_open(buffer.get()) != 0)
        return fail(path.string() + ": " + zip_error_strerror(zip_source_error(buffer.get())));
    platform::AtomicFile file(path);
    bool written = file.Open();
    std::vector<char> block(std::size_t{1} << 20);
    // Stops on a failed write, on end of data (a read of 0) or, returning at once, on a read
    // error.
    while (written) {
        const zip_int64_t got = zip_source_read(buffer.get(), block.data(), block.size());
        if (got < 0) {
            zip_source_close(buffer.get());
            return fail(path.string() + ": " + zip_error_strerror(zip_source_error(buffer.get())));
        }
        if (got == 0)
            break;
        written = file.Write(std::string_view(block.data(), static_cast<std::size_t>(got)));
    }
    zip_source_close(buffer.get());
    if (!written || !file.Commit())
        return fail(path.string() + ": " + std::strerror(file.Error()));
    return true;
}

} // namespace

// The negated comparison also rejects NaN. A positive rate rounds to at least 1, so 0.4 gives 1,
// and anything above 1e18 is clamped to 1e18.
std::optional<std::uint64_t> SigrokSampleRate(double sampleRate)
{
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate))
        return std::nullopt;
    // Far beyond any port's rate, but keeps the conversion defined.
    constexpr double kHighest = 1e18;
    return static_cast<std::uint64_t>(std::max(1.0, std::round(std::min(sampleRate, kHighest))));
}

// Names one probe per exported bit. Each name is the line's own name made valid UTF-8, or the
// line's default name if that is empty. Spaces, control characters, DEL and '$' become '_', and a
// repeat gets the first free suffix, so two lines named "CLK" become "CLK" and "CLK_2".
std::vector<std::string> SigrokChannelNames(const TGraph& graph, InputMode lines)
{
    std::vector<std::string> names;
    std::set<std::string> taken;
    for (int bit = FirstBit(lines); bit < 8; ++bit) {
        const std::string line = lines == InputMode::DataLines ? DataLineName(bit) : std::string(StatusLineName(bit));
        std::string base = text::ToValidUtf8(graph.Lines[static_cast<std::size_t>(bit)].Name);
        if (base.empty())
            base = line;
        for (char& c : base) {
            const auto u = static_cast<unsigned char>(c);
            if (u <= ' ' || u == 0x7F || c == '$')
                c = '_';
        }
        std::string name = base;
        for (int n = 2; taken.count(name) != 0; ++n)
            name = base + "_" + std::to_string(n);
        taken.insert(name);
        names.push_back(std::move(name));
    }
    return names;
}

std::string SigrokMetadata(std::optional<std::uint64_t> sampleRate, const std::vector<std::string>& names)
{
    // The key file starts with the global group, then the single device whose capture members are
    // named "logic-1-N".
    std::string text = "[global]\nsigrok version=0.5.2\n\n[device 1]\ncapturefile=logic-1\n";
    text += "total probes=" + std::to_string(names.size()) + "\n";
    // With no rate the samplerate key is left out entirely.
    if (sampleRate)
        text += "samplerate=" + std::to_string(*sampleRate) + " Hz\n";
    text += "total analog=0\n";
    for (std::size_t n = 0; n < names.size(); ++n) {
        // sigrok reads values with escapes: a lone backslash would make the whole file unreadable.
        text += "probe" + std::to_string(n + 1) + "=";
        for (const char c : names[n])
            text += c == '\\' ? std::string("\\\\") : std::string(1, c);
        text += "\n";
    }
    // Matches the one byte a sample written by WriteSession.
    text += "unitsize=1\n";
    return text;
}

bool WriteSigrokSession(const Analyzer& analyzer, InputMode lines, const std::filesystem::path& path,
                        std::string* error, std::size_t chunkSamples)
{
    try {
        return WriteSession(analyzer, lines, path, error, chunkSamples);
    } catch (const std::bad_alloc&) {
        if (error)
            *error = "Málo paměti pro alokaci bufferu!";
        return false;
    }
}

} // namespace pravex
