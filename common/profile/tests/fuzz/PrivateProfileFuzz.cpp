// Feeds arbitrary bytes as a settings file to the private-profile reader, then writes a key and
// reads the file again: the written value must read back, and nothing may crash or leak.
#include <profile/PrivateProfile.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

/// A private folder for this process's files (memory-backed where there is one), removed at exit.
class WorkFolder
{
public:
    WorkFolder()
    {
        std::string pattern = (std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                         : std::filesystem::temp_directory_path()) /
                              "profile-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        m_path = pattern;
    }
    ~WorkFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::filesystem::path operator/(const char* name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

const WorkFolder& Work()
{
    static const WorkFolder folder;
    return folder;
}

struct Probe
{
    const char* Section;
    const char* Key;
};

// Keys the programs read from their settings files, and a few shapes the parser must tell apart.
constexpr Probe kProbes[] = {
    {"sampling", "buffer size"},
    {"trigger", "source"},
    {"names", "name"},
    {"colors", "line"},
    {"port", "device"},
    {"huestep", "sym"},
    {"huestep", "topmost"},
    {"", ""},
    {"a", "b"},
    {" x ", " y "},
    {"[", "="},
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
    for (const Probe& probe : kProbes) {
        (void)ini.ReadString(probe.Section, probe.Key, "-");
        (void)ini.ReadInteger(probe.Section, probe.Key, 7);
        (void)ini.ReadLeadingInteger(probe.Section, probe.Key, 7);
    }
    // A value as a program writes it, into a section and key chosen by the input's first byte.
    const Probe& target = kProbes[(size > 0 ? data[0] : 0) % 7];
    const std::string value = "v" + std::to_string(size);
    if (!ini.WriteString(target.Section, target.Key, value))
        return 0; // over the size limit: the file is left alone
    if (ini.ReadString(target.Section, target.Key, "") != value)
        std::abort();
    return 0;
}
