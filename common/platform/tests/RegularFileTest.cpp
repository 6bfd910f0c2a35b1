/*
 * Checks that RegularFile opens only regular files and that ReadRegularFile reads a whole file
 * under a size cap. Each refusal case builds its object in a fresh temporary folder, then expects
 * a status and errno from Open, no descriptor left behind, and the same errno from
 * ReadRegularFile. A second test reads a file through Stream() in a small piece and then a large
 * one, and checks the exact limit at which ReadRegularFile starts failing.
 */
#include <platform/RegularFile.h>
#include <testing/TempDir.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

struct RefusedCase
{
    // Shown as the test's name, so it must hold only characters the name generator at the end can
    // make valid.
    const char* name;
    // Puts the thing under `path` and gives the path to open.
    fs::path (*make)(const fs::path& folder);
    RegularFile::Status status;
    int error;
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class RegularFileRefusesTest : public testing::TestWithParam<RefusedCase>
{};

TEST_P(RegularFileRefusesTest, WithoutBlockingOrReading)
{
    testsupport::TempDir temp("platform-regular");
    // The object is made before the alarm is set, so only the opens and reads are timed.
    const fs::path path = GetParam().make(temp.path());
    // Opening a FIFO for reading would wait for a writer for ever: a hang ends the test.
    ::alarm(10);
    RegularFile file;
    EXPECT_EQ(file.Open(path), GetParam().status);
    EXPECT_EQ(file.Error(), GetParam().error);
    // After a refusal no descriptor stays open, whatever the kind of object.
    EXPECT_EQ(file.Descriptor(), -1);
    int error = 0;
    // Checks that the whole-file reader refuses the same way and reports the same errno as Open,
    // even though its one-mebibyte cap would never be reached.
    EXPECT_FALSE(ReadRegularFile(path, 1 << 20, &error));
    EXPECT_EQ(error, GetParam().error);
    ::alarm(0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RegularFileRefusesTest,
                         testing::Values(RefusedCase{"missing", [](const fs::path& f) { return f / "none.rsq"; },
                                                     RegularFile::Status::Missing, ENOENT},
                                         RefusedCase{"folder",
                                                     [](const fs::path& f) {
                                                         fs::create_directory(f / "dir");
                                                         return f / "dir";
                                                     },
                                                     RegularFile::Status::NotRegular, EISDIR},
                                         RefusedCase{"fifo",
                                                     [](const fs::path& f) {
                                                         ::mkfifo((f / "trace.rsq").c_str(), 0600);
                                                         // A FIFO gives EINVAL, not EISDIR: only folders get
                                                         // their own code, and other non-regular kinds share
                                                         // EINVAL.
                                                         return f / "trace.rsq";
                                                     },
                                                     RegularFile::Status::NotRegular, EINVAL},
                                         RefusedCase{"link to a fifo",
                                                     [](const fs::path& f) {
                                                         ::mkfifo((f / "fifo").c_str(), 0600);
                                                         // The link itself is not refused; it is followed,
                                                         // and what it names decides the result.
                                                         fs::create_symlink(f / "fifo", f / "link");
                                                         return f / "link";
                                                     },
                                                     RegularFile::Status::NotRegular, EINVAL},
                                         RefusedCase{"device", [](const fs::path&) { return fs::path("/dev/zero"); },
                                                     RegularFile::Status::NotRegular, EINVAL}),
                         [](const testing::TestParamInfo<RefusedCase>& info) {
                             std::string name = info.param.name;
                             // gtest accepts parameter names made only of letters, digits and
                             // underscores, so "link to a fifo" becomes "link_to_a_fifo".
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST(RegularFileTest, StreamsTheWholeFileAndKeepsToTheSizeLimit)
{
    testsupport::TempDir temp("platform-regular");
    // 204807 bytes is not a multiple of any power of two, so the last read is a partial one.
    std::string bytes(200 * 1024 + 7, '\0');
    // Keeps the low eight bits of i*7. Since 7 is odd, each run of 256 bytes holds every byte
    // value once, for example i=37 gives 259, stored as 3. A dropped or repeated byte therefore
    // changes the comparison.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    const fs::path path = temp.Write("capture.pvx", bytes);

    RegularFile file;
    ASSERT_EQ(file.Open(path), RegularFile::Status::Opened);
    EXPECT_EQ(file.Size(), bytes.size());
    // A small read through the buffer, then a large one past it.
    std::string head(5, '\0');
    ASSERT_TRUE(file.Stream().read(head.data(), 5));
    // Reads from where the five-byte read stopped up to end of file.
    const std::string rest{std::istreambuf_iterator<char>(file.Stream()), std::istreambuf_iterator<char>()};
    EXPECT_EQ(head + rest, bytes);

    EXPECT_EQ(ReadRegularFile(path, bytes.size()), bytes);
    int error = 0;
    // The cap is inclusive: a limit equal to the size succeeds, while one byte less gives no
    // content and EFBIG.
    EXPECT_FALSE(ReadRegularFile(path, bytes.size() - 1, &error));
    EXPECT_EQ(error, EFBIG);
}

} // namespace
} // namespace platform
