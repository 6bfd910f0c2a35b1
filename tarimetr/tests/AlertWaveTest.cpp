#include <tarimetr/AlertWave.h>

#include <testing/FileSizeLimit.h>
#include <testing/TempDir.h>

#include <cstdint>
#include <gtest/gtest.h>

namespace tarimetr {
namespace {

TEST(AlertWave, IsACompletePcmWaveFile)
{
    const testsupport::TempDir dir("tarimetr-wave");
    // The generated alert tone is a complete PCM wave file.
    WaveAlertTone tone;
    ASSERT_TRUE(tone.WriteAlertTone(dir.File("a.wav")));
    const std::string bytes = dir.Read("a.wav");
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
    EXPECT_FALSE(tone.WriteAlertTone(dir.File("missing/a.wav")));
}

TEST(AlertWave, AFailedRewriteKeepsTheEarlierTone)
{
    const testsupport::TempDir dir("tarimetr-wave");
    const auto path = dir.Write("a.wav", "earlier tone");
    WaveAlertTone tone;
    {
        // The tone is several kilobytes: the write fails part way, as on a full disk.
        testsupport::FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.Ok());
        EXPECT_FALSE(tone.WriteAlertTone(path.string()));
    }
    EXPECT_EQ(dir.Read("a.wav"), "earlier tone");
}

} // namespace
} // namespace tarimetr
