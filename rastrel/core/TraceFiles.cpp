#include <rastrel/TraceFiles.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace rastrel {

namespace {

struct FileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string Failure(const char* what, const std::string& path)
{
    return std::string(what) + " \"" + path + "\": " + std::strerror(errno);
}

// Closes explicitly so that a failed flush (a full disk) is reported, not lost.
bool Close(File& file, const std::string& path, std::string& error)
{
    if (std::fclose(file.release()) != 0) {
        error = Failure("Cannot write", path);
        return false;
    }
    return true;
}

} // namespace

bool SaveTrace(const std::string& path, const TraceBufferType& buffer, std::string& error)
{
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        error = Failure("Cannot create", path);
        return false;
    }
    if (std::fwrite(buffer.data(), 1, buffer.size(), file.get()) != buffer.size()) {
        error = Failure("Cannot write", path);
        return false;
    }
    return Close(file, path, error);
}

bool LoadTrace(const std::string& path, TraceBufferType& buffer, std::string& error)
{
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = Failure("Cannot open", path);
        return false;
    }
    // Read into a copy first so a read error leaves the capture on screen untouched.
    TraceBufferType loaded = buffer;
    const std::size_t got = std::fread(loaded.data(), 1, loaded.size(), file.get());
    if (std::ferror(file.get())) {
        error = Failure("Cannot read", path);
        return false;
    }
    std::copy_n(loaded.begin(), got, buffer.begin());
    return true;
}

ChangeCounts CountChanges(const TraceBufferType& buffer, std::int32_t mark1, std::int32_t mark2)
{
    ChangeCounts counts{};
    const std::int32_t first = std::max(mark1, 0);
    const std::int32_t last = std::min(mark2, TraceSize - 2);
    for (std::int32_t i = first; i <= last; ++i) {
        const int changed = buffer[static_cast<std::size_t>(i)] ^ buffer[static_cast<std::size_t>(i) + 1];
        for (int n = 0; n < 8; ++n) {
            counts[static_cast<std::size_t>(n)] += (changed >> n) & 1;
        }
    }
    return counts;
}

std::string FormatStats(const ChangeCounts& counts)
{
    std::string text;
    for (int n = 0; n < 8; ++n) {
        char line[64];
        std::snprintf(line, sizeof line, "Ch[%01d]: %d Changes\n", n, counts[static_cast<std::size_t>(n)]);
        text += line;
    }
    return text;
}

bool WriteStats(const std::string& path, const TraceBufferType& buffer, std::int32_t mark1, std::int32_t mark2,
                std::string& error)
{
    // Text mode: the platform's own line ends.
    File file(std::fopen(path.c_str(), "w"));
    if (!file) {
        error = Failure("Cannot create", path);
        return false;
    }
    const std::string text = FormatStats(CountChanges(buffer, mark1, mark2));
    if (std::fputs(text.c_str(), file.get()) < 0) {
        error = Failure("Cannot write", path);
        return false;
    }
    return Close(file, path, error);
}

} // namespace rastrel
