#include <pravex/DecodeResult.h>
#include <pravex/DecoderLibrary.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include <cstdlib>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pravex {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

/// Builds a capture line by line at 1 MHz: each step holds the current levels for some samples.
class Signal
{
public:
    explicit Signal(std::uint8_t idle) : m_state(idle) {}
    void Set(int bit, bool high)
    {
        m_state = static_cast<std::uint8_t>(high ? m_state | (1u << bit) : m_state & ~(1u << bit));
    }
    void Hold(int samples) { m_samples.insert(m_samples.end(), static_cast<std::size_t>(samples), m_state); }
    std::size_t Size() const { return m_samples.size(); }
    CaptureSamples Samples() const
    {
        return CaptureSamples(m_samples.data(), static_cast<std::int64_t>(m_samples.size()), 1);
    }

private:
    std::uint8_t m_state;
    std::vector<std::uint8_t> m_samples;
};

class DecoderLibraryTest : public ::testing::Test
{
protected:
    // The library embeds an interpreter: one start for the whole suite.
    static void SetUpTestSuite()
    {
        ::setenv("SIGROKDECODE_DIR", TEST_DECODERS_DIR, 1);
        s_library = std::make_unique<DecoderLibrary>();
    }
    static void TearDownTestSuite() { s_library.reset(); }
    void SetUp() override { ASSERT_FALSE(s_library->StartError()) << *s_library->StartError(); }

    static std::vector<Annotation> Decode(const std::vector<std::string>& stack, const Signal& signal)
    {
        DecodeRequest request;
        for (const auto& text : stack)
            request.Stack.push_back(*ParseDecoderRequest(text, nullptr));
        TGraph graph;
        graph.Lines[5].Name = "SDA";
        request.Line = [graph](const std::string& name, std::string*) { return LineBit(graph, name); };
        std::string error;
        auto result = s_library->Run(request, signal.Samples(), 1e6, &error);
        EXPECT_TRUE(result) << error;
        return result.value_or(std::vector<Annotation>{});
    }

    static std::string Failure(const std::vector<std::string>& stack)
    {
        DecodeRequest request;
        for (const auto& text : stack)
            request.Stack.push_back(*ParseDecoderRequest(text, nullptr));
        request.Line = [](const std::string& name, std::string*) { return LineBit(TGraph{}, name); };
        Signal idle(0xFF);
        idle.Hold(100);
        std::string error;
        EXPECT_FALSE(s_library->Run(request, idle.Samples(), 1e6, &error)) << stack.front();
        return error;
    }

    /// The first texts of a row's annotations (of one decoder), in order.
    static std::vector<std::string> Texts(const std::vector<Annotation>& items, const std::string& decoder,
                                          const std::string& row)
    {
        std::vector<std::string> texts;
        for (const auto& a : items)
            if (a.Decoder == decoder && a.Row == row && !a.Texts.empty())
                texts.push_back(a.Texts.front());
        return texts;
    }

    static std::unique_ptr<DecoderLibrary> s_library;
};

std::unique_ptr<DecoderLibrary> DecoderLibraryTest::s_library;

TEST_F(DecoderLibraryTest, UartBytesOnAChosenLine)
{
    // 10 000 baud at 1 MHz: 100 samples a bit, 8N1, on d2.
    Signal s(0xFF);
    s.Hold(300);
    std::vector<std::size_t> firstDataBit;
    for (const std::uint8_t byte : {0x48, 0x69}) {
        s.Set(2, false);
        s.Hold(100);
        firstDataBit.push_back(s.Size());
        for (int bit = 0; bit < 8; ++bit) {
            s.Set(2, (byte >> bit) & 1);
            s.Hold(100);
        }
        s.Set(2, true);
        s.Hold(300);
    }
    const auto items = Decode({"uart:rx=d2:baudrate=10000"}, s);
    std::vector<Annotation> data;
    for (const auto& a : items)
        if (a.Row == "rx-data" && a.Texts.front().size() == 2)
            data.push_back(a);
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0].Texts.front(), "48");
    EXPECT_EQ(data[1].Texts.front(), "69");
    // Each byte spans its eight data bits.
    EXPECT_NEAR(static_cast<double>(data[0].Start), static_cast<double>(firstDataBit[0]), 2.0);
    EXPECT_NEAR(static_cast<double>(data[1].End - data[1].Start), 800.0, 4.0);

    // The format is the decoder's own option.
    EXPECT_THAT(Texts(Decode({"uart:rx=d2:baudrate=10000:format=ascii"}, s), "uart", "rx-data"),
                ::testing::IsSupersetOf({"H", "i"}));
}

TEST_F(DecoderLibraryTest, SpiTransferInModeZero)
{
    // clk d0, mosi d1, cs# d3; data taken on the rising edge, MSB first.
    Signal s(0x08);
    s.Hold(50);
    s.Set(3, false);
    s.Hold(10);
    for (const std::uint8_t byte : {0xA5, 0x3C}) {
        for (int bit = 7; bit >= 0; --bit) {
            s.Set(1, (byte >> bit) & 1);
            s.Hold(5);
            s.Set(0, true);
            s.Hold(5);
            s.Set(0, false);
        }
    }
    s.Hold(10);
    s.Set(3, true);
    s.Hold(50);
    const auto items = Decode({"spi:clk=d0:mosi=d1:cs=d3"}, s);
    EXPECT_THAT(Texts(items, "spi", "mosi-data"), ElementsAre("A5", "3C"));
}

TEST_F(DecoderLibraryTest, I2cWriteAndAStackedEeprom)
{
    // scl d1, sda on d5 by its name; 100 kHz at 1 MHz. A write of 0x12 0x34 to address 0x50.
    Signal s(0xFF);
    s.Hold(50);
    s.Set(5, false); // start
    s.Hold(5);
    s.Set(1, false);
    const auto clockBit = [&s](bool high) {
        s.Set(5, high);
        s.Hold(3);
        s.Set(1, true);
        s.Hold(5);
        s.Set(1, false);
        s.Hold(2);
    };
    for (const std::uint8_t byte : {0x50 << 1, 0x12, 0x34}) {
        for (int bit = 7; bit >= 0; --bit)
            clockBit((byte >> bit) & 1);
        clockBit(false); // ACK
    }
    s.Set(5, false); // stop
    s.Hold(3);
    s.Set(1, true);
    s.Hold(3);
    s.Set(5, true);
    s.Hold(50);

    const auto items = Decode({"i2c:scl=d1:sda=SDA"}, s);
    EXPECT_THAT(Texts(items, "i2c", "addr-data"),
                ElementsAre("Start", "Write", "Address write: 50", "ACK", "Data write: 12", "ACK", "Data write: 34",
                            "ACK", "Stop"));

    // Stacked: the EEPROM decoder reads the first data byte as the word address.
    const auto stacked = Decode({"i2c:scl=d1:sda=d5", "eeprom24xx:chip=generic"}, s);
    bool eeprom = false;
    for (const auto& a : stacked)
        eeprom = eeprom || a.Decoder == "eeprom24xx";
    EXPECT_TRUE(eeprom);

    // A decoder that reads the lines after the stack begins one of its own beside it: both decode, and
    // the I²C items are the same as alone.
    const auto beside = Decode({"i2c:scl=d1:sda=d5", "eeprom24xx:chip=generic", "uart:rx=d5:baudrate=100000"}, s);
    EXPECT_EQ(Texts(beside, "i2c", "addr-data"), Texts(items, "i2c", "addr-data"));
    std::set<std::string> decoders;
    for (const auto& a : beside)
        decoders.insert(a.Decoder);
    EXPECT_THAT(decoders, ElementsAre("eeprom24xx", "i2c", "uart"));
}

TEST_F(DecoderLibraryTest, StackRowsHoldEveryAnnotationInTheDecodersOrder)
{
    Signal s(0xFF);
    s.Hold(300);
    s.Set(2, false);
    s.Hold(100);
    s.Set(2, true); // 0xFF after the start bit
    s.Hold(1500);
    const auto uart = s_library->Find("uart");
    const auto i2c = s_library->Find("i2c");
    ASSERT_TRUE(uart && i2c);
    const auto rows = StackRows({*uart, *i2c});
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().Decoder, "uart");
    EXPECT_EQ(rows.back().Decoder, "i2c");
    EXPECT_THAT(rows, ::testing::Contains(AnnotationRowInfo{"uart", "rx-data", "uart: RX"}));
    // Each decoder's rows come first in its own order.
    for (std::size_t r = 0; r < uart->AnnotationRows.size(); ++r)
        EXPECT_EQ(rows[r].Row, uart->AnnotationRows[r].Id);

    const auto items = Decode({"uart:rx=d2:baudrate=10000"}, s);
    ASSERT_FALSE(items.empty());
    for (const auto& a : items) {
        const auto shown = [&a](const AnnotationRowInfo& r) { return r.Decoder == a.Decoder && r.Row == a.Row; };
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), shown)) << a.Row;
    }
}

TEST_F(DecoderLibraryTest, LongCaptureKeepsEveryByteAcrossBlocks)
{
    // A quiet start, then a busy line: the list of annotations has to grow well past what the
    // first blocks suggest, over many blocks handed to the library.
    Signal s(0xFF);
    s.Hold(150'000);
    std::string sent;
    for (int i = 0; i < 400; ++i) {
        const auto byte = static_cast<std::uint8_t>(0x20 + (i * 7) % 0x5F);
        sent += static_cast<char>(byte);
        s.Set(0, false);
        s.Hold(100);
        for (int bit = 0; bit < 8; ++bit) {
            s.Set(0, (byte >> bit) & 1);
            s.Hold(100);
        }
        s.Set(0, true);
        s.Hold(200);
    }
    s.Hold(1000);

    DecodeRequest request;
    request.Stack.push_back(*ParseDecoderRequest("uart:rx=d0:baudrate=10000:format=ascii", nullptr));
    request.Line = [](const std::string& name, std::string*) { return LineBit(TGraph{}, name); };
    std::vector<double> shares;
    std::string error;
    const auto items = s_library->Run(request, s.Samples(), 1e6, &error, [&shares](double share) {
        shares.push_back(share);
        return true;
    });
    ASSERT_TRUE(items) << error;
    EXPECT_TRUE(std::all_of(items->begin(), items->end(), [](const Annotation& a) {
        return a.Decoder == "uart" && !a.Texts.empty() && a.Start <= a.End;
    }));
    std::string received;
    for (const auto& text : Texts(*items, "uart", "rx-data"))
        if (text.size() == 1)
            received += text;
    EXPECT_EQ(received, sent);
    ASSERT_GT(shares.size(), 5u);
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_DOUBLE_EQ(shares.back(), 1.0);
}

TEST_F(DecoderLibraryTest, StreamingGivesWhatRunKeeps)
{
    // Two decoders over several blocks: the annotations one at a time, as Run keeps them, in order.
    Signal s(0xFF);
    s.Hold(70'000);
    for (const std::uint8_t byte : {0x31, 0x32}) {
        s.Set(0, false);
        s.Set(3, false);
        s.Hold(100);
        for (int bit = 0; bit < 8; ++bit) {
            s.Set(0, (byte >> bit) & 1);
            s.Set(3, (~byte >> bit) & 1);
            s.Hold(100);
        }
        s.Set(0, true);
        s.Set(3, true);
        s.Hold(70'000);
    }
    DecodeRequest request;
    request.Stack = {*ParseDecoderRequest("uart:rx=d0:baudrate=10000", nullptr),
                     *ParseDecoderRequest("uart:rx=d3:baudrate=10000", nullptr)};
    request.Line = [](const std::string& name, std::string*) { return LineBit(TGraph{}, name); };
    std::string error;
    const auto kept = s_library->Run(request, s.Samples(), 1e6, &error);
    ASSERT_TRUE(kept) << error;
    std::vector<Annotation> streamed;
    ASSERT_TRUE(s_library->Stream(
        request, s.Samples(), 1e6, [&streamed](const Annotation& a) { streamed.push_back(a); }, &error))
        << error;
    ASSERT_EQ(streamed.size(), kept->size());
    EXPECT_GT(streamed.size(), 20u);
    for (std::size_t i = 0; i < kept->size(); ++i) {
        const Annotation& a = (*kept)[i];
        const Annotation& b = streamed[i];
        EXPECT_TRUE(a.Start == b.Start && a.End == b.End && a.Instance == b.Instance && a.Row == b.Row &&
                    a.Texts == b.Texts)
            << i;
    }
    EXPECT_THAT(Texts(streamed, "uart", "rx-data"), ::testing::IsSupersetOf({"31", "32", "CE", "CD"}));
}

TEST_F(DecoderLibraryTest, BadStacksSayWhatIsWrong)
{
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"nosuch:rx=d0"}, "Dekodér \"nosuch\" není nainstalován."},
        {{"../uart"}, "není nainstalován"},
        {{"i2c:scl=d1"}, "chybí povinný kanál sda"},
        {{"uart:rx=d9"}, "Linka \"d9\" pro kanál rx"},
        {{"uart:rx=d0:parity=sometimes"}, "může být: none, odd, even"},
        {{"uart:rx=d0:baudrate=fast"}, "chce číslo"},
        {{"uart:rx=d0:speed=9600"}, "nemá kanál ani volbu \"speed\""},
        {{"eeprom24xx"}, "eeprom24xx nečte logické linky"},
        {{"uart:rx=d0:stop_bits=3"}, "může být: 0, 0.5, 1, 1.5."},
    };
    for (const auto& [stack, expected] : cases)
        EXPECT_THAT(Failure(stack), HasSubstr(expected)) << stack.front();
}

TEST_F(DecoderLibraryTest, ADecodersPythonErrorComesWithItsWholeTraceback)
{
    // The test decoder raises forty calls deep at the first edge: a traceback of some thousands of bytes,
    // written by the decoder's thread.
    Signal s(0xFF);
    s.Hold(100);
    s.Set(0, false);
    s.Hold(100);
    DecodeRequest request;
    request.Stack.push_back(*ParseDecoderRequest("pvxraise:data=d0", nullptr));
    request.Line = [](const std::string& name, std::string*) { return LineBit(TGraph{}, name); };
    std::string error;
    ASSERT_FALSE(s_library->Run(request, s.Samples(), 1e6, &error));
    EXPECT_THAT(error, HasSubstr("Dekodér selhal"));
    EXPECT_THAT(error, HasSubstr("Traceback (most recent call last):"));
    EXPECT_THAT(error, HasSubstr("in deeper"));
    EXPECT_THAT(error, ::testing::EndsWith("ValueError: the end of a long way down"));
}

TEST_F(DecoderLibraryTest, RatesOutsideWhatCanBeDecodedAreRefused)
{
    DecodeRequest request;
    request.Stack.push_back(*ParseDecoderRequest("uart:rx=d0", nullptr));
    request.Line = [](const std::string& name, std::string*) { return LineBit(TGraph{}, name); };
    Signal idle(0xFF);
    idle.Hold(100);
    // 1e300 once went through an undefined conversion, 1e-6 was decoded as 1 Hz.
    for (const double rate : {1e300, 1e-6, 0.5, 100.1e9}) {
        std::string error;
        EXPECT_FALSE(s_library->Run(request, idle.Samples(), rate, &error)) << rate;
        EXPECT_THAT(error, HasSubstr("je mimo rozsah, který lze dekódovat (1 Hz až 100 GHz)")) << rate;
    }
    for (const double rate : {1.0, 100e9}) {
        std::string error;
        EXPECT_TRUE(s_library->Run(request, idle.Samples(), rate, &error)) << rate << ": " << error;
    }
}

TEST_F(DecoderLibraryTest, TwoOfOneDecoderDecodeSideBySide)
{
    // "A" on d0 and "B" on d4 at 10 000 baud, the second byte later than the first; numbers in options
    // are taken by value.
    Signal s(0xFF);
    s.Hold(300);
    const auto send = [&s](int bit, std::uint8_t byte) {
        s.Set(bit, false);
        s.Hold(100);
        for (int i = 0; i < 8; ++i) {
            s.Set(bit, (byte >> i) & 1);
            s.Hold(100);
        }
        s.Set(bit, true);
        s.Hold(300);
    };
    send(0, 'A');
    send(4, 'B');
    const auto items =
        Decode({"uart:rx=d0:baudrate=10000.0:format=ascii", "uart:rx=d4:baudrate=1e4:format=ascii:stop_bits=1.0"}, s);
    std::vector<std::string> first;
    std::vector<std::string> second;
    for (const auto& a : items) {
        if (a.Row != "rx-data" || a.Texts.front().size() != 1)
            continue;
        (a.Instance == 0 ? first : second).push_back(a.Texts.front());
        EXPECT_LT(a.Instance, 2u);
    }
    EXPECT_THAT(first, ElementsAre("A"));
    EXPECT_THAT(second, ElementsAre("B"));
    EXPECT_THAT(InstanceNames({{"uart", {}}, {"i2c", {}}, {"uart", {}}}), ElementsAre("uart-1", "i2c-1", "uart-2"));

    // Each has its own rows, named apart.
    const auto uart = s_library->Find("uart");
    ASSERT_TRUE(uart);
    const auto rows = StackRows({*uart, *uart});
    EXPECT_THAT(rows, ::testing::Contains(AnnotationRowInfo{"uart", "rx-data", "uart-1: RX", 0}));
    EXPECT_THAT(rows, ::testing::Contains(AnnotationRowInfo{"uart", "rx-data", "uart-2: RX", 1}));
}

TEST(ParseDecoderRequest, SplitsIdChannelsAndOptions)
{
    const auto spec = ParseDecoderRequest("uart:rx=d0:baudrate=9600:format=", nullptr);
    ASSERT_TRUE(spec);
    EXPECT_EQ(spec->Decoder, "uart");
    EXPECT_THAT(spec->Settings, ElementsAre(std::pair<std::string, std::string>{"rx", "d0"},
                                            std::pair<std::string, std::string>{"baudrate", "9600"},
                                            std::pair<std::string, std::string>{"format", ""}));
    std::string error;
    for (const char* bad : {"", ":rx=d0", "uart:rx", "uart:=d0"})
        EXPECT_FALSE(ParseDecoderRequest(bad, &error)) << bad;
}

TEST(LineBit, DataAndStatusNamesAndTheCapturesOwn)
{
    TGraph graph;
    graph.Lines[6].Name = "CLK";
    EXPECT_EQ(LineBit(graph, "d0"), 0);
    EXPECT_EQ(LineBit(graph, "D7"), 7);
    EXPECT_EQ(LineBit(graph, "busy"), 7);
    EXPECT_EQ(LineBit(graph, "Err"), 3);
    EXPECT_EQ(LineBit(graph, "CLK"), 6);
    EXPECT_EQ(LineBit(graph, "d8"), std::nullopt);
    EXPECT_EQ(LineBit(graph, ""), std::nullopt);
}

TEST(FindLine, TheFilesChannelNamesComeFirstAndAmbiguityIsRefused)
{
    // A 16-channel file's D8 and D0 taken in that order: line d0 holds D8, d1 holds D0, d2.. hold nothing.
    TGraph swapped;
    swapped.Lines[0].Name = "D8";
    swapped.Lines[1].Name = "D0";
    TGraph taken; // --channels D3,D8
    taken.Lines[0].Name = "D3";
    taken.Lines[1].Name = "D8";
    TGraph own; // one of ours: every line held, a line named by the user
    own.Lines[6].Name = "CLK";
    struct Case
    {
        const TGraph* Graph;
        std::uint8_t Held;
        const char* Name;
        std::optional<int> Bit;
        const char* Error;
    };
    const Case cases[] = {
        {&swapped, 0x03, "D8", 0, ""},
        {&swapped, 0x03, "d1", 1, ""},
        {&swapped, 0x03, "#1", 1, ""},
        {&swapped, 0x03, "D0", std::nullopt,
         "Jméno \"D0\" je nejednoznačné: kanál D0 záznamu je na lince d1 (zadejte d1), linka d0 nese kanál D8 "
         "(zadejte D8)."},
        {&swapped, 0x03, "d2", std::nullopt, ""}, // a line that holds no channel
        {&taken, 0x03, "D3", 0, ""},
        {&taken, 0x03, "D8", 1, ""},
        {&own, 0xFF, "CLK", 6, ""},
        {&own, 0xFF, "busy", 7, ""},
        {&own, 0xFF, "D7", 7, ""},
        {&own, 0xFF, "#8", std::nullopt, ""},
        {&own, 0xFF, "", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        std::string error = "stale";
        EXPECT_EQ(FindLine(*c.Graph, c.Held, c.Name, &error), c.Bit) << c.Name;
        EXPECT_EQ(error, c.Error) << c.Name;
    }
    // Where even the line's own names are taken, its number still says it.
    TGraph crossed; // a VCD's d1 and d0 taken in that order
    crossed.Lines[0].Name = "d1";
    crossed.Lines[1].Name = "d0";
    std::string error;
    EXPECT_EQ(FindLine(crossed, 0x03, "d0", &error), std::nullopt);
    EXPECT_THAT(error, HasSubstr("na lince d1 (zadejte #1), linka d0 nese kanál d1 (zadejte #0)"));
    EXPECT_EQ(FindLine(crossed, 0x03, "#1", &error), 1);
}

} // namespace
} // namespace pravex
