// One full paint of the plot through the Qt canvas into an image, for a whole-view capture of
// 100,000 and of 10,000,000 samples, and one cursor move (erase and draw by XOR) on that image.
//
// Counters: ms_100k and ms_10M per paint, x_small = the 10,000,000-sample paint over the
// 100,000-sample one, painted in turn in one loop (target: at most 1.2), with the picking rule alone
// (argument 0) and with every change marked (argument 1: "Zobrazit všechny změny", whose summary is
// built once per capture, before the loop); cursor_pct = a cursor move as a percentage of the
// 10,000,000-sample paint (target: under 1).
#include <pravex/QtTraceCanvas.h>
#include <pravex/TracePaint.h>

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstdlib>
#include <random>

namespace {

using namespace pravex;

constexpr int kWindowWidth = 1920;
constexpr int kWindowHeight = 1080;

/// A data-line capture of pseudo-random bytes (every line changes often: the most strokes a paint can
/// have), in view as a whole, drawn with DrawMultiply 20 on the plot of a 1920 x 1080 window.
struct Scene
{
    explicit Scene(std::int32_t samples, bool allChanges = false)
    {
        a.Settings.ShowAllChanges = allChanges;
        a.Settings.BufferSize = samples;
        a.Settings.Input = InputMode::DataLines;
        a.Settings.DrawMultiply = 20;
        a.State.SampleBuffer.resize(static_cast<std::size_t>(samples) + kBufferMargin);
        std::mt19937 random(7);
        for (auto& byte : a.State.SampleBuffer)
            byte = static_cast<std::uint8_t>(random());
        a.State.SampleRate = 1e6;
        a.State.ViewFirst = 1;
        a.State.ViewLast = samples;
        layout = FormGeometry(kWindowWidth, kWindowHeight);
        a.State.PlotRight = layout.PlotRight;
        image = QImage(layout.PaintBox1.Width, layout.PaintBox1.Height, QImage::Format_RGB32);
        font.setPointSize(8);
        bold = font;
        bold.setBold(true);
    }

    void Paint()
    {
        image.fill(ToRgb(clBtnFace));
        QPainter painter(&image);
        QtTraceCanvas canvas(painter, bold, font);
        PaintBox1Paint(a, view, canvas, layout.PaintBox1.Height);
    }

    Analyzer a;
    PlotView view;
    FormLayout layout;
    QImage image;
    QFont font;
    QFont bold;
};

/// Seconds of one paint of the 10,000,000-sample view, as last measured.
double& LargePaintSeconds()
{
    static double seconds = 0.0;
    return seconds;
}

double MeanSeconds(benchmark::State& state, std::chrono::steady_clock::duration total)
{
    return std::chrono::duration<double>(total).count() / static_cast<double>(state.iterations());
}

// Both sizes are painted in turn inside one loop, so that both see the same load of the machine.
void BM_FullPaint(benchmark::State& state)
{
    const bool allChanges = state.range(0) != 0;
    Scene small(100'000, allChanges);
    Scene large(10'000'000, allChanges);
    small.Paint();
    large.Paint();
    std::chrono::steady_clock::duration smallTotal{};
    std::chrono::steady_clock::duration largeTotal{};
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        small.Paint();
        auto middle = std::chrono::steady_clock::now();
        large.Paint();
        auto end = std::chrono::steady_clock::now();
        smallTotal += middle - start;
        largeTotal += end - middle;
        benchmark::DoNotOptimize(small.image.constBits());
        benchmark::DoNotOptimize(large.image.constBits());
    }
    const double smallSeconds = MeanSeconds(state, smallTotal);
    const double largeSeconds = MeanSeconds(state, largeTotal);
    if (!allChanges)
        LargePaintSeconds() = largeSeconds;
    state.counters["ms_100k"] = smallSeconds * 1e3;
    state.counters["ms_10M"] = largeSeconds * 1e3;
    state.counters["x_small"] = largeSeconds / smallSeconds;
}

void BM_CursorMove(benchmark::State& state)
{
    Scene scene(10'000'000);
    scene.Paint();
    std::int32_t x = 100;
    bool shown = false;
    std::chrono::steady_clock::duration total{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // What a mouse move does: a painter on the plot's image, the old line erased, the new one drawn.
        QPainter painter(&scene.image);
        QtTraceCanvas canvas(painter, scene.bold, scene.font);
        if (shown)
            CursPaint(scene.a, scene.view, canvas, x);
        x = x >= scene.a.State.PlotRight - 1 ? 31 : x + 1;
        CursPaint(scene.a, scene.view, canvas, x);
        canvas.Flush();
        painter.end();
        shown = true;
        total += std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(scene.image.constBits());
    }
    const double seconds = MeanSeconds(state, total);
    state.counters["us_per_move"] = seconds * 1e6;
    if (LargePaintSeconds() > 0.0)
        state.counters["cursor_pct"] = 100.0 * seconds / LargePaintSeconds();
}

BENCHMARK(BM_FullPaint)->ArgName("all_changes")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CursorMove)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Fonts need a GUI application; no window is shown.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
