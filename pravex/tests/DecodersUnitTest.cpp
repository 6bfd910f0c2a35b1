#include "DecoderFixtures.h"
#include <pravex/DecodersUnit.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace pravex {
namespace {

using ::testing::ElementsAre;
using Settings = std::vector<std::pair<std::string, std::string>>;

std::vector<DecoderInfo> Installed()
{
    return test::ThreeDecoders();
}

std::vector<LineChoice> DataLines()
{
    Analyzer analyzer;
    analyzer.Settings.Input = InputMode::DataLines;
    analyzer.State.Graph.Lines[5].Name = "sda";
    return CaptureLineChoices(analyzer);
}

std::vector<std::string> Ids(const std::vector<const DecoderInfo*>& infos)
{
    std::vector<std::string> ids;
    for (const DecoderInfo* d : infos)
        ids.push_back(d->Id);
    return ids;
}

TEST(DecodersUnit, FilterLooksAtIdNameAndLongNameInAnyCase)
{
    const DecodersUnit unit(Installed(), DataLines(), {});
    EXPECT_THAT(Ids(unit.Filtered("")), ElementsAre("eeprom24xx", "i2c", "uart"));
    EXPECT_THAT(Ids(unit.Filtered("I²C")), ElementsAre("eeprom24xx", "i2c"));
    EXPECT_THAT(Ids(unit.Filtered("ASYNCHRONOUS")), ElementsAre("uart"));
    EXPECT_THAT(Ids(unit.Filtered("spi")), ElementsAre());
}

TEST(DecodersUnit, StackingFollowsWhatEachDecoderTakesAndGives)
{
    DecodersUnit unit(Installed(), DataLines(), {});
    // The bottom decoder must read the lines.
    EXPECT_FALSE(unit.Add("eeprom24xx"));
    EXPECT_TRUE(unit.Stack().empty());
    EXPECT_TRUE(unit.Add("i2c"));
    EXPECT_TRUE(unit.CanAdd("i2c")); // a second bus beside the first
    EXPECT_FALSE(unit.CanAdd("nosuch"));
    EXPECT_TRUE(unit.Add("eeprom24xx"));
    EXPECT_FALSE(unit.CanAdd("eeprom24xx")); // it gives nothing to stack on
    ASSERT_EQ(unit.Stack().size(), 2u);
    // A decoder reading the lines begins a stack of its own, after which the EEPROM may not follow.
    EXPECT_TRUE(unit.Add("uart"));
    unit.SetChannel(2, "rx", "d0");
    ASSERT_EQ(unit.Stack().size(), 3u);
    unit.SetChannel(0, "scl", "d1");
    EXPECT_EQ(unit.Problem(), std::nullopt);
    unit.Remove(2);

    // Taking the bottom away leaves a stack that cannot run, and the check says so.
    EXPECT_EQ(unit.Problem(), std::nullopt);
    unit.Remove(0);
    EXPECT_THAT(unit.Problem().value_or(""), ::testing::HasSubstr("eeprom24xx nečte logické linky"));

    // Stacks from the settings that cannot run.
    const DecodersUnit twice(Installed(), DataLines(), {{"uart", {{"rx", "d0"}}}, {"uart", {{"rx", "d1"}}}});
    EXPECT_EQ(twice.Problem(), std::nullopt);
    const DecodersUnit misplaced(Installed(), DataLines(), {{"uart", {{"rx", "d0"}}}, {"eeprom24xx", {}}});
    EXPECT_EQ(misplaced.Problem(), "Dekodér eeprom24xx nelze postavit na dekodér uart.");
    // A stack from the settings whose decoder is gone.
    const DecodersUnit gone(Installed(), DataLines(), {{"oldone", {}}});
    EXPECT_EQ(gone.Problem(), "Dekodér \"oldone\" není nainstalován.");
    EXPECT_FALSE(gone.CanAdd("eeprom24xx"));
}

TEST(DecodersUnit, ChannelsAndOptionsKeepOnlyWhatIsSet)
{
    DecodersUnit unit(Installed(), DataLines(), {});
    ASSERT_TRUE(unit.Add("i2c"));
    // The line named as a channel is taken for it; the other one is missing.
    EXPECT_EQ(unit.Stack()[0].Settings, (Settings{{"sda", "d5"}}));
    EXPECT_EQ(unit.Problem(), "Dekodéru i2c chybí povinný kanál scl (SCL): vyberte mu linku.");
    unit.SetChannel(0, "scl", "d1");
    unit.SetChannel(0, "sda", "d2");
    EXPECT_EQ(unit.Problem(), std::nullopt);
    EXPECT_EQ(unit.Channel(0, "sda"), "d2");

    DecodersUnit serial(Installed(), DataLines(), {});
    ASSERT_TRUE(serial.Add("uart"));
    serial.SetChannel(0, "rx", "d0");
    EXPECT_EQ(serial.Option(0, "baudrate"), "115200"); // the default
    serial.SetOption(0, "baudrate", "9600");
    serial.SetOption(0, "parity", "even");
    serial.SetOption(0, "parity", "none"); // back to the default: not kept
    serial.SetChannel(0, "tx", "d1");
    serial.SetChannel(0, "tx", ""); // an optional channel unmapped again
    EXPECT_EQ(serial.Stack()[0], (DecoderRequest{"uart", {{"rx", "d0"}, {"baudrate", "9600"}}}));
    EXPECT_EQ(serial.Option(0, "baudrate"), "9600");
    EXPECT_EQ(serial.Problem(), std::nullopt);  // uart's channels are all optional
    serial.SetOption(0, "baudrate", "1.152e5"); // the default by value: not kept
    EXPECT_EQ(serial.Stack()[0], (DecoderRequest{"uart", {{"rx", "d0"}}}));
}

TEST(CaptureLineChoices, DataOrStatusLinesWithTheirNames)
{
    Analyzer analyzer;
    analyzer.State.Graph.Lines[7].Name = "Hodiny";
    analyzer.State.Graph.Lines[0].Name = "d0";
    analyzer.Settings.Input = InputMode::StatusLines;
    EXPECT_THAT(CaptureLineChoices(analyzer),
                ElementsAre(LineChoice{"Err", "", "Err"}, LineChoice{"Sel", "", "Sel"}, LineChoice{"PE", "", "PE"},
                            LineChoice{"ACK", "", "ACK"}, LineChoice{"Busy", "Hodiny", "Busy (Hodiny)"}));
    // The lines the capture was taken from count, not the mode set for the next one.
    analyzer.State.CaptureLines = InputMode::DataLines;
    const auto data = CaptureLineChoices(analyzer);
    ASSERT_EQ(data.size(), 8u);
    EXPECT_EQ(data[0], (LineChoice{"d0", "d0", "d0"}));
    EXPECT_EQ(data[7], (LineChoice{"d7", "Hodiny", "d7 (Hodiny)"}));
}

} // namespace
} // namespace pravex
