#include "RingCapture.h"
#include <pravex/ImportedCapture.h>
#include <pravex/SigrokExport.h>
#include <pravex/SigrokImport.h>
#include <pravex/VcdExport.h>
#include <pravex/VcdImport.h>
#include <testing/TempDir.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <zip.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pravex {
namespace {

using ::testing::HasSubstr;

/// A zip archive of the given members, as bytes.
std::string Zip(const std::vector<std::pair<std::string, std::string>>& members)
{
    testsupport::TempDir dir("zip");
    const auto path = dir / "a.zip";
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    for (const auto& [name, bytes] : members)
        zip_file_add(archive, name.c_str(), zip_source_buffer(archive, bytes.data(), bytes.size(), 0), 0);
    zip_close(archive);
    return dir.Read("a.zip");
}

/// The ring capture with every line named, one name in Czech.
Analyzer RingCapture()
{
    Analyzer analyzer = test::RingCapture();
    for (std::size_t n = 0; n < 8; ++n)
        analyzer.State.Graph.Lines[n].Name = "L" + std::to_string(n);
    analyzer.State.Graph.Lines[1].Name = "Čas";
    return analyzer;
}

const std::vector<std::uint8_t> kLogical = {0x21, 0x48, 0x03, 0xF3, 0x80};

TEST(ImportCapture, SigrokSessionRoundTripKeepsSamplesNamesAndWholeHertz)
{
    testsupport::TempDir dir("import");
    const Analyzer source = RingCapture();
    std::string error;
    // Chunks of two samples: the samples continue across the archive's members.
    ASSERT_TRUE(WriteSigrokSession(source, InputMode::DataLines, dir / "a.sr", &error, 2)) << error;
    const auto capture = ImportCapture(dir / "a.sr", {}, &error);
    ASSERT_TRUE(capture) << error;

    Analyzer loaded;
    ASSERT_TRUE(TakeImportedCapture(loaded, *capture));
    EXPECT_EQ(loaded.Settings.BufferSize, 5);
    EXPECT_EQ(loaded.State.RingStart, 1);
    EXPECT_EQ(std::vector<std::uint8_t>(loaded.State.SampleBuffer.begin(), loaded.State.SampleBuffer.begin() + 5),
              kLogical);
    EXPECT_EQ(loaded.State.SampleRate, 961360.0);
    EXPECT_EQ(loaded.State.CaptureLines, InputMode::DataLines);
    for (std::size_t n = 0; n < 8; ++n)
        EXPECT_EQ(loaded.State.Graph.Lines[n].Name, source.State.Graph.Lines[n].Name);
}

std::string Metadata(int probes, int unitSize, const std::string& rate = "samplerate=1 MHz\n")
{
    std::string text =
        "[global]\nsigrok version=0.5.2\n\n[device 1]\ncapturefile=logic-1\ntotal probes=" + std::to_string(probes) +
        "\n" + rate + "total analog=0\n";
    for (int n = 1; n <= probes; ++n)
        text += "probe" + std::to_string(n) + "=D" + std::to_string(n - 1) + "\n";
    return text + "unitsize=" + std::to_string(unitSize) + "\n";
}

TEST(ReadSigrokSession, WideSessionsNeedAChoiceOfEightAndReadTwoByteUnits)
{
    // 12 channels, two bytes a sample: D9 high in the first sample, D0 and D11 in the second.
    const std::string session =
        Zip({{"version", "2"}, {"metadata", Metadata(12, 2)}, {"logic-1-1", std::string("\x00\x02\x01\x08", 4)}});
    std::string error;
    EXPECT_FALSE(ReadSigrokSession(session, {}, "w.sr", &error));
    EXPECT_THAT(error, HasSubstr("má 12 logických kanálů"));
    EXPECT_THAT(error, HasSubstr("1 D0, 2 D1"));
    EXPECT_THAT(error, HasSubstr("12 D11"));

    ImportOptions options;
    options.Channels = {"D9", "1", "D11"};
    const auto capture = ReadSigrokSession(session, options, "w.sr", &error);
    ASSERT_TRUE(capture) << error;
    EXPECT_EQ(capture->Samples, (std::vector<std::uint8_t>{0x01, 0x06}));
    EXPECT_EQ(capture->Names, (std::vector<std::string>{"D9", "D0", "D11"}));
    EXPECT_EQ(capture->SampleRate, 1e6);

    for (const auto& bad : std::vector<std::vector<std::string>>{{"D12"}, {"13"}, {"D1", "2"}}) {
        options.Channels = bad;
        EXPECT_FALSE(ReadSigrokSession(session, options, "w.sr", &error)) << bad[0];
        EXPECT_THAT(error, HasSubstr("Kanály: 1 D0"));
    }
}

TEST(ReadSigrokSession, RefusedSessionsSayWhy)
{
    const std::string samples(4, '\x01');
    const std::string analogOnly = "[device 1]\ncapturefile=logic-1\ntotal probes=0\nsamplerate=1 kHz\n"
                                   "total analog=1\nanalog1=A0\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"not a zip at all", "je poškozen"},
        {Zip({{"version", "2"}, {"logic-1-1", samples}}), "chybí v něm metadata"},
        {Zip({{"metadata", analogOnly}, {"analog-1-1-1", samples}}), "jen analogové kanály"},
        {Zip({{"metadata", Metadata(3, 1, "")}, {"logic-1-1", samples}}), "neudává vzorkovací frekvenci"},
        {Zip({{"metadata", Metadata(3, 1, "samplerate=fast\n")}, {"logic-1-1", samples}}), "frekvence"},
        {Zip({{"metadata", Metadata(3, 0)}, {"logic-1-1", samples}}), "velikost vzorku"},
        {Zip({{"metadata", Metadata(3, 1)}, {"logic-1-1", ""}}), "žádné vzorky"},
    };
    for (const auto& [bytes, expected] : cases) {
        std::string error;
        EXPECT_FALSE(ReadSigrokSession(bytes, {}, "s.sr", &error)) << expected;
        EXPECT_THAT(error, HasSubstr(expected));
        EXPECT_THAT(error, HasSubstr("\"s.sr\""));
    }
    // A session beyond the largest buffer is refused from the members' sizes.
    const std::string big(static_cast<std::size_t>(kMaxBufferSize) + 1, '\0');
    std::string error;
    EXPECT_FALSE(ReadSigrokSession(Zip({{"metadata", Metadata(3, 1)}, {"logic-1-1", big}}), {}, "b.sr", &error));
    EXPECT_THAT(error, HasSubstr("10000001 vzorků"));
}

TEST(ReadVcd, OurExportReadsBackExactly)
{
    testsupport::TempDir dir("vcd");
    Analyzer source = RingCapture();
    source.State.SampleRate = 1e6;
    std::string error;
    ASSERT_TRUE(WriteVcd(source, InputMode::DataLines, dir / "a.vcd", &error)) << error;
    const auto capture = ImportCapture(dir / "a.vcd", {}, &error);
    ASSERT_TRUE(capture) << error;
    EXPECT_EQ(capture->Samples, kLogical);
    EXPECT_DOUBLE_EQ(capture->SampleRate, 1e6);
    ASSERT_EQ(capture->Names.size(), 8u);
    EXPECT_EQ(capture->Names[0], "L0");
}

constexpr const char* kHandVcd = R"($date today $end
$timescale 10ns $end
$scope module top $end
$var wire 1 ! clk $end
$scope module inner $end
$var wire 1 " data [0] $end
$var wire 4 # bus $end
$var wire 1 ! clk_alias $end
$upscope $end
$upscope $end
$enddefinitions $end
$comment 1! would be a change outside a comment $end
#0
$dumpvars
x!
z"
b0000 #
$end
#20
1!
#30
b1 "
0!
#50
1!
#60
)";

TEST(ReadVcd, NestedScopesDumpvarsAndUnknownsSampledAtTheSmallestStep)
{
    std::string error;
    const auto capture = ReadVcd(kHandVcd, {}, "h.vcd", &error);
    ASSERT_TRUE(capture) << error;
    // Steps of 10 units of 10 ns: 10 MHz; samples at 0, 10, ..., 50 (60 only ends the dump).
    EXPECT_DOUBLE_EQ(capture->SampleRate, 1e7);
    EXPECT_EQ(capture->Names, (std::vector<std::string>{"clk", "data[0]"}));
    EXPECT_EQ(capture->Samples, (std::vector<std::uint8_t>{0, 0, 1, 2, 2, 3}));

    // A chosen rate samples at its own times; a choice of wires keeps their order.
    ImportOptions options;
    options.Rate = 5e6;
    options.Channels = {"data[0]", "clk"};
    const auto slow = ReadVcd(kHandVcd, options, "h.vcd", &error);
    ASSERT_TRUE(slow) << error;
    EXPECT_EQ(slow->SampleRate, 5e6);
    EXPECT_EQ(slow->Samples, (std::vector<std::uint8_t>{0, 2, 1}));
}

TEST(ReadVcd, ChangesOffTheSmallestStepsGridStayInPlace)
{
    // Steps of 30, 20 and 20 units: sampling every 20 would move the change at 30 to 40.
    std::string error;
    const auto capture = ReadVcd(
        "$timescale 1 us $end $var wire 1 ! a $end $enddefinitions $end #0 1! #30 0! #50 1! #70", {}, "g.vcd", &error);
    ASSERT_TRUE(capture) << error;
    EXPECT_DOUBLE_EQ(capture->SampleRate, 1e5);
    EXPECT_EQ(capture->Samples, (std::vector<std::uint8_t>{1, 1, 1, 0, 0, 1, 1}));
}

TEST(ReadVcd, RefusedDumpsSayWhy)
{
    std::string nine = "$timescale 1 ns $end\n";
    for (int n = 0; n < 9; ++n)
        nine += "$var wire 1 " + std::string(1, static_cast<char>('a' + n)) + " w" + std::to_string(n) + " $end\n";
    nine += "$enddefinitions $end\n#0\n1a\n#1\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"$var wire 1 ! a $end\n", "chybí $enddefinitions"},
        {"$timescale 3 parsecs $end $enddefinitions $end", "$timescale"},
        {"$var wire 8 ! a $end $enddefinitions $end #0", "jednobitový"},
        {"$var wire 1 ! a $end $enddefinitions $end #5 1! #3 0!", "čas jde zpět"},
        {"$var wire 1 ! a $end $enddefinitions $end #0 garbage", "nečekané"},
        {"$var wire 1 ! a $end $enddefinitions $end #0 1! #1 #20000000", "20000000 vzorků"},
        {nine, "má 9 logických kanálů"},
    };
    for (const auto& [text, expected] : cases) {
        std::string error;
        EXPECT_FALSE(ReadVcd(text, {}, "v.vcd", &error)) << expected;
        EXPECT_THAT(error, HasSubstr(expected));
    }
}

} // namespace
} // namespace pravex
