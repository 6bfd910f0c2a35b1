// Replays files (or every file of the folders given) through a libFuzzer entry point.
// Used where clang's libFuzzer is not available, so the fuzz targets still build and
// their corpora still run as tests.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void RunFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

} // namespace

int main(int argc, char** argv)
{
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg)) {
                if (entry.is_regular_file()) {
                    RunFile(entry.path());
                    ++files;
                }
            }
        } else {
            RunFile(arg);
            ++files;
        }
    }
    // Empty input and a few short patterns always run, whatever the corpus holds.
    const std::uint8_t patterns[] = {0x00, 0xFF, 0x0A, 0x0D, 0x20, 0x30};
    LLVMFuzzerTestOneInput(patterns, 0);
    for (std::size_t n = 1; n <= sizeof patterns; ++n) {
        LLVMFuzzerTestOneInput(patterns, n);
    }
    std::printf("replayed %d corpus files\n", files);
    return files > 0 ? 0 : 1;
}
