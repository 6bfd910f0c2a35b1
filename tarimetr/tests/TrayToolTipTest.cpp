/*
 * Tests that TrayToolTip forwards tooltip changes to its host only while the icon is added, and
 * how the text it shows is built. A RecordingHost writes each host call down as a string. The
 * second test walks one icon through each tooltip state: the plain name, running, the joined live
 * texts, stopped, and logged totals. Turning logging on changes nothing until the next SetStopped.
 */
#include <tarimetr/TrayToolTip.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarimetr;

namespace {

// Stands in for the tray host, so the whole call sequence can be compared at once; ShowMessage
// always answers false.
class RecordingHost : public TrayIconHost
{
public:
    std::vector<std::string> calls;
    void AddIcon(const std::string& tip) override { calls.push_back("add " + tip); }
    void ModifyIcon(const std::string& tip) override { calls.push_back("modify " + tip); }
    void DeleteIcon() override { calls.push_back("delete"); }
    bool ShowMessage(const std::string&, const std::string&) override { return false; }
};

} // namespace

TEST(TrayToolTip, BeforeAddingAndAfterRemovalTextsAreOnlyKept)
{
    RecordingHost host;
    TrayToolTip icon(host);
    icon.SetRunning();
    icon.SetLiveCountdown(" 2:00");
    EXPECT_TRUE(host.calls.empty());

    icon.AddIcon();
    icon.RemoveIcon();
    icon.SetLiveDuration("0:00:01");
    icon.SetStopped();
    // The add carries the plain name even though running was set before it, and nothing set after
    // removal reaches the host.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"add Tarimetr", "delete"}));
}

TEST(TrayToolTip, RunningShowsTheLiveTextsAndStoppedTheTotalsOnlyWithLogging)
{
    RecordingHost host;
    TrayToolTip icon(host);
    icon.AddIcon();
    icon.SetTotalTime("   0:00:30");
    icon.SetChargedTime("   0:02:00");
    icon.SetTotalPrice("   2,80 Kč");
    EXPECT_EQ(icon.toolTip(), "Tarimetr") << "totals while logging is off change nothing";

    icon.SetRunning();
    EXPECT_EQ(icon.toolTip(), "Tarimetr - bězí");
    icon.SetLiveCountdown(" 1:59");
    icon.SetLiveDuration("0:00:01");
    icon.SetLivePrice("  2,80");
    // The three live texts join with newlines, and the price gains the currency suffix.
    EXPECT_EQ(icon.toolTip(), " 1:59\n0:00:01\n  2,80Kč");

    icon.SetStopped();
    EXPECT_EQ(icon.toolTip(), "Tarimetr");

    icon.SetLogging(true);
    EXPECT_EQ(icon.toolTip(), "Tarimetr") << "logging takes effect at the next update";
    icon.SetStopped();
    // Totals stored while logging was off still show once logging applies.
    EXPECT_EQ(icon.toolTip(), "   0:00:30\n   0:02:00\n   2,80 Kč");
    icon.SetTotalPrice("   5,60 Kč");
    EXPECT_EQ(icon.toolTip(), "   0:00:30\n   0:02:00\n   5,60 Kč");
}
