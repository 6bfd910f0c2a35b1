#include <rastrel/TraceFiles.h>

#include <platform/AtomicFile.h>
#include <platform/RegularFile.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace rastrel {

namespace {

std::string Failure(const char* what, const std::string& path, int error)
{
    return std::string(what) + " \"" + path + "\": " + std::strerror(error);
}

// Written beside the target and renamed over it: a failed write keeps the earlier file, a FIFO under
// the name is refused, and only a link of the user's own is written through.
bool WriteWhole(const std::string& path, std::string_view bytes, std::string& error)
{
    platform::AtomicFile file(path);
    if (!file.Open()) {
        error = Failure("Cannot create", path, file.Error());
        return false;
    }
    if (!file.Write(bytes) || !file.Commit()) {
        error = Failure("Cannot write", path, file.Error());
        return false;
    }
    return true;
}

} // namespace

bool SaveTrace(const std::string& path, const TraceBufferType& buffer, std::string& error)
{
    return WriteWhole(path, std::string_view(reinterpret_cast<const char*>(buffer.data()), buffer.size()), error);
}

bool LoadTrace(const std::string& path, TraceBufferType& buffer, std::string& error)
{
    // Only a regular file: a FIFO would hang the open, a device would never end.
    platform::RegularFile file;
    switch (file.Open(path)) {
    case platform::RegularFile::Status::Opened:
        break;
    case platform::RegularFile::Status::NotRegular:
        if (file.Error() != EISDIR) {
            error = "Cannot open \"" + path + "\": Not a regular file";
            return false;
        }
        [[fallthrough]];
    default:
        error = Failure("Cannot open", path, file.Error());
        return false;
    }
    // Read into a copy first so a read error leaves the capture on screen untouched.
    TraceBufferType loaded = buffer;
    auto& in = file.Stream();
    in.read(reinterpret_cast<char*>(loaded.data()), static_cast<std::streamsize>(loaded.size()));
    if (in.bad()) {
        error = Failure("Cannot read", path, EIO);
        return false;
    }
    std::copy_n(loaded.begin(), static_cast<std::size_t>(in.gcount()), buffer.begin());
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
    return WriteWhole(path, FormatStats(CountChanges(buffer, mark1, mark2)), error);
}

} // namespace rastrel
