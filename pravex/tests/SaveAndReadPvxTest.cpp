/*
 * Tests write captures to .pvx files and read them back. A file is a 200-byte header followed by
 * 5-byte records, each a sample value and a little-endian 32-bit run count. The helpers build
 * analyzers with a filled buffer, and read or patch header fields as little-endian integers so
 * that single fields can be checked or damaged. The fixture gives each test a temporary folder and
 * a RecordingPrompts, and wraps ReadCapture with a context. The cases cover the header layout, the
 * run-length records, round trips into other buffer sizes, the exact-rate and line tags in the
 * header's spare bytes, refused files that must change nothing, the colour question, and saves
 * that fail or must not be made.
 */
#include "CommaLocale.h"
#include "RecordingPrompts.h"
#include <pravex/SaveAndReadPvx.h>
#include <pravex/TracePaint.h>
#include <testing/TempDir.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <iterator>
#include <new>

#include <sys/resource.h>

namespace pravex {
namespace {

// The buffer includes kBufferMargin, like a real one. The 750000 Hz rate fits the header's rate
// field, so no rate tag is written unless a test changes it.
Analyzer MakeAnalyzer(std::int32_t size, std::uint8_t fill)
{
    Analyzer analyzer;
    analyzer.Settings.BufferSize = size;
    analyzer.State.SampleBuffer.assign(static_cast<std::size_t>(size) + kBufferMargin, fill);
    analyzer.State.SampleRate = 750000.0;
    return analyzer;
}

// Assembled from the highest byte at offset + 3 down to offset, so the bytes 40 42 0F 00 give
// 0x000F4240 = 1000000.
std::int32_t Int32At(const std::string& bytes, std::size_t offset)
{
    std::uint32_t u = 0;
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
    return static_cast<std::int32_t>(u);
}

// The inverse of Int32At: byte i gets bits 8i to 8i + 7, lowest byte first.
void SetInt32(std::string& bytes, std::size_t offset, std::int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + static_cast<std::size_t>(i)] =
            static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
}

class PvxTest : public ::testing::Test
{
protected:
    ReadResult Read(Analyzer& analyzer, const std::filesystem::path& path, bool takeColors = false)
    {
        // The flag takes the file's colours without asking, as a file opened at start-up does. The
        // empty third member is the allocation hook, which the out-of-memory test replaces.
        ReadCaptureContext context{prompts, takeColors, {}};
        return ReadCapture(analyzer, path, context);
    }

    testsupport::TempDir dir;
    test::RecordingPrompts prompts;
};

TEST_F(PvxTest, ConstantCaptureIsHeaderAndOneRecord)
{
    const Analyzer analyzer = MakeAnalyzer(1000000, 255);
    ASSERT_TRUE(WriteCapture(analyzer, dir / "c.pvx", prompts));
    const std::string bytes = testsupport::ReadFile(dir / "c.pvx");
    // A million identical samples make one run, so the file is the header plus a single record:
    // its value at 200 and its count at 201.
    ASSERT_EQ(bytes.size(), 205u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[200]), 255);
    EXPECT_EQ(Int32At(bytes, 201), 1000000);
}

TEST_F(PvxTest, AlternatingCaptureIsOneRecordASample)
{
    Analyzer analyzer = MakeAnalyzer(1001, 0);
    for (std::size_t i = 0; i < 1001; ++i)
        analyzer.State.SampleBuffer[i] = static_cast<std::uint8_t>(i % 2 ? 0x55 : 0xAA);
    ASSERT_TRUE(WriteCapture(analyzer, dir / "a.pvx", prompts));
    const std::string bytes = testsupport::ReadFile(dir / "a.pvx");
    // No two neighbours are equal, so each sample gets its own record with count 1, and the second
    // record starts at 205.
    ASSERT_EQ(bytes.size(), 200u + 5u * 1001u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[205]), 0x55);
    EXPECT_EQ(Int32At(bytes, 206), 1);
}

TEST_F(PvxTest, HeaderLayout)
{
    Analyzer analyzer = MakeAnalyzer(100000, 0);
    analyzer.State.SampleRate = 1234567.891;
    analyzer.State.RingStart = 4242;
    analyzer.State.Graph.Background = 0x00C0C0C0;
    analyzer.State.CursorColor = 0x80000001;
    analyzer.State.Graph.Lines[0].Name = "ABCDEFGHIJKL"; // cut to nine
    analyzer.State.Graph.Lines[1].Name = "Čas";          // CP1250 bytes
    analyzer.State.Graph.Lines[7].Name = "Ж";            // not in CP1250
    for (std::size_t n = 0; n < 8; ++n)
        analyzer.State.Graph.Lines[n].Color = static_cast<TColor>(0x010203 * (n + 1));

    const std::string h = BuildPvxHeader(analyzer);
    ASSERT_EQ(h.size(), 200u);
    EXPECT_EQ(h.substr(0, 6), "pravex");
    // Field offsets: signature 0 to 5, size 6, rate 10, eight 9-byte names from 14, eight colours
    // from 86, background 118, cursor colour 122, ring start 126, 69 spare bytes from 130, and the
    // end mark at 199.
    EXPECT_EQ(Int32At(h, 6), 100000);
    // The rate is stored in hundredths of a hertz: 1234567.891 * 100 keeps the integer part
    // 123456789.
    EXPECT_EQ(Int32At(h, 10), 123456789);
    EXPECT_EQ(h.substr(14, 9), "ABCDEFGHI");
    EXPECT_EQ(h.substr(23, 9), "\xC8"
                               "as      ");
    // Names are padded with blanks to nine bytes; a character outside CP1250 becomes '?'.
    EXPECT_EQ(h.substr(77, 9), "?        ");
    for (std::size_t n = 0; n < 8; ++n)
        EXPECT_EQ(Int32At(h, 86 + 4 * n), static_cast<std::int32_t>(0x010203 * (n + 1)));
    EXPECT_EQ(Int32At(h, 118), 0x00C0C0C0);
    EXPECT_EQ(static_cast<std::uint32_t>(Int32At(h, 122)), 0x80000001u);
    EXPECT_EQ(Int32At(h, 126), 4242);
    EXPECT_EQ(h.substr(130, 69), std::string(69, ' '));
    EXPECT_EQ(h[199], 'x');
}

TEST_F(PvxTest, TriggeredCaptureRoundTripsIntoAnotherBufferSize)
{
    Analyzer saved = MakeAnalyzer(100000, 0);
    for (std::size_t i = 0; i < 100000; ++i)
        saved.State.SampleBuffer[i] = static_cast<std::uint8_t>((i / 7) & 0xFF);
    saved.State.RingStart = 61234;
    saved.State.Graph.Lines[2].Name = "Data  "; // trailing blanks are not kept
    saved.State.Graph.Lines[4].Name = "TX";
    ASSERT_TRUE(WriteCapture(saved, dir / "t.pvx", prompts));

    Analyzer opened = MakeAnalyzer(1000000, 255);
    // Opening replaces the current buffer size with the file's and resizes the buffer to that size
    // plus the margin. Comparing logical samples every 997 positions checks that the ring start
    // travels with the data.
    ASSERT_EQ(Read(opened, dir / "t.pvx", true), ReadResult::Loaded);
    EXPECT_EQ(opened.Settings.BufferSize, 100000);
    EXPECT_EQ(opened.State.SampleBuffer.size(), 100000u + kBufferMargin);
    EXPECT_EQ(opened.State.RingStart, 61234);
    EXPECT_DOUBLE_EQ(opened.State.SampleRate, 750000.0);
    for (std::int64_t k = 1; k <= 100000; k += 997)
        ASSERT_EQ(LogicalSample(opened, k), LogicalSample(saved, k)) << k;
    EXPECT_EQ(opened.State.Graph.Lines[2].Name, "Data");
    EXPECT_EQ(opened.State.Graph.Lines[4].Name, "TX");
    EXPECT_TRUE(prompts.ColorQuestions.empty());
    EXPECT_TRUE(prompts.Errors.empty());
}

TEST_F(PvxTest, RateAboveTheFieldIsKeptExactly)
{
    Analyzer saved = MakeAnalyzer(100, 1);
    saved.State.SampleRate = 812345678.25; // x100 does not fit 32 bits
    ASSERT_TRUE(WriteCapture(saved, dir / "fast.pvx", prompts));
    const std::string bytes = testsupport::ReadFile(dir / "fast.pvx");
    // 812345678.25 * 100 is beyond INT32_MAX, so the field saturates; the exact value is still
    // read back, from the spare bytes.
    EXPECT_EQ(Int32At(bytes, 10), INT32_MAX);
    EXPECT_EQ(bytes[199], 'x');

    Analyzer opened = MakeAnalyzer(100, 0);
    ASSERT_EQ(Read(opened, dir / "fast.pvx", true), ReadResult::Loaded);
    EXPECT_EQ(opened.State.SampleRate, 812345678.25);
}

TEST_F(PvxTest, LineModeIsRecordedBesideTheExactRate)
{
    const struct
    {
        double Rate;
        std::optional<InputMode> Lines;
        const char* Spare;
    } cases[] = {
        {812345678.25, InputMode::StatusLines, "rate=812345678.25 lines=status"},
        {1000.0, InputMode::DataLines, "lines=data"},
        {812345678.25, std::nullopt, "rate=812345678.25 "},
        {1000.0, std::nullopt, ""},
    };
    // A rate tag is written only when the rate field cannot hold the rate, and a line tag only
    // when the capture's lines are known. Each tag ends with a blank, except the last one in the
    // area, which ends at the padding.
    for (const auto& c : cases) {
        Analyzer saved = MakeAnalyzer(100, 1);
        saved.State.SampleRate = c.Rate;
        saved.State.CaptureLines = c.Lines;
        ASSERT_TRUE(WriteCapture(saved, dir / "l.pvx", prompts));
        const std::string bytes = testsupport::ReadFile(dir / "l.pvx");
        std::string spare = c.Spare;
        spare.resize(69, ' ');
        EXPECT_EQ(bytes.substr(130, 69), spare);

        for (InputMode settings : {InputMode::StatusLines, InputMode::DataLines}) {
            Analyzer opened = MakeAnalyzer(100, 0);
            opened.Settings.Input = settings;
            // Starting from DataLines shows that a file without a line tag resets CaptureLines to
            // nothing.
            opened.State.CaptureLines = InputMode::DataLines; // a file that does not say clears it
            ASSERT_EQ(Read(opened, dir / "l.pvx", true), ReadResult::Loaded);
            EXPECT_EQ(opened.State.SampleRate, c.Rate);
            EXPECT_EQ(opened.State.CaptureLines, c.Lines) << c.Spare;
            // The window shows the lines the file records, whatever the settings sample; the next capture
            // is the settings' again.
            EXPECT_EQ(ShownLines(opened), c.Lines.value_or(settings)) << c.Spare;
            // Incrementing CaptureSerial stands for a new capture, after which the shown lines
            // follow the settings.
            ++opened.State.CaptureSerial;
            EXPECT_EQ(ShownLines(opened), settings);
        }
    }
    // A damaged tag is passed over like any unknown one.
    Analyzer saved = MakeAnalyzer(100, 1);
    ASSERT_TRUE(WriteCapture(saved, dir / "d.pvx", prompts));
    std::string bytes = testsupport::ReadFile(dir / "d.pvx");
    // "status" runs straight into "xrate=" with no blank, so neither tag is recognised.
    bytes.replace(130, 18, "lines=statusxrate=");
    testsupport::WriteFile(dir / "d.pvx", bytes);
    Analyzer opened = MakeAnalyzer(100, 0);
    ASSERT_EQ(Read(opened, dir / "d.pvx", true), ReadResult::Loaded);
    EXPECT_EQ(opened.State.CaptureLines, std::nullopt);
}

TEST_F(PvxTest, ExactRateIsReadBackUnderACommaLocale)
{
    // Under a comma locale a locale-dependent parse would stop at the '.', so reading the exact
    // rate back shows the rate tag is parsed without the locale.
    test::CommaLocale locale;
    if (!locale.Ok())
        GTEST_SKIP() << "no locale with a decimal comma";
    Analyzer saved = MakeAnalyzer(100, 1);
    saved.State.SampleRate = 812345678.25;
    ASSERT_TRUE(WriteCapture(saved, dir / "fast.pvx", prompts));
    Analyzer opened = MakeAnalyzer(100, 0);
    ASSERT_EQ(Read(opened, dir / "fast.pvx", true), ReadResult::Loaded);
    EXPECT_EQ(opened.State.SampleRate, 812345678.25);
}

TEST_F(PvxTest, RefusedFilesChangeNothing)
{
    Analyzer good = MakeAnalyzer(100, 7);
    ASSERT_TRUE(WriteCapture(good, dir / "good.pvx", prompts));
    const std::string valid = testsupport::ReadFile(dir / "good.pvx");
    ASSERT_EQ(valid.size(), 205u);

    const auto patched = [&](auto change) {
        std::string bytes = valid;
        change(bytes);
        return bytes;
    };
    const struct
    {
        const char* What;
        std::string Bytes;
        ReadResult Expected;
    } cases[] = {
        {"204 bytes", valid.substr(0, 204), ReadResult::Damaged},
        {"206 bytes", valid + "z", ReadResult::Damaged},
        {"header only", valid.substr(0, 200), ReadResult::Damaged},
        {"signature", patched([](std::string& b) { b[0] = 'P'; }), ReadResult::Foreign},
        {"end mark", patched([](std::string& b) { b[199] = 'y'; }), ReadResult::Damaged},
        {"size 0", patched([](std::string& b) { SetInt32(b, 6, 0); }), ReadResult::Damaged},
        {"size too big", patched([](std::string& b) { SetInt32(b, 6, 10000001); }), ReadResult::Damaged},
        {"ring start 0", patched([](std::string& b) { SetInt32(b, 126, 0); }), ReadResult::Damaged},
        {"ring start past end", patched([](std::string& b) { SetInt32(b, 126, 101); }), ReadResult::Damaged},
        {"rate 0", patched([](std::string& b) { SetInt32(b, 10, 0); }), ReadResult::Damaged},
        {"rate negative", patched([](std::string& b) { SetInt32(b, 10, -5); }), ReadResult::Damaged},
    };
    for (const auto& c : cases) {
        testsupport::WriteFile(dir / "bad.pvx", c.Bytes);
        Analyzer analyzer = MakeAnalyzer(1000, 3);
        analyzer.State.RingStart = 17;
        const auto before = analyzer.State.SampleBuffer;
        // A fresh recorder per case, so exactly one prompt can be required for each case.
        prompts = {};
        EXPECT_EQ(Read(analyzer, dir / "bad.pvx", true), c.Expected) << c.What;
        const std::string quoted = "\"" + (dir / "bad.pvx").string() + "\"";
        if (c.Expected == ReadResult::Damaged) {
            ASSERT_EQ(prompts.Errors.size(), 1u) << c.What;
            EXPECT_EQ(prompts.Errors[0], "Soubor " + quoted + " je poškozen!");
        } else {
            ASSERT_EQ(prompts.Messages.size(), 1u) << c.What;
            EXPECT_EQ(prompts.Messages[0], "Soubor " + quoted + " není souborem programu Pravex!!!");
        }
        // Whatever the refusal, size, ring start, rate and every buffer byte must be as before the
        // read.
        EXPECT_EQ(analyzer.Settings.BufferSize, 1000) << c.What;
        EXPECT_EQ(analyzer.State.RingStart, 17) << c.What;
        EXPECT_EQ(analyzer.State.SampleRate, 750000.0) << c.What;
        EXPECT_EQ(analyzer.State.SampleBuffer, before) << c.What;
    }
}

TEST_F(PvxTest, MissingFileDoesNothing)
{
    Analyzer analyzer = MakeAnalyzer(10, 3);
    EXPECT_EQ(Read(analyzer, dir / "none.pvx"), ReadResult::Missing);
    EXPECT_TRUE(prompts.Errors.empty());
    EXPECT_TRUE(prompts.Messages.empty());
    // A missing file is reported only through the result: no prompt and no repaint.
    EXPECT_EQ(prompts.Repaints, 0);
}

TEST_F(PvxTest, RecordsFillSlotsAndDropTheExcess)
{
    Analyzer source = MakeAnalyzer(10, 0);
    std::string bytes = BuildPvxHeader(source);
    // Four spaces in the ring start field are read as ring start 1.
    SetInt32(bytes, 126, 0x20202020); // an older writer: ring start of four spaces
    const auto record = [&](std::uint8_t value, std::int32_t count) {
        bytes += static_cast<char>(value);
        std::string c(4, '\0');
        SetInt32(c, 0, count);
        bytes += c;
    };
    record(1, 3);
    record(2, 0);  // writes nothing
    record(3, -4); // writes nothing
    record(4, 2);
    // Counts of 0 and -4 store nothing, so after 3 + 2 slots the last run is cut to the 5 that
    // remain.
    record(5, 1000); // only 5 slots left
    testsupport::WriteFile(dir / "r.pvx", bytes);

    Analyzer analyzer = MakeAnalyzer(10, 9);
    analyzer.State.RingStart = 5;
    ASSERT_EQ(Read(analyzer, dir / "r.pvx", true), ReadResult::Loaded);
    EXPECT_EQ(analyzer.State.RingStart, 1);
    const std::vector<std::uint8_t> expected{1, 1, 1, 4, 4, 5, 5, 5, 5, 5};
    EXPECT_EQ(std::vector<std::uint8_t>(analyzer.State.SampleBuffer.begin(), analyzer.State.SampleBuffer.begin() + 10),
              expected);

    // Records that stop short leave the remaining slots as they were.
    bytes.resize(200 + 5);
    testsupport::WriteFile(dir / "short.pvx", bytes);
    Analyzer partial = MakeAnalyzer(10, 9);
    ASSERT_EQ(Read(partial, dir / "short.pvx", true), ReadResult::Loaded);
    EXPECT_EQ(partial.State.SampleBuffer[2], 1);
    EXPECT_EQ(partial.State.SampleBuffer[3], 9);
}

TEST_F(PvxTest, DifferingColoursAskUnlessStartedWithAFile)
{
    Analyzer saved = MakeAnalyzer(50, 0);
    saved.State.Graph.Lines[6].Color = 0x00FF00;
    saved.State.Graph.Lines[6].Name = "SDA";
    saved.State.CursorColor = 0x123456;
    ASSERT_TRUE(WriteCapture(saved, dir / "c.pvx", prompts));

    Analyzer same = MakeAnalyzer(50, 0);
    same.State.Graph = saved.State.Graph;
    same.State.CursorColor = saved.State.CursorColor;
    // Matching colours are loaded without a question.
    ASSERT_EQ(Read(same, dir / "c.pvx"), ReadResult::Loaded);
    EXPECT_TRUE(prompts.ColorQuestions.empty());

    Analyzer keep = MakeAnalyzer(50, 0);
    prompts.ColorAnswer = false;
    ASSERT_EQ(Read(keep, dir / "c.pvx"), ReadResult::Loaded);
    ASSERT_EQ(prompts.ColorQuestions.size(), 1u);
    // The third line of the question asks whether to load the file's colours.
    EXPECT_EQ(prompts.ColorQuestions[0][2], "Mám načíst barvy z tohoto souboru?");
    // Refusing keeps the fresh analyzer's colour and its empty name, so line names are taken or
    // kept together with the colours.
    EXPECT_EQ(keep.State.Graph.Lines[6].Color, 0xFF0000u);
    EXPECT_EQ(keep.State.Graph.Lines[6].Name, "");

    Analyzer take = MakeAnalyzer(50, 0);
    prompts.ColorAnswer = true;
    ASSERT_EQ(Read(take, dir / "c.pvx"), ReadResult::Loaded);
    EXPECT_EQ(take.State.Graph.Lines[6].Color, 0x00FF00u);
    EXPECT_EQ(take.State.Graph.Lines[6].Name, "SDA");
    EXPECT_EQ(take.State.CursorColor, 0x123456u);

    Analyzer startup = MakeAnalyzer(50, 0);
    prompts.ColorQuestions.clear();
    ASSERT_EQ(Read(startup, dir / "c.pvx", true), ReadResult::Loaded);
    EXPECT_TRUE(prompts.ColorQuestions.empty());
    EXPECT_EQ(startup.State.Graph.Lines[6].Name, "SDA");
}

TEST_F(PvxTest, WriteErrorIsReported)
{
    const Analyzer analyzer = MakeAnalyzer(10, 0);
    // The folder does not exist, so the save fails; the error names the file.
    EXPECT_FALSE(WriteCapture(analyzer, dir / "no-such-folder" / "x.pvx", prompts));
    ASSERT_EQ(prompts.Errors.size(), 1u);
    EXPECT_NE(prompts.Errors[0].find("x.pvx"), std::string::npos);
}

TEST_F(PvxTest, ACaptureLongerThanOurFilesReadBackIsNotSavedAsOne)
{
    // An import may exceed the largest buffer; a .pvx of it could not be opened again.
    const Analyzer imported = MakeAnalyzer(kMaxBufferSize + 1, 0);
    // kMaxBufferSize + 1 is 10000001 samples. The save is refused before any file is created, and
    // the error suggests exporting as .sr or .vcd instead.
    EXPECT_FALSE(WriteCapture(imported, dir / "long.pvx", prompts));
    ASSERT_EQ(prompts.Errors.size(), 1u);
    EXPECT_NE(prompts.Errors[0].find("10000001 vzorků"), std::string::npos);
    EXPECT_NE(prompts.Errors[0].find(".sr nebo .vcd"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "long.pvx"));
}

TEST_F(PvxTest, RunningOutOfMemoryWhileReadingSaysSoAndChangesNothing)
{
    const Analyzer saved = MakeAnalyzer(20, 0x42);
    ASSERT_TRUE(WriteCapture(saved, dir / "c.pvx", prompts));
    Analyzer analyzer = MakeAnalyzer(10, 0x11);
    // The hook throws as soon as it is called, so the read ends with NoMemory and the analyzer
    // keeps its 10-sample buffer.
    ReadCaptureContext context{prompts, true, []() -> bool { throw std::bad_alloc(); }};
    EXPECT_EQ(ReadCapture(analyzer, dir / "c.pvx", context), ReadResult::NoMemory);
    EXPECT_EQ(prompts.Messages, std::vector<std::string>{"Málo paměti pro alokaci bufferu!"});
    EXPECT_EQ(analyzer.Settings.BufferSize, 10);
    EXPECT_EQ(analyzer.State.SampleBuffer, std::vector<std::uint8_t>(10 + kBufferMargin, 0x11));
}

TEST_F(PvxTest, FailedSaveKeepsThePreviousFile)
{
    const Analyzer old = MakeAnalyzer(10, 0x11);
    ASSERT_TRUE(WriteCapture(old, dir / "c.pvx", prompts));
    const std::string before = testsupport::ReadFile(dir / "c.pvx");

    // A file-size limit makes the larger capture's write fail half-way (EFBIG, with SIGXFSZ ignored).
    Analyzer alternating = MakeAnalyzer(1000, 0);
    for (std::size_t i = 0; i < 1000; i += 2)
        alternating.State.SampleBuffer[i] = 1;
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit tight = saved;
    // 1000 bytes is more than the old 205-byte file but less than the 200 + 5 * 1000 bytes of the
    // new one.
    tight.rlim_cur = 1000;
    // SIGXFSZ would end the process by default; ignoring it turns the oversized write into an
    // error that WriteCapture can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    const bool written = WriteCapture(alternating, dir / "c.pvx", prompts);
    // The limit and the handler are restored before any assertion, so a failing check cannot leave
    // later tests under the 1000-byte limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    ASSERT_EQ(prompts.Errors.size(), 1u);
    EXPECT_NE(prompts.Errors[0].find("c.pvx"), std::string::npos);
    // The old file is byte-for-byte intact, and no temporary file is left beside it.
    EXPECT_EQ(testsupport::ReadFile(dir / "c.pvx"), before);
    // Nothing but the capture is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);

    // Without the limit the same save replaces the file and keeps its permissions.
    std::filesystem::permissions(dir / "c.pvx",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_TRUE(WriteCapture(alternating, dir / "c.pvx", prompts));
    EXPECT_EQ(std::filesystem::file_size(dir / "c.pvx"), 200u + 5u * 1000u);
    EXPECT_EQ(std::filesystem::status(dir / "c.pvx").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

} // namespace
} // namespace pravex
