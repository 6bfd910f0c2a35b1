// Feeds arbitrary bytes as a settings file to the private-profile reader, then writes a key and
// reads the file again: the written value must read back, and nothing may crash or leak.
#include <profile/PrivateProfile.h>

#include <testing/TempDir.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

/// A private folder for this process's files, removed at exit (set TMPDIR=/dev/shm for speed).
const testsupport::TempDir& Work()
{
    static const testsupport::TempDir folder("profile-fuzz");
    return folder;
}

struct Probe
{
    const char* Section;
    const char* Key;
};

// Keys the programs read from their settings files, and shapes the parser must tell apart. Each file
// read costs system calls, so each probe reads one way only.
constexpr Probe kProbes[] = {
    {"sampling", "buffer size"}, {"huestep", "topmost"}, {"names", "name"}, {"", ""}, {" x ", " y "}, {"[", "="},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path file = Work() / "settings.ini";
    if (std::FILE* out = std::fopen(file.c_str(), "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, out);
        std::fclose(out);
    } else {
        std::abort();
    }
    profile::PrivateProfile ini(file);
    std::size_t way = 0;
    for (const Probe& probe : kProbes) {
        switch (way++ % 3) {
        case 0:
            (void)ini.ReadString(probe.Section, probe.Key, "-");
            break;
        case 1:
            (void)ini.ReadInteger(probe.Section, probe.Key, 7);
            break;
        default:
            (void)ini.ReadLeadingInteger(probe.Section, probe.Key, 7);
        }
    }
    // A value as a program writes it, into one of the programs' keys chosen by the input's first byte
    // (the odd names have no blank-free spelling that could read back).
    const Probe& target = kProbes[(size > 0 ? data[0] : 0) % 3];
    const std::string value = "v" + std::to_string(size);
    if (!ini.WriteString(target.Section, target.Key, value))
        return 0; // over the size limit: the file is left alone
    if (ini.ReadString(target.Section, target.Key, "") != value)
        std::abort();
    return 0;
}
