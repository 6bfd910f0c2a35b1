/*
 * Tests how the view moves over a capture of kSize samples and how edges are found on a ring
 * buffer. The first test runs each table case through one view operation: zoom about a sample,
 * pan, zoom to a range, show the end, or centre. It checks the first and last sample, the zoom,
 * four button flags and the zoom text that result. The second test writes logical samples into
 * physical slots through PhysicalIndex. It then asks NextEdge and PreviousEdge for the nearest
 * change of one line on either side of a position.
 */
#include <pravex/EdgeSearch.h>
#include <pravex/ZoomAndShift.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace pravex {
namespace {

// Every operation in the navigation table receives this capture length, so all clamping at the
// start and end is checked against 100000.
constexpr std::int32_t kSize = 100000;

// Builds a starting view whose second button flag is set only above zoom 1, so a case at zoom 1
// starts with that flag off.
ZoomView View(std::int32_t first, std::int32_t last, double zoom)
{
    ZoomView view;
    view.ViewFirst = first;
    view.ViewLast = last;
    view.Zoom = zoom;
    view.Buttons = {true, zoom > 1.0, true, true, false};
    return view;
}

TEST(Navigation, EachMoveKeepsTheButtonRules)
{
    using Op = std::function<ZoomView(const ZoomView&)>;
    // Each helper fixes its arguments and kSize into an Op, so all five kinds of move fit one
    // table and each is applied the same way.
    const auto about = [](double anchor, bool in) {
        return Op([=](const ZoomView& v) { return ZoomAbout(v, anchor, in, kSize); });
    };
    const auto pan = [](std::int64_t by) { return Op([=](const ZoomView& v) { return PanBy(v, by, kSize); }); };
    const auto range = [](std::int64_t a, std::int64_t b) {
        return Op([=](const ZoomView& v) { return ZoomToRange(v, a, b, kSize); });
    };
    const Op end = [](const ZoomView& v) { return ShowEnd(v, kSize); };
    const auto centre = [](std::int64_t k) { return Op([=](const ZoomView& v) { return CentreOn(v, k, kSize); }); };
    // Worked case: zooming in about 25001 from 1..100001 at zoom 1 halves the width to 50000 and
    // keeps the anchor a quarter from the left. That gives 25001 − 12500 = 12501, and 12501 +
    // 50000 = 62501.
    const struct
    {
        const char* What;
        Op Operation;
        ZoomView From;
        std::int32_t First, Last;
        double Zoom;
        bool Plus, Minus, Left, Right;
        std::optional<std::string> Text;
    } cases[] = {
        {"zoom in about a sample keeps it on its column (a quarter from the left)", about(25001, true),
         View(1, 100001, 1.0), 12501, 62501, 2.0, true, true, true, true, "Zoom = 2"},
        {"zoom out to 1 gives the whole capture", about(25001, false), View(12501, 62501, 2.0), 1, kSize, 1.0, true,
         false, true, true, "Zoom = 1"},
        {"zoom out that would reach further rests half a view before sample 1", about(23000, false),
         View(-1000, 24000, 4.0), -25000, 25000, 2.0, true, true, false, true, "Zoom = 2"},
        {"zoom in under 50 samples is refused", about(1020, true), View(1000, 1040, 8.0), 1000, 1040, 8.0, false, true,
         true, true, std::nullopt},
        {"zoom out at zoom 1 is refused", about(500, false), View(1, kSize, 1.0), 1, kSize, 1.0, true, false, true,
         true, std::nullopt},
        {"pan right by a drag", pan(1000), View(1001, 2000, 100.0), 2001, 3000, 100.0, true, true, true, true,
         std::nullopt},
        {"pan stops half a view before sample 1", pan(-5000), View(1001, 2000, 100.0), -500, 499, 100.0, true, true,
         false, true, std::nullopt},
        {"pan stops half a view past the end", pan(50000), View(90001, 100000, 10.0), 95001, 105000, 10.0, true, true,
         true, false, std::nullopt},
        {"a dragged range in either order", range(33334, 1), View(1, kSize, 1.0), 1, 33334, 3.0, true, true, true, true,
         "Zoom = 3"},
        {"a range under 50 samples changes nothing", range(1000, 1040), View(1, kSize, 1.0), 1, kSize, 1.0, true, false,
         true, true, std::nullopt},
        {"End shows the last sample at the same zoom", end, View(1001, 2000, 100.0), 99001, 100000, 100.0, true, true,
         true, true, std::nullopt},
        {"centred on an edge", centre(50000), View(1001, 2000, 100.0), 49500, 50499, 100.0, true, true, true, true,
         std::nullopt},
    };
    // Each case starts from its own From view, so a failing case cannot disturb the ones after it.
    for (const auto& c : cases) {
        const ZoomView v = c.Operation(c.From);
        EXPECT_EQ(v.ViewFirst, c.First) << c.What;
        EXPECT_EQ(v.ViewLast, c.Last) << c.What;
        EXPECT_DOUBLE_EQ(v.Zoom, c.Zoom) << c.What;
        EXPECT_EQ(v.Buttons.Plus, c.Plus) << c.What;
        EXPECT_EQ(v.Buttons.Minus, c.Minus) << c.What;
        EXPECT_EQ(v.Buttons.Left, c.Left) << c.What;
        EXPECT_EQ(v.Buttons.Right, c.Right) << c.What;
        // Moves that keep the zoom, or are refused, are expected to leave ZoomText empty.
        EXPECT_EQ(v.ZoomText, c.Text) << c.What;
    }
}

TEST(EdgeSearch, FindsTheNearestChangeOfOneLineEitherWayAcrossTheRingStart)
{
    // Logical samples 1..8 of line 2 (ring start 6): 0 0 1 1 1 0 0 1; line 0 never changes.
    Analyzer a;
    // An eight-sample ring whose logical sample 1 lies at physical slot 6.
    a.Settings.BufferSize = 8;
    a.State.RingStart = 6;
    const std::uint8_t logical[] = {0, 0, 4, 4, 4, 0, 0, 4};
    a.State.SampleBuffer.assign(8 + kBufferMargin, 0);
    // PhysicalIndex is 1-based, hence the −1 when indexing the 0-based buffer.
    for (int k = 1; k <= 8; ++k)
        a.State.SampleBuffer[static_cast<std::size_t>(PhysicalIndex(k, 6, 8) - 1)] = logical[k - 1];
    // An edge is the logical sample whose level differs from the one before it, here 3, 6 and 8.
    // NextEdge looks strictly after From and PreviousEdge strictly before it, so from 3 the next
    // edge is 6, and from 6 the previous edge is 3.
    const struct
    {
        int Bit;
        std::int64_t From;
        std::optional<std::int64_t> Next, Previous;
    } cases[] = {
        {2, 0, 3, std::nullopt},
        {2, 3, 6, std::nullopt},
        {2, 5, 6, 3},
        {2, 6, 8, 3},
        {2, 8, std::nullopt, 6},
        {2, 20, std::nullopt, 8},
        {0, 4, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NextEdge(a, c.Bit, c.From), c.Next) << c.Bit << " from " << c.From;
        EXPECT_EQ(PreviousEdge(a, c.Bit, c.From), c.Previous) << c.Bit << " from " << c.From;
    }
    a.State.RingStart = 9; // a ring start the buffer cannot back: nothing is read
    EXPECT_EQ(NextEdge(a, 2, 0), std::nullopt);
}

} // namespace
} // namespace pravex
