/*
 * Ties the tracer window's events to the capture, drawing and file helpers. A capture runs as
 * BeginSample, RunCapture, FinishSample, with m_job holding its settings and buffer, so the trace
 * on screen changes only when a capture completes. View changes are queued in m_pendingView and
 * drawn either incrementally by ShowPendingView or by a full FormPaint. m_shown records what was
 * last drawn, for RepaintShown.
 */
#include <rastrel/TracerUnit.h>

#include <rastrel/FormatSampleTime.h>

#include <utility>

namespace rastrel {

TracerUnit::TracerUnit(portio::AnyPort port, TracerPrompts& prompts, WallClock clock, InterruptControl* interrupts)
    : m_port(std::move(port)), m_prompts(prompts), m_clock(std::move(clock)),
      m_interrupts(interrupts ? *interrupts : m_noInterrupts)
{}

void TracerUnit::StartUp()
{
    m_view = TraceView{};
    m_shown = Shown{};
    std::visit([this](auto& port) { PortSetUp(port, m_state); }, m_port);
}

void TracerUnit::ShutDown()
{
    std::visit([this](auto& port) { PortRelease(port, m_state); }, m_port);
    portio::ReleasePort(m_port);
}

void TracerUnit::txtInputPortChange(std::string_view text)
{
    ParseInputPort(text, m_state);
}

bool TracerUnit::BeginSample(const SampleFields& fields)
{
    // Only one capture at a time: a second request is refused, and gbSampleClick reports Busy.
    if (m_job) {
        return false;
    }
    const SampleSettings settings = ReadSampleSettings(fields.delay, fields.rate, fields.channel);
    // Storing the new period at once makes the time labels use it even before the capture ends.
    m_state.samplePeriod = settings.period;
    m_state.triggerMask = settings.triggerMask;
    m_job.emplace();
    // The job keeps the address in effect now, so editing the port field during a capture does not
    // move it.
    m_job->address = m_state.inputPort;
    m_job->settings = settings;
    m_job->win2000 = fields.win2000;
    m_state.sampleButton = SampleButton::Sampling();
    View.Capturing = true;
    MirrorButton();
    return true;
}

void TracerUnit::RunCapture(const StopRequest& stop)
{
    if (!m_job) {
        return;
    }
    Job& job = *m_job;
    // An empty StopRequest counts as never stopping.
    auto stopRequested = [&stop] { return stop && stop(); };
    // The capture fills the job's buffer, never m_state.TraceBuffer; a stopped capture leaves
    // completed false.
    job.completed = std::visit(
        [&](auto& port) {
            return CaptureTrace(port, job.address, job.settings.delay, job.settings.period, job.settings.triggerMask,
                                job.win2000, m_interrupts, job.buffer, stopRequested);
        },
        m_port);
}

CaptureResult TracerUnit::FinishSample()
{
    if (!m_job) {
        return CaptureResult::Busy;
    }
    const bool completed = m_job->completed;
    // Only a completed capture replaces the trace; a cancelled one keeps the previous trace.
    if (completed) {
        m_state.TraceBuffer = m_job->buffer;
    }
    m_job.reset();
    m_state.sampleButton = SampleButton{};
    View.Capturing = false;
    MirrorButton();
    // A calibration asked for during the capture runs here, once the job is gone.
    if (m_calibrationPending) {
        m_calibrationPending = false;
        CalibrateReadTime();
    }
    return completed ? CaptureResult::Captured : CaptureResult::Cancelled;
}

CaptureResult TracerUnit::gbSampleClick(const SampleFields& fields, const StopRequest& stop)
{
    if (!BeginSample(fields)) {
        return CaptureResult::Busy;
    }
    RunCapture(stop);
    return FinishSample();
}

void TracerUnit::CalibrateReadTime()
{
    // Calibration reads the port, so while a job exists it is only flagged for FinishSample to
    // run.
    if (m_job) {
        m_calibrationPending = true;
        return;
    }
    std::visit([this](auto& port) { rastrel::CalibrateReadTime(port, m_state, m_clock); }, m_port);
}

void TracerUnit::scrlDisplayScroll(std::int32_t position)
{
    if (!ScrollTo(m_view, position)) {
        return; // the end of the range: nothing is drawn and the label stays
    }
    // The redraw is queued, not done: ShowPendingView or the next FormPaint draws it.
    m_pendingView.emplace(m_view.position, m_view.pageStep);
    View.First = Time(m_view.position);
}

void TracerUnit::cmdZoomINClick()
{
    ZoomIn(m_view);
    m_pendingView.emplace(m_view.position, m_view.pageStep);
    View.NumSamples = Time(m_view.pageStep);
}

void TracerUnit::cmdZoomOUTClick()
{
    ZoomOut(m_view);
    m_pendingView.emplace(m_view.position, m_view.pageStep);
    View.NumSamples = Time(m_view.pageStep);
}

void TracerUnit::FormMouseUp(const TraceGeometry& geometry, MouseButton button, int x)
{
    const MouseResult result = MouseUp(m_view, geometry, button, x);
    if (result == MouseResult::Ignored) {
        return;
    }
    // A click left of the axis changes no mark and no label but still queues a redraw.
    if (result == MouseResult::MarksChanged) {
        View.Mark1 = Time(m_view.mark1);
        View.Mark2 = Time(m_view.mark2);
    }
    m_pendingView.emplace(m_view.position, m_view.pageStep);
}

void TracerUnit::FormPaint(canvas::Canvas& canvas, const TraceGeometry& geometry)
{
    if (m_pendingView) {
        // The full repaint draws the view the incremental redraw was asked for.
        m_view.drawnStart = m_pendingView->first;
        m_view.drawnLength = m_pendingView->second;
        m_view.drawnMark1 = m_view.mark1;
        m_view.drawnMark2 = m_view.mark2;
        m_pendingView.reset();
    }
    View.First = Time(m_view.position);
    View.NumSamples = Time(m_view.pageStep);
    PaintTraceArea(canvas, m_state.TraceBuffer, geometry, m_view, View.Foreground, View.Background);
    // m_shown now names this paint's view, which RepaintShown uses to mend damage.
    m_shown = {m_view.position, m_view.pageStep, m_view.mark1, m_view.mark2};
}

void TracerUnit::ShowPendingView(canvas::Canvas& canvas, const TraceGeometry& geometry)
{
    if (!m_pendingView) {
        return;
    }
    const auto [start, length] = *m_pendingView;
    m_pendingView.reset();
    ShowView(canvas, m_state.TraceBuffer, geometry, m_view, View.Foreground, View.Background, start, length);
    m_shown = {start, length, m_view.mark1, m_view.mark2};
}

void TracerUnit::RepaintShown(canvas::Canvas& canvas, const TraceGeometry& geometry)
{
    // What is on screen may differ from the scroll bar (a scroll to the very end draws nothing),
    // so the damage is mended with the view last drawn, not with the scroll bar's.
    TraceView shown = m_view;
    shown.position = m_shown.start;
    shown.pageStep = m_shown.length;
    shown.mark1 = m_shown.mark1;
    shown.mark2 = m_shown.mark2;
    PaintTraceArea(canvas, m_state.TraceBuffer, geometry, shown, View.Foreground, View.Background);
}

void TracerUnit::Load1Click()
{
    const std::string path = m_prompts.AskOpenFileName();
    if (path.empty()) {
        return;
    }
    std::string error;
    // LoadTrace reads into a copy, so a failed load keeps the trace, and a short file replaces
    // only its leading samples.
    if (!LoadTrace(path, m_state.TraceBuffer, error)) {
        m_prompts.ErrorMessage(error);
    }
}

void TracerUnit::Save1Click()
{
    const std::string path = m_prompts.AskSaveFileName();
    if (path.empty()) {
        return;
    }
    std::string error;
    if (!SaveTrace(path, m_state.TraceBuffer, error)) {
        m_prompts.ErrorMessage(error);
    }
}

void TracerUnit::cmdStatsClick(const std::string& path)
{
    std::string error;
    // Only transitions between samples mark1 and mark2 are counted, bounded to the buffer.
    if (!WriteStats(path, m_state.TraceBuffer, m_view.mark1, m_view.mark2, error)) {
        m_prompts.ErrorMessage(error);
    }
}

std::optional<canvas::Rgb> TracerUnit::PickColor()
{
    const std::optional<canvas::Rgb> chosen = m_prompts.ChooseColor(m_dialogColor);
    if (chosen) {
        // Only the low 24 bits are kept, and they are remembered as the dialog's next starting
        // colour.
        m_dialogColor = *chosen & 0xFFFFFF;
        return m_dialogColor;
    }
    return std::nullopt; // a cancelled dialog leaves the panel as it was
}

void TracerUnit::pnlForegroundColorClick()
{
    if (const auto color = PickColor()) {
        View.Foreground = *color;
    }
}

void TracerUnit::pnlBackgroundColorClick()
{
    if (const auto color = PickColor()) {
        View.Background = *color;
    }
}

std::string TracerUnit::Time(std::int32_t n) const
{
    // With readTimeUs 1.0 and period 1, 1000 samples take 1000 * 1 * 2 = 2000 us and show as "2.00
    // ms".
    return FormatSampleTime(n, m_state.readTimeUs, m_state.samplePeriod);
}

void TracerUnit::MirrorButton()
{
    // The window shows the button caption and enabled flag from View, so each change of
    // m_state.sampleButton here is followed by this copy.
    View.SampleCaption = m_state.sampleButton.caption;
    View.SampleEnabled = m_state.sampleButton.enabled;
}

} // namespace rastrel
