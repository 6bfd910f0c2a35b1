// A cursor drag in the real window against a full paint of the same plot: the main window made offscreen
// at 1920 x 1080, with a whole-view capture of 10,000,000 pseudo-random samples drawn with DrawMultiply 20.
//
// A drag step is what one mouse move with the left button held costs the window: the move event sent to
// the plot, then every update it asked for painted and flushed (the plot's own paint event, the read-outs'
// labels). A full paint is a requested repaint of the plot, flushed the same way. Counters: us_per_step,
// ms_per_paint (the paints interleaved with the steps, in the same loop) and step_pct = a drag step as a
// percentage of a full paint (target: under 1).
#include <pravex/MainUnit.h>
#include <pravex/QtAnalyzerPrompts.h>
#include <pravex/TMainForm.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWindow>

#include <chrono>
#include <cstdlib>
#include <random>

namespace {

using namespace pravex;
using Clock = std::chrono::steady_clock;

constexpr int kWindowWidth = 1920;
constexpr int kWindowHeight = 1080;
constexpr std::int32_t kSamples = 10'000'000;

/// Paints and flushes every update the window has asked for.
void Flush()
{
    QCoreApplication::sendPostedEvents();
}

struct Window
{
    Window() : port(counter), main(analyzer, port, prompts), form(analyzer, main, prompts, nullptr)
    {
        analyzer.State.WinDir = folder.path().toStdString();
        AnalyzerSettings& s = analyzer.Settings;
        s.BufferSize = kSamples;
        s.Input = InputMode::DataLines;
        s.DrawMultiply = 20;
        AnalyzerState& state = analyzer.State;
        state.SampleBuffer.resize(static_cast<std::size_t>(kSamples) + kBufferMargin);
        std::mt19937 random(7);
        for (auto& byte : state.SampleBuffer)
            byte = static_cast<std::uint8_t>(random());
        state.SampleRate = 1e6;
        state.ViewFirst = 1;
        state.ViewLast = kSamples;
        ++state.CaptureSerial;
        // The offscreen platform draws no frame: the window's size is its outer size.
        form.resize(kWindowWidth, kWindowHeight);
        form.show();
        while (!form.windowHandle() || !form.windowHandle()->isExposed())
            QCoreApplication::processEvents();
        Flush();
    }

    void Mouse(QEvent::Type type, int x, Qt::MouseButtons held)
    {
        const QPointF at(x, 100);
        QMouseEvent event(type, at, form.PaintBox1->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(form.PaintBox1, &event);
    }

    QTemporaryDir folder;
    Analyzer analyzer;
    SteadyCounter counter;
    PortUnit port;
    QtAnalyzerPrompts prompts;
    MainUnit main;
    TMainForm form;
};

void BM_WindowCursorDrag(benchmark::State& state)
{
    Window w;
    const int right = w.analyzer.State.PlotRight;
    int x = 100;
    w.Mouse(QEvent::MouseButtonPress, x, Qt::LeftButton);
    Flush();
    Clock::duration steps{};
    Clock::duration paints{};
    std::int64_t stepCount = 0;
    for (auto _ : state) {
        // Ten steps of a drag (each a few columns on, as a moving mouse gives), then one full paint.
        const auto start = Clock::now();
        for (int i = 0; i < 10; ++i) {
            x = x + 7 > right ? 40 : x + 7;
            w.Mouse(QEvent::MouseMove, x, Qt::LeftButton);
            Flush();
        }
        const auto middle = Clock::now();
        w.form.PaintBox1->Invalidate();
        Flush();
        const auto end = Clock::now();
        steps += middle - start;
        paints += end - middle;
        stepCount += 10;
        // The paint took the cursor out of the picture and drew it again where it stands; the drag goes on.
        if (!w.form.Plot().Cursors.Dragging)
            state.SkipWithError("the drag ended");
    }
    w.Mouse(QEvent::MouseButtonRelease, x, Qt::NoButton);
    const double stepSeconds = std::chrono::duration<double>(steps).count() / static_cast<double>(stepCount);
    const double paintSeconds = std::chrono::duration<double>(paints).count() / static_cast<double>(state.iterations());
    state.counters["us_per_step"] = stepSeconds * 1e6;
    state.counters["ms_per_paint"] = paintSeconds * 1e3;
    state.counters["step_pct"] = 100.0 * stepSeconds / paintSeconds;
}

BENCHMARK(BM_WindowCursorDrag)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
    // The real window, without a display.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
