// Starting and stopping with the link: which interfaces count, and what each notice asks of the
// stopwatch, fed by a scripted link.
#include <tarimetr/LinkUnit.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarimetr;

TEST(LinkUnit, InterfacesMatchNamesAndPatternsOfTheList)
{
    struct Case
    {
        const char* patterns;
        const char* name;
        bool listed;
    };
    const Case cases[] = {
        {"ppp*,wwan*", "ppp0", true},  {"ppp*,wwan*", "wwan12", true}, {"ppp*,wwan*", "eth0", false},
        {"ppp*,wwan*", "pp", false},   {"ppp*,wwan*", "xppp0", false}, {" t0 , eth? ", "t0", true},
        {" t0 , eth? ", "t0p", false}, {" t0 , eth? ", "eth1", true},  {" t0 , eth? ", "eth10", false},
        {"", "ppp0", false},           {",,", "ppp0", false},          {"*", "lo", true},
        {"w*n*0", "wwan0", true},      {"w*n*0", "wwan01", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InterfaceListed(c.patterns, c.name), c.listed) << c.patterns << " / " << c.name;
    }
}

namespace {

/// One step of a scripted link: a notice (or, with an empty name, a tick) at a time, and the
/// command expected with the stopwatch's state as the unit's commands leave it.
struct Step
{
    const char* name;
    bool up;
    std::int64_t at;
    LinkCommand expected;
    bool manual = false; ///< the user pressed Start/Stop before this step
};

void RunScript(const std::vector<Step>& script, bool initiallyUp = false)
{
    LinkUnit unit;
    const std::string patterns = "ppp*,wwan*";
    bool running = false;
    if (initiallyUp) {
        EXPECT_EQ(unit.OnNotice({"ppp0", true, true}, patterns, running, 0), LinkCommand::None);
    }
    int n = 0;
    for (const Step& s : script) {
        ++n;
        if (s.manual) {
            running = !running;
            unit.OnManual();
        }
        const LinkCommand got = s.name[0] == '\0' ? unit.OnTick(running, s.at)
                                                  : unit.OnNotice({s.name, s.up, false}, patterns, running, s.at);
        EXPECT_EQ(got, s.expected) << "step " << n;
        if (got == LinkCommand::Start) {
            running = true;
        } else if (got == LinkCommand::Stop) {
            running = false;
        }
    }
}

} // namespace

TEST(LinkUnit, UpStartsAndDownStopsAfterTheFlapTime)
{
    RunScript({
        {"ppp0", true, 100, LinkCommand::Start},
        {"ppp0", true, 110, LinkCommand::None}, // a repeated notice of the same state
        {"", false, 150, LinkCommand::None},
        {"ppp0", false, 200, LinkCommand::Hold},
        {"", false, 204, LinkCommand::None},
        {"", false, 205, LinkCommand::Stop},
        {"", false, 206, LinkCommand::None},
        {"ppp0", false, 207, LinkCommand::None}, // gone after down
    });
}

TEST(LinkUnit, AFlapWithinTheFlapTimeIsOneConnection)
{
    RunScript({
        {"ppp0", true, 100, LinkCommand::Start},
        {"ppp0", false, 200, LinkCommand::Hold},
        {"", false, 203, LinkCommand::None},
        {"ppp0", true, 204, LinkCommand::Resume},
        {"", false, 210, LinkCommand::None},
        {"ppp0", false, 300, LinkCommand::Hold},
        {"", false, 305, LinkCommand::Stop},
    });
}

TEST(LinkUnit, AManualStartOrStopHoldsUntilTheLinkChanges)
{
    // Stopped by hand while up: no restart until the link goes down and up again.
    RunScript({
        {"ppp0", true, 100, LinkCommand::Start},
        {"ppp0", true, 150, LinkCommand::None, true},
        {"ppp0", false, 200, LinkCommand::None},
        {"ppp0", true, 300, LinkCommand::Start},
    });
    // Started by hand with the link down: the link coming up adopts it, and its going down ends it.
    RunScript({
        {"ppp0", false, 100, LinkCommand::None, true},
        {"ppp0", true, 150, LinkCommand::None},
        {"ppp0", false, 200, LinkCommand::Hold},
        {"", false, 205, LinkCommand::Stop},
    });
    // Stop pressed during the flap time: the stop is the user's, and the link's return starts anew.
    RunScript({
        {"ppp0", true, 100, LinkCommand::Start},
        {"ppp0", false, 200, LinkCommand::Hold},
        {"", false, 202, LinkCommand::None, true},
        {"ppp0", true, 203, LinkCommand::Start},
    });
}

TEST(LinkUnit, UnlistedInterfacesAndTheStateFoundAtStartChangeNothing)
{
    RunScript(
        {
            {"eth0", true, 100, LinkCommand::None},
            {"eth0", false, 200, LinkCommand::None},
            {"ppp0", true, 300, LinkCommand::None}, // already up when the program started
        },
        true);
    // Two listed interfaces: the link is down when the last of them goes.
    RunScript({
        {"ppp0", true, 100, LinkCommand::Start},
        {"wwan0", true, 110, LinkCommand::None},
        {"ppp0", false, 120, LinkCommand::None},
        {"wwan0", false, 130, LinkCommand::Hold},
        {"", false, 135, LinkCommand::Stop},
    });
}
