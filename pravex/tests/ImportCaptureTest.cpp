/*
 * Tests the readers for captures from other tools: sigrok session archives and VCD text. It calls
 * ReadSigrokSession and ReadVcd on bytes or text, ImportCapture on files, and TakeImportedCapture
 * to move a result into an Analyzer. Sessions are built in memory with libzip through Zip and
 * Metadata. Round trips go through the project's own exporters into a temporary directory.
 * Refusals are checked by substrings of the Czech messages, so the readers' wording and these
 * tests must change together. ImportOptions select channels by name or number, a sampling rate, a
 * sample limit, or header-only reading.
 */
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

#include <algorithm>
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
    // libzip works on paths, so the archive is written to a temporary file and its bytes are read
    // back.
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
    // One non-ASCII name checks that names survive encoding on the way out and back.
    analyzer.State.Graph.Lines[1].Name = "Čas";
    return analyzer;
}

// The ring capture's five samples, as both exporters write them and the readers return them.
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
    // The rate read back is a whole number of hertz.
    EXPECT_EQ(loaded.State.SampleRate, 961360.0);
    EXPECT_EQ(loaded.State.CaptureLines, InputMode::DataLines);
    for (std::size_t n = 0; n < 8; ++n)
        EXPECT_EQ(loaded.State.Graph.Lines[n].Name, source.State.Graph.Lines[n].Name);
}

// Probes are listed as probe1=D0 onward. An empty rate string omits the samplerate line, and
// unitSize is the number of bytes per sample.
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
    // The two-byte units are read low byte first. The first sample, 0x0200, has D9 set, so it
    // becomes bit 0, giving 0x01. The second, 0x0801, has D0 and D11 set, which become bits 1 and
    // 2, giving 0x06.
    EXPECT_EQ(capture->Samples, (std::vector<std::uint8_t>{0x01, 0x06}));
    EXPECT_EQ(capture->Names, (std::vector<std::string>{"D9", "D0", "D11"}));
    EXPECT_EQ(capture->SampleRate, 1e6);

    // D12 does not exist, 13 is beyond the twelve channels, and "2" names D1 a second time. Each
    // error lists the channels to choose from.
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
    // Each message also names the file in quotes. Rates of 1e300 Hz and 0.000001 Hz are refused as
    // well as text that is not a rate.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"not a zip at all", "je poškozen"},
        {Zip({{"version", "2"}, {"logic-1-1", samples}}), "chybí v něm metadata"},
        {Zip({{"metadata", analogOnly}, {"analog-1-1-1", samples}}), "jen analogové kanály"},
        {Zip({{"metadata", Metadata(3, 1, "")}, {"logic-1-1", samples}}), "neudává vzorkovací frekvenci"},
        {Zip({{"metadata", Metadata(3, 1, "samplerate=fast\n")}, {"logic-1-1", samples}}), "frekvence"},
        {Zip({{"metadata", Metadata(3, 1, "samplerate=1e300 Hz\n")}, {"logic-1-1", samples}}), "frekvence"},
        {Zip({{"metadata", Metadata(3, 1, "samplerate=0.000001 Hz\n")}, {"logic-1-1", samples}}), "frekvence"},
        {Zip({{"metadata", Metadata(3, 0)}, {"logic-1-1", samples}}), "velikost vzorku"},
        {Zip({{"metadata", Metadata(3, 1)}, {"logic-1-1", ""}}), "žádné vzorky"},
    };
    for (const auto& [bytes, expected] : cases) {
        std::string error;
        EXPECT_FALSE(ReadSigrokSession(bytes, {}, "s.sr", &error)) << expected;
        EXPECT_THAT(error, HasSubstr(expected));
        EXPECT_THAT(error, HasSubstr("\"s.sr\""));
    }
}

TEST(ReadSigrokSession, OldSessionsDeclaringMoreProbesThanTheUnitHoldsOpenWithTheBitsPresent)
{
    // An older analyzer's session: 32 probes declared, one byte a sample stored.
    const std::string session = Zip({{"metadata", Metadata(32, 1)}, {"logic-1", std::string("\x01\x02\x80\xFF", 4)}});
    std::string error;
    const auto capture = ReadSigrokSession(session, {}, "old.sr", &error);
    ASSERT_TRUE(capture) << error;
    // One byte per sample holds only eight lines, so the names are cut to D0 to D7, and a note
    // reports the other 24 declared probes.
    EXPECT_EQ(capture->Names, (std::vector<std::string>{"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7"}));
    EXPECT_EQ(capture->Samples, (std::vector<std::uint8_t>{0x01, 0x02, 0x80, 0xFF}));
    ASSERT_EQ(capture->Notes.size(), 1u);
    EXPECT_THAT(capture->Notes[0], HasSubstr("24 kanálů"));
}

TEST(ReadSigrokSession, TakesMoreThanTheCaptureBufferAndRefusesBeyondTheLimitBeforeUnpacking)
{
    // One sample beyond pravex's own largest capture: an import is bounded by memory, not by that.
    const std::size_t beyond = static_cast<std::size_t>(kMaxBufferSize) + 1;
    std::string samples(beyond, '\0');
    samples.back() = '\x05';
    const std::string session = Zip({{"metadata", Metadata(3, 1)}, {"logic-1-1", samples}});
    std::string error;
    auto capture = ReadSigrokSession(session, {}, "big.sr", &error);
    ASSERT_TRUE(capture) << error;
    ASSERT_EQ(capture->Samples.size(), beyond);
    EXPECT_EQ(capture->Samples.back(), 0x05);

    // The block becomes the buffer as it is: no second copy of a large capture.
    Analyzer analyzer;
    const std::uint8_t* block = capture->Samples.data();
    ASSERT_TRUE(TakeImportedCapture(analyzer, std::move(*capture)));
    EXPECT_EQ(analyzer.Settings.BufferSize, static_cast<std::int32_t>(beyond));
    // The same data pointer shows that the vector was moved rather than copied, and it has grown
    // by kBufferMargin in place.
    EXPECT_EQ(analyzer.State.SampleBuffer.data(), block);
    EXPECT_EQ(analyzer.State.SampleBuffer.size(), beyond + kBufferMargin);
    EXPECT_EQ(LogicalSample(analyzer, static_cast<std::int64_t>(beyond)), 0x05);

    // Beyond the limit the message names the size; the members' sizes tell it before any unpacking,
    // so a damaged member does not matter.
    ImportOptions small;
    // The limit is checked against the members' stated sizes, before anything is unpacked.
    small.MaxSamples = 1000;
    EXPECT_FALSE(ReadSigrokSession(session, small, "big.sr", &error));
    EXPECT_THAT(error, HasSubstr("10000001 vzorků (11 MB)"));
    EXPECT_THAT(error, HasSubstr("nejvýše 1000 vzorků"));
}

/// The archive with one byte in the middle of `member`'s packed data changed.
std::string Damaged(std::string archive, std::size_t at)
{
    // XOR with 0x5A always changes the byte.
    archive[at] = static_cast<char>(archive[at] ^ 0x5A);
    return archive;
}

TEST(ReadSigrokSession, HeaderOnlyLeavesTheSamplesPacked)
{
    std::string samples;
    for (int n = 0; n < 200000; ++n)
        samples += static_cast<char>((n * 7919) >> 5);
    // Offset 1000 lies beyond the small metadata member, so the damage falls in the packed
    // samples. A full read fails, while a header-only read still counts 200000 samples from the
    // sizes.
    const std::string session = Damaged(Zip({{"metadata", Metadata(3, 1)}, {"logic-1-1", samples}}), 1000);
    std::string error;
    EXPECT_FALSE(ReadSigrokSession(session, {}, "d.sr", &error));
    EXPECT_THAT(error, HasSubstr("nelze rozbalit"));

    ImportOptions header;
    header.HeaderOnly = true;
    const auto capture = ReadSigrokSession(session, header, "d.sr", &error);
    ASSERT_TRUE(capture) << error;
    EXPECT_EQ(capture->SampleCount, 200000u);
    EXPECT_TRUE(capture->Samples.empty());
    EXPECT_EQ(capture->Names, (std::vector<std::string>{"D0", "D1", "D2"}));
}

TEST(ReadVcd, OurExportReadsBackExactly)
{
    testsupport::TempDir dir("vcd");
    Analyzer source = RingCapture();
    // The VCD timescale is derived from the sample rate, so the rate is set explicitly.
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
$var wire 4 # bus [3:0] $end
$var real 64 % level $end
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
r0.5 %
$end
#20
1!
b1010 #
#30
b1 "
0!
r1.5 %
#50
1!
#60
)";

TEST(ReadVcd, NestedScopesDumpvarsAndUnknownsSampledAtTheSmallestStep)
{
    std::string error;
    const auto capture = ReadVcd(kHandVcd, {}, "h.vcd", &error);
    ASSERT_TRUE(capture) << error;
    // Steps of 10 units of 10 ns: 10 MHz; samples at 0, 10, ..., 50 (60 only ends the dump). Each
    // bit of the vector is a line of its own, the lowest index first; the real is left out.
    EXPECT_DOUBLE_EQ(capture->SampleRate, 1e7);
    EXPECT_EQ(capture->Names, (std::vector<std::string>{"clk", "data[0]", "bus[0]", "bus[1]", "bus[2]", "bus[3]"}));
    // Bits are clk, data[0] and bus[0] to bus[3]. Unknowns read as 0, so #0 and #10 give 0. At
    // #20, clk and bus bits 1 and 3 give 1+8+32 = 0x29. At #30 and #40, data replaces clk, giving
    // 0x2A. At #50, clk is back, giving 0x2B.
    EXPECT_EQ(capture->Samples, (std::vector<std::uint8_t>{0, 0, 0x29, 0x2A, 0x2A, 0x2B}));
    ASSERT_EQ(capture->Notes.size(), 1u);
    EXPECT_THAT(capture->Notes[0], HasSubstr("level (real)"));

    // A chosen rate samples at its own times; a choice of wires keeps their order.
    ImportOptions options;
    options.Rate = 5e6;
    options.Channels = {"data[0]", "clk"};
    const auto slow = ReadVcd(kHandVcd, options, "h.vcd", &error);
    ASSERT_TRUE(slow) << error;
    EXPECT_EQ(slow->SampleRate, 5e6);
    // 5 MHz samples every 20 units, at 0, 20 and 40. With data[0] as bit 0 and clk as bit 1, these
    // give 0, 2 and 1.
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
    // Steps of 30 and 20 share 10 µs, giving 100 kHz. Samples at 0 to 60 µs read 1, 1, 1, 0 (at
    // 30), 0, 1 (at 50) and 1.
    EXPECT_EQ(capture->Samples, (std::vector<std::uint8_t>{1, 1, 1, 0, 0, 1, 1}));

    // Long times (read eight digits at a time), and a grid that shrinks twice as they come.
    const auto fine = ReadVcd("$timescale 1 ps $end $var wire 1 ! a $end $enddefinitions $end #123456789012 1! "
                              "#123456789032 0! #123456789042 1! #123456789047 0!",
                              {}, "fine.vcd", &error);
    ASSERT_TRUE(fine) << error;
    EXPECT_DOUBLE_EQ(fine->SampleRate, 2e11);
    // The steps shrink from 20 to 10 to 5 ps, giving 2e11 Hz. Unlike #60 in the hand-written dump,
    // the change at the last time is kept, so offsets 0 to 35 give eight samples.
    EXPECT_EQ(fine->Samples, (std::vector<std::uint8_t>{1, 1, 1, 1, 0, 0, 1, 0}));
}

TEST(ReadVcd, RefusedDumpsSayWhy)
{
    std::string nine = "$timescale 1 ns $end\n";
    for (int n = 0; n < 9; ++n)
        nine += "$var wire 1 " + std::string(1, static_cast<char>('a' + n)) + " w" + std::to_string(n) + " $end\n";
    // Nine one-bit wires without a choice exceed the eight lines a capture holds.
    nine += "$enddefinitions $end\n#0\n1a\n#1\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"$var wire 1 ! a $end\n", "chybí $enddefinitions"},
        {"$timescale 3 parsecs $end $enddefinitions $end", "$timescale"},
        {"$var real 64 ! a $end $enddefinitions $end #0", "žádný logický signál"},
        {"$var wire 1 ! a $end $enddefinitions $end #5 1! #3 0!", "čas jde zpět"},
        {"$var wire 1 ! a $end $enddefinitions $end #0 garbage", "nečekané"},
        {nine, "má 9 logických kanálů"},
        {"$var wire 1 ! a $end $enddefinitions $end #0 1! #1 b1", "změna bez signálu"},
    };
    for (const auto& [text, expected] : cases) {
        std::string error;
        EXPECT_FALSE(ReadVcd(text, {}, "v.vcd", &error)) << expected;
        EXPECT_THAT(error, HasSubstr(expected));
    }
}

TEST(ReadVcd, ScopedNamesKeepTheShortestSuffixThatTellsThemApart)
{
    const std::string text = "$scope module tb $end $var wire 1 ! clk $end $var wire 1 \" rst $end"
                             " $scope module dut $end $var wire 1 # clk $end"
                             " $scope module core $end $var wire 1 $ clk $end $upscope $end $upscope $end"
                             " $scope module other $end $scope module core $end $var wire 1 % clk $end"
                             " $upscope $end $upscope $end $upscope $end"
                             " $var wire 1 & clk $end $enddefinitions $end #0 1# #1";
    std::string error;
    ImportOptions options;
    options.Channels = {"6", "tb.dut.core.clk", "rst"};
    const auto capture = ReadVcd(text, options, "s.vcd", &error);
    ASSERT_TRUE(capture) << error;
    // Choice 6 is the sixth wire, the top-level clk. A full path is accepted, and each wire is
    // still shown by its shortest distinguishing suffix.
    EXPECT_EQ(capture->Names, (std::vector<std::string>{"clk", "dut.core.clk", "rst"}));

    // Without a choice every wire is taken, by its suffix.
    const auto all = ReadVcd(text, {}, "s.vcd", &error);
    ASSERT_TRUE(all) << error;
    EXPECT_EQ(all->Names,
              (std::vector<std::string>{"tb.clk", "rst", "dut.clk", "dut.core.clk", "other.core.clk", "clk"}));
}

TEST(ReadVcd, ManyWiresAreListedInPartAndSamplesAreCountedWhileReading)
{
    std::string text = "$scope module top $end\n";
    for (int n = 0; n < 100000; ++n)
        text += "$var wire 1 w" + std::to_string(n) + " s" + std::to_string(n) + " $end\n";
    text += "$upscope $end $enddefinitions $end\n#0\n1w99999\n#1\n0w99999\n";
    std::string error;
    EXPECT_FALSE(ReadVcd(text, {}, "m.vcd", &error));
    EXPECT_THAT(error, HasSubstr("má 100000 logických kanálů"));
    // The error lists only the first 40 wires and a count of the rest, which keeps the message
    // under 1000 characters.
    EXPECT_THAT(error, HasSubstr("40 s39 a dalších 99960"));
    EXPECT_LT(error.size(), 1000u);

    ImportOptions options;
    options.Channels = {"s99999", "top.s5"};
    const auto capture = ReadVcd(text, options, "m.vcd", &error);
    ASSERT_TRUE(capture) << error;
    // s99999 becomes bit 0 and follows the dump: 1, then 0. The top.s5 wire never changes, so bit
    // 1 stays 0.
    EXPECT_EQ(capture->Samples, (std::vector<std::uint8_t>{1, 0}));

    // The limit holds while the changes are read: a time far out is refused before any sample is kept.
    options.Channels.clear();
    options.MaxSamples = 1000;
    // #5000 already needs 5001 samples, which exceeds the limit, so the dump is refused before the
    // time of 9000000000 is reached.
    EXPECT_FALSE(ReadVcd("$var wire 1 ! a $end $enddefinitions $end #0 1! #1 0! #5000 1! #9000000000 x!", options,
                         "far.vcd", &error));
    EXPECT_THAT(error, HasSubstr("by měl 5001 vzorků"));
}

TEST(ReadVcd, FilesAreReadInBlocksWithWordsAcrossTheirEdges)
{
    // A million samples of a pseudo-random pattern through our own export: megabytes of changes.
    testsupport::TempDir dir("vcd-blocks");
    Analyzer source;
    source.Settings.BufferSize = 1000000;
    source.State.SampleBuffer.resize(1000000 + kBufferMargin);
    std::uint32_t x = 12345;
    for (std::size_t k = 0; k < 1000000; ++k) {
        x = x * 1103515245u + 12345u;
        // A linear congruential sequence. Every third sample keeps all eight bits, and the rest
        // keep only the low four.
        source.State.SampleBuffer[k] = static_cast<std::uint8_t>((x >> 16) & (k % 3 == 0 ? 0xFF : 0x0F));
    }
    source.State.SampleRate = 1e6;
    std::string error;
    ASSERT_TRUE(WriteVcd(source, InputMode::DataLines, dir / "r.vcd", &error)) << error;
    // A comment word longer than a block in the definitions.
    std::string text = dir.Read("r.vcd");
    // 3 << 20 is three mebibytes of one word, placed in front of the definitions.
    text.insert(0, "$comment " + std::string(3 << 20, 'c') + " $end\n");
    dir.Write("r.vcd", text);
    const auto capture = ImportCapture(dir / "r.vcd", {}, &error);
    ASSERT_TRUE(capture) << error;
    ASSERT_EQ(capture->Samples.size(), 1000000u);
    EXPECT_TRUE(std::equal(capture->Samples.begin(), capture->Samples.end(), source.State.SampleBuffer.begin()));

    ImportOptions header;
    header.HeaderOnly = true;
    const auto counted = ImportCapture(dir / "r.vcd", header, &error);
    ASSERT_TRUE(counted) << error;
    EXPECT_EQ(counted->SampleCount, 1000000u);
    EXPECT_TRUE(counted->Samples.empty());

    EXPECT_FALSE(ImportCapture(dir / "missing.vcd", {}, &error));
    // A file that does not exist is reported as unreadable.
    EXPECT_THAT(error, HasSubstr("nelze přečíst"));
}

} // namespace
} // namespace pravex
