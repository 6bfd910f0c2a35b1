/*
 * Checks the view arithmetic: each operation takes a ZoomView (first and last sample, zoom factor,
 * button states) and returns a new one. Results are compared field by field. This includes which
 * of the plus, minus, left and right buttons end enabled, and the "Zoom = N" text, which is
 * present where the view is zoomed or reset and empty otherwise. ViewOf and ApplyView carry a view
 * between AnalyzerState and these functions.
 */
#include <pravex/ZoomAndShift.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace pravex {
namespace {

ZoomView View(std::int32_t first, std::int32_t last, double zoom = 1.0, ZoomButtons buttons = {})
{
    ZoomView view;
    view.ViewFirst = first;
    view.ViewLast = last;
    view.Zoom = zoom;
    view.Buttons = buttons;
    return view;
}

// The fifth flag is always false here, and comparing whole ZoomButtons values checks it too.
ZoomButtons Buttons(bool plus, bool minus, bool left, bool right)
{
    return {plus, minus, left, right, false};
}

TEST(ZoomAndShift, OneOperationFromAView)
{
    using Op = std::function<ZoomView(const ZoomView&)>;
    const Op in = [](const ZoomView& v) { return ZoomIn(v); };
    const Op out = [](const ZoomView& v) { return ZoomOut(v); };
    const auto left = [](double step) { return Op([step](const ZoomView& v) { return ShiftLeft(v, step); }); };
    const auto right = [](double step) {
        return Op([step](const ZoomView& v) { return ShiftRight(v, step, 100000); });
    };
    // Shifts stop half a view beyond either end. For a 50000-sample view, first stops at -25000 on
    // the left and last at 125000 past a 100000-sample capture. Reaching a limit disables that
    // direction's button.
    const Op reset = [](const ZoomView& v) { return ResetView(v, 100000); };
    // Zooming in on 1..100000 keeps 50000 samples about the middle, 25001..75000. 1000..1060 (61
    // samples) becomes 1015..1045 (31 samples), under 50, so plus turns off. Zooming out of
    // 50001..100000 doubles it to 25001..125000. A 5% shift of a 10-sample view is half a sample
    // but moves one. A quarter shift of 1..1000 moves 250 samples.
    const struct
    {
        const char* What;
        Op Operation;
        ZoomView From;
        std::int32_t First, Last;
        double Zoom;
        ZoomButtons Buttons;
        std::optional<std::string> Text;
    } cases[] = {
        {"zoom in halves the whole view about its middle", in, View(1, 100000), 25001, 75000, 2.0,
         Buttons(true, true, true, true), "Zoom = 2"},
        {"zoom out of it gives the whole view back (q rounds 24999.5 to even)", out,
         View(25001, 75000, 2.0, Buttons(true, true, true, true)), 1, 100000, 1.0, Buttons(true, false, true, true),
         "Zoom = 1"},
        {"zoom in to under 50 samples disables plus", in, View(1000, 1060), 1015, 1045, 2.0,
         Buttons(false, true, true, true), "Zoom = 2"},
        {"zoom in of a view under 50 changes nothing but plus", in, View(1015, 1045, 2.0), 1015, 1045, 2.0,
         Buttons(false, false, true, true), std::nullopt},
        {"zoom out at zoom 1 changes nothing but minus", out, View(1, 100, 1.0, Buttons(true, true, true, true)), 1,
         100, 1.0, Buttons(true, false, true, true), std::nullopt},
        {"zoom out near the end is not clipped", out, View(50001, 100000, 2.0, Buttons(true, true, true, true)), 25001,
         125000, 1.0, Buttons(true, false, true, true), "Zoom = 1"},
        {"zoom out from 4 keeps minus", out, View(40001, 60000, 4.0, Buttons(false, true, true, true)), 30001, 70000,
         2.0, Buttons(true, true, true, true), "Zoom = 2"},
        {"a shift moves at least one sample", left(0.05), View(1, 10), 0, 9, 1.0, Buttons(true, false, true, true),
         std::nullopt},
        {"shift left stops half a view before sample 1", left(0.1), View(-24999, 25000), -25000, 24999, 1.0,
         Buttons(true, false, false, true), std::nullopt},
        {"shift right enables left", right(0.25), View(1, 1000, 1.0, Buttons(true, false, false, true)), 251, 1250, 1.0,
         Buttons(true, false, true, true), std::nullopt},
        {"shift right stops half a view past the end", right(0.1), View(70001, 120000), 75001, 125000, 1.0,
         Buttons(true, false, true, false), std::nullopt},
        {"reset", reset, View(-100, 200, 8.0, Buttons(false, true, false, true)), 1, 100000, 1.0,
         Buttons(true, false, true, true), "Zoom = 1"},
    };
    for (const auto& c : cases) {
        // Each row applies one operation to its own starting view, so no row depends on another.
        const ZoomView v = c.Operation(c.From);
        EXPECT_EQ(v.ViewFirst, c.First) << c.What;
        EXPECT_EQ(v.ViewLast, c.Last) << c.What;
        EXPECT_DOUBLE_EQ(v.Zoom, c.Zoom) << c.What;
        EXPECT_EQ(v.Buttons, c.Buttons) << c.What;
        EXPECT_EQ(v.ZoomText, c.Text) << c.What;
    }
}

TEST(ZoomAndShift, SixthTenPercentShiftLeftPlacesTheViewAtTheEnd)
{
    ZoomView v = View(1, 50000);
    // Each 10% step of this 50000-sample view moves 5000 samples. Five steps take first from 1 to
    // -24999, still inside the limit, so left stays enabled.
    for (int i = 0; i < 5; ++i)
        v = ShiftLeft(v, 0.1);
    EXPECT_EQ(v.ViewFirst, -24999);
    EXPECT_TRUE(v.Buttons.Left);
    // The sixth step would reach -29999 but stops at -25000 and disables left.
    v = ShiftLeft(v, 0.1);
    EXPECT_EQ(v.ViewFirst, -25000);
    EXPECT_EQ(v.ViewLast, 24999);
    EXPECT_FALSE(v.Buttons.Left);
    EXPECT_TRUE(v.Buttons.Right);
}

TEST(ZoomAndShift, ZoomToCursorsSelectsTheirSamples)
{
    const ZoomView whole = View(1, 100000, 1.0, Buttons(true, false, true, true));
    const struct
    {
        const char* What;
        CursorPair Cursors;
        std::int32_t First, Last;
        std::optional<std::string> Text;
    } cases[] = {
        {"left to right; the zoom is the capture over the selection",
         {20001, 30000, true, true},
         20001,
         30000,
         "Zoom = 10"},
        {"right to left", {30000, 20001, true, true}, 20001, 30000, "Zoom = 10"},
        {"30 samples apart: nothing", {20001, 20031, true, true}, 1, 100000, std::nullopt},
        {"one cursor not placed: nothing", {20001, 30000, true, false}, 1, 100000, std::nullopt},
    };
    for (const auto& c : cases) {
        // The samples between the two cursors are taken in either order. Cursors 30 apart, or one
        // not placed, leave the view unchanged with no text.
        const ZoomView v = ZoomSelBtClick(whole, c.Cursors, 100000);
        EXPECT_EQ(v.ViewFirst, c.First) << c.What;
        EXPECT_EQ(v.ViewLast, c.Last) << c.What;
        EXPECT_EQ(v.ZoomText, c.Text) << c.What;
        // The button enables minus whatever happened; plus is left alone.
        EXPECT_EQ(v.Buttons, Buttons(true, true, true, true)) << c.What;
    }
    // The exact zoom is the capture span over the selection span, 99999 / 9999 or about 10.001,
    // while the text shows 10.
    EXPECT_NEAR(ZoomToCursors(whole, {20001, 30000, true, true}, 100000).Zoom, 99999.0 / 9999.0, 1e-12);
}

TEST(ZoomAndShift, ViewTravelsToAndFromTheState)
{
    AnalyzerState state;
    state.ViewFirst = 11;
    state.ViewLast = 110;
    state.Zoom = 4.0;
    // ViewOf, given default buttons, reads 11..110 at zoom 4. ZoomIn halves the 100 samples to 50
    // about the middle, 36..85, and ApplyView writes that back with zoom 8.
    const ZoomView in = ZoomIn(ViewOf(state, {}));
    ApplyView(state, in);
    EXPECT_EQ(state.ViewFirst, 36);
    EXPECT_EQ(state.ViewLast, 85);
    EXPECT_EQ(state.Zoom, 8.0);
}

} // namespace
} // namespace pravex
