/*
 * Tests the sigrok session export: how a capture's sample rate and line names become sigrok
 * values, the metadata text they form, and the zip archive that WriteSigrokSession writes. Members
 * reads an archive back as its members in archive order, so the tests check the version, metadata
 * and logic members by position. The failure tests check three things: the error message starts
 * with the target path, a file or folder already at the target survives, and nothing else is left
 * in the folder.
 */
#include "RingCapture.h"
#include <pravex/SigrokExport.h>
#include <testing/FileSizeLimit.h>
#include <testing/TempDir.h>

#include <gtest/gtest.h>

#include <zip.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace pravex {
namespace {

/// The members of a zip archive in their order, with their bytes.
std::vector<std::pair<std::string, std::string>> Members(const std::filesystem::path& path)
{
    // The unique_ptr closes with zip_discard, so reading never writes the archive back, and a file
    // libzip cannot open throws instead of giving an empty list.
    int code = 0;
    std::unique_ptr<zip_t, decltype(&zip_discard)> archive(zip_open(path.c_str(), ZIP_RDONLY, &code), zip_discard);
    if (!archive)
        throw std::runtime_error("not a zip archive: " + path.string());
    std::vector<std::pair<std::string, std::string>> members;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive.get(), 0); ++i) {
        zip_stat_t st;
        zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &st);
        // Each member is read whole into a buffer of its stated size; if fewer bytes arrive it
        // throws, so a truncated member cannot pass as shorter content.
        std::string bytes(st.size, '\0');
        zip_file_t* file = zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0);
        const zip_int64_t got = zip_fread(file, bytes.data(), bytes.size());
        zip_fclose(file);
        if (got != static_cast<zip_int64_t>(bytes.size()))
            throw std::runtime_error("short member " + std::string(st.name));
        members.emplace_back(st.name, bytes);
    }
    return members;
}

using test::RingCapture;

TEST(SigrokSampleRate, RoundedToWholeHertzAtLeastOne)
{
    // Rounding goes to the nearest hertz, with halves going up (961360.5 gives 961361). A positive
    // rate under 1 Hz becomes 1, and a huge rate is held at 10^18 Hz.
    EXPECT_EQ(SigrokSampleRate(961360.0), 961360u);
    EXPECT_EQ(SigrokSampleRate(961360.49), 961360u);
    EXPECT_EQ(SigrokSampleRate(961360.5), 961361u);
    EXPECT_EQ(SigrokSampleRate(0.2), 1u);
    EXPECT_EQ(SigrokSampleRate(1e30), 1000000000000000000u);
    // Zero, negative, NaN and infinite rates give no rate, as the status-line session below shows
    // with a metadata text that has no samplerate line.
    for (const double unknown : {0.0, -5.0, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(SigrokSampleRate(unknown)) << unknown;
}

TEST(SigrokChannelNames, OneUniqueTokenPerLine)
{
    TGraph graph;
    graph.Lines[0].Name = "clk";
    graph.Lines[1].Name = "my clk";
    graph.Lines[2].Name = "clk";
    graph.Lines[3].Name = "a\nb$";
    graph.Lines[4].Name = "d5"; // taken later by line 5's own name
    graph.Lines[6].Name = std::string("\xC5\xBDlu\xFF", 5);
    EXPECT_EQ(
        SigrokChannelNames(graph, InputMode::DataLines),
        (std::vector<std::string>{"clk", "my_clk", "clk_2", "a_b_", "d5", "d5_2", "\xC5\xBDlu\xEF\xBF\xBD", "d7"}));
    // In status mode the five fixed names come back in this order, whatever the graph holds.
    EXPECT_EQ(SigrokChannelNames(TGraph{}, InputMode::StatusLines),
              (std::vector<std::string>{"Err", "Sel", "PE", "ACK", "Busy"}));
}

TEST(SigrokMetadata, ABackslashInANameIsDoubled)
{
    // sigrok refuses the whole file when a value holds an escape it does not know, such as "\b".
    const std::string text = SigrokMetadata(1000u, {"a\\b", "c"});
    EXPECT_NE(text.find("\nprobe1=a\\\\b\nprobe2=c\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nsamplerate=1000 Hz\n"), std::string::npos) << text;
}

TEST(WriteSigrokSession, VersionMetadataAndSamplesInLogicalOrderAcrossChunks)
{
    Analyzer analyzer = RingCapture();
    analyzer.State.Graph.Lines[1].Name = "my clk";
    testsupport::TempDir dir;
    std::string error;
    // The trailing 2 splits the samples into logic members of at most two bytes, so the five
    // samples checked below make members of 2, 2 and 1 bytes.
    ASSERT_TRUE(WriteSigrokSession(analyzer, InputMode::DataLines, dir / "a.sr", &error, 2)) << error;
    const auto members = Members(dir / "a.sr");
    ASSERT_EQ(members.size(), 5u);
    EXPECT_EQ(members[0], std::make_pair(std::string("version"), std::string("2")));
    EXPECT_EQ(members[1].first, "metadata");
    EXPECT_EQ(members[1].second, "[global]\nsigrok version=0.5.2\n\n[device 1]\ncapturefile=logic-1\n"
                                 "total probes=8\nsamplerate=961360 Hz\ntotal analog=0\n"
                                 "probe1=d0\nprobe2=my_clk\nprobe3=d2\nprobe4=d3\nprobe5=d4\nprobe6=d5\nprobe7=d6\n"
                                 "probe8=d7\nunitsize=1\n");
    EXPECT_EQ(members[2], std::make_pair(std::string("logic-1-1"), std::string("\x21\x48")));
    EXPECT_EQ(members[3], std::make_pair(std::string("logic-1-2"), std::string("\x03\xF3")));
    EXPECT_EQ(members[4], std::make_pair(std::string("logic-1-3"), std::string("\x80")));
}

TEST(WriteSigrokSession, StatusLinesMoveToTheLowBitsAndAnUnknownRateIsLeftOut)
{
    Analyzer analyzer = RingCapture();
    analyzer.State.SampleRate = 0.0;
    testsupport::TempDir dir;
    std::string error;
    // Without a chunk size argument, all five samples land in one logic member, giving three
    // members in all.
    ASSERT_TRUE(WriteSigrokSession(analyzer, InputMode::StatusLines, dir / "s.sr", &error)) << error;
    const auto members = Members(dir / "s.sr");
    ASSERT_EQ(members.size(), 3u);
    // There is no samplerate line because the rate is 0, and only five probes are declared.
    EXPECT_EQ(members[1].second, "[global]\nsigrok version=0.5.2\n\n[device 1]\ncapturefile=logic-1\n"
                                 "total probes=5\ntotal analog=0\n"
                                 "probe1=Err\nprobe2=Sel\nprobe3=PE\nprobe4=ACK\nprobe5=Busy\nunitsize=1\n");
    EXPECT_EQ(members[2].second, std::string("\x04\x09\x00\x1E\x10", 5));
}

TEST(WriteSigrokSession, AFailedWriteReportsThePathAndLeavesNoFile)
{
    const Analyzer analyzer = RingCapture();
    testsupport::TempDir dir;
    std::string error;
    // A folder that does not exist: the archive cannot be built beside the target.
    EXPECT_FALSE(WriteSigrokSession(analyzer, InputMode::DataLines, dir / "none" / "a.sr", &error));
    // rfind with a start of 0 can only match at the front, so this checks that the message begins
    // with the target path and a colon.
    EXPECT_EQ(error.rfind((dir / "none" / "a.sr").string() + ": ", 0), 0u) << error;
    // A folder in the target's place stays as it was, with nothing left beside it.
    std::filesystem::create_directory(dir / "b.sr");
    error.clear();
    EXPECT_FALSE(WriteSigrokSession(analyzer, InputMode::DataLines, dir / "b.sr", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(std::filesystem::is_directory(dir / "b.sr"));
    // A count of one entry means the folder holds only b.sr, with no temporary archive left beside
    // it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

TEST(WriteSigrokSession, AFailedWriteKeepsTheEarlierFileAndAPlantedLinkIsNotFollowed)
{
    // Samples that do not compress well, so that the archive is far past the limit below.
    Analyzer analyzer;
    analyzer.Settings.BufferSize = 200000;
    analyzer.State.SampleBuffer.resize(200000 + kBufferMargin);
    std::uint32_t noise = 12345;
    // A linear congruential step keeps the top byte each time, giving fixed but poorly
    // compressible samples; the margin past BufferSize is filled too.
    for (auto& sample : analyzer.State.SampleBuffer) {
        noise = noise * 1103515245u + 12345u;
        sample = static_cast<std::uint8_t>(noise >> 24);
    }
    analyzer.State.SampleRate = 1e6;
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "a.sr", "earlier session");
    std::string error;
    {
        // The limit lasts only for this block, so the later write through the link runs without
        // it.
        testsupport::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Ok());
        EXPECT_FALSE(WriteSigrokSession(analyzer, InputMode::DataLines, dir / "a.sr", &error));
    }
    EXPECT_EQ(error.rfind((dir / "a.sr").string() + ": ", 0), 0u) << error;
    EXPECT_EQ(testsupport::ReadFile(dir / "a.sr"), "earlier session");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);

    // A link of the user's in the target's place is written through and stays.
    std::filesystem::create_symlink(dir / "a.sr", dir / "b.sr");
    // Writing to the link replaces what it points at: a.sr becomes a three-member session while
    // b.sr stays a link.
    ASSERT_TRUE(WriteSigrokSession(RingCapture(), InputMode::DataLines, dir / "b.sr", &error)) << error;
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "b.sr"));
    EXPECT_EQ(Members(dir / "a.sr").size(), 3u);
}

} // namespace
} // namespace pravex
