#include <tarimetr/AlertWave.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>

namespace tarimetr {
namespace {

TEST(AlertWave, IsACompletePcmWaveFile)
{
    char pattern[] = "/tmp/tarimetr-wave-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    // The generated alert tone is a complete PCM wave file.
    const std::string wav = dir + "/a.wav";
    WaveAlertTone tone;
    ASSERT_TRUE(tone.WriteAlertTone(wav));
    std::ifstream in(wav, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(bytes.substr(36, 4), "data");
    const auto le32 = [&bytes](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) {
            v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
        }
        return v;
    };
    EXPECT_EQ(le32(4), bytes.size() - 8);
    EXPECT_EQ(le32(40), bytes.size() - 44);
    EXPECT_FALSE(tone.WriteAlertTone(dir + "/missing/a.wav"));
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace tarimetr
