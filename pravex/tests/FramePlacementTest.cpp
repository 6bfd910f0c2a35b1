#include <pravex/FramePlacement.h>

#include <gtest/gtest.h>

namespace pravex {
namespace {

TEST(FramePlacement, FitsTheRestoredFrameIntoTheAvailableArea)
{
    const Rect screen{0, 0, 1024, 740};
    struct Case
    {
        Rect saved;
        Rect expected;
    };
    const Case cases[] = {
        {{100, 50, 800, 600}, {100, 50, 800, 600}},              // fits: kept exactly
        {{0, 0, 99999, 99999}, {0, 0, 1024, 740}},               // huge: the whole area
        {{-5000, -5000, 800, 600}, {0, 0, 800, 600}},            // off to the top left
        {{99999, 99999, 800, 600}, {224, 140, 800, 600}},        // off to the bottom right
        {{500, 400, 800, 600}, {224, 140, 800, 600}},            // partly off: moved in, size kept
        {{300, 200, 100, 100}, {300, 200, 560, 419}},            // below the form's minimum
        {{2147483000, 10, 2147483000, 500}, {0, 10, 1024, 500}}, // no overflow near the int limits
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClampFrame(c.saved, screen), c.expected) << c.saved.Left << "," << c.saved.Top;
}

TEST(FramePlacement, RespectsAnAreaThatDoesNotStartAtTheOrigin)
{
    // A second monitor to the right, with a panel on its top.
    const Rect area{1920, 32, 1280, 992};
    EXPECT_EQ(ClampFrame({0, 0, 800, 600}, area), (Rect{1920, 32, 800, 600}));
    EXPECT_EQ(ClampFrame({3000, 900, 800, 600}, area), (Rect{2400, 424, 800, 600}));
}

TEST(FramePlacement, ScreenSmallerThanTheMinimumKeepsTheMinimumAtTheAreaOrigin)
{
    EXPECT_EQ(ClampFrame({50, 50, 800, 600}, {0, 0, 400, 300}), (Rect{0, 0, 560, 419}));
}

TEST(FramePlacement, APanelOpensBesideTheWindowOnTheScreen)
{
    const Rect screen{0, 0, 1280, 1024};
    struct Case
    {
        Rect window;
        int width, height;
        Rect expected;
    };
    const Case cases[] = {
        {{100, 50, 560, 419}, 600, 300, {664, 50, 600, 300}},             // room on the right
        {{460, 50, 809, 419}, 400, 300, {56, 50, 400, 300}},              // a wide window: on its left
        {{0, 50, 1269, 419}, 800, 300, {480, 50, 800, 300}},              // no room either side: over the window
        {{0, 900, 700, 419}, 500, 300, {704, 724, 500, 300}},             // kept above the screen's bottom
        {{0, -200, 700, 419}, 500, 300, {704, 0, 500, 300}},              // and below its top
        {{100, 50, 560, 419}, 2000, 1500, {0, 0, 1280, 1024}},            // larger than the screen: cut to it
        {{2147483000, 0, 2147483000, 419}, 500, 300, {780, 0, 500, 300}}, // no overflow
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceBeside(c.window, c.width, c.height, screen), c.expected)
            << c.window.Left << "," << c.window.Width;
    // A second monitor to the right of the first.
    EXPECT_EQ(PlaceBeside({1920 + 900, 32, 560, 419}, 600, 300, {1920, 32, 1280, 992}), (Rect{2216, 32, 600, 300}));
}

} // namespace
} // namespace pravex
