/*
 * Backs the general settings dialog. LoadGeneralForm turns AnalyzerSettings into form values,
 * clamping ranges and leaving unknown list choices unset. DefaultsForTab resets one tab, and the
 * edge handlers keep at least one trigger edge on. ApplyGeneralForm writes the form back and
 * reports whether the port or buffer must change. CloseGeneralForm runs those side effects in a
 * fixed order through GeneralCloseEffects, which MainUnitCloseEffects forwards to MainUnit,
 * PortUnit and two optional callbacks.
 */
#include <pravex/GeneralUnit.h>

#include <pravex/MainUnit.h>
#include <pravex/PortUnit.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace pravex {

// Only spaces and one leading '+' are stripped, since from_chars takes no '+'; any other stray
// text gives range.Min. Example: " 250 " with range 1..100 gives 100, and "-" alone gives Min.
int SpinValueFromText(std::string_view text, const SpinRange& range)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || end != text.data() + text.size()) // no number at all, or more than a number
        return range.Min;
    if (error == std::errc::result_out_of_range) // digits beyond any range: the nearer end
        return text.front() == '-' ? range.Min : range.Max;
    return static_cast<int>(std::clamp<long long>(value, range.Min, range.Max));
}

GeneralFormValues LoadGeneralForm(const AnalyzerSettings& settings)
{
    GeneralFormValues v;
    v.Lpt2 = settings.PortBase == kLpt2Base;
    // Any input mode other than DataLines is shown as status lines.
    v.Input = settings.Input == InputMode::DataLines ? InputMode::DataLines : InputMode::StatusLines;

    v.BufferSize.reset();
    // A stored size not listed in kBufferSizes leaves the choice empty rather than picking a
    // neighbour.
    if (std::find(kBufferSizes.begin(), kBufferSizes.end(), settings.BufferSize) != kBufferSizes.end())
        v.BufferSize = settings.BufferSize;
    v.SampleDelay = std::clamp<int>(settings.SampleDelay, kDelayRange.Min, kDelayRange.Max);

    v.ShiftIndex.reset();
    // Steps are doubles, so they are matched within 1e-9; no match leaves the index unset, and
    // ApplyGeneralForm then keeps the stored step.
    for (std::size_t i = 0; i < kShiftSteps.size(); ++i)
        if (std::abs(settings.ShiftStep - kShiftSteps[i]) < 1e-9)
            v.ShiftIndex = static_cast<int>(i);
    v.DrawMultiply = std::clamp<int>(settings.DrawMultiply, kMultiplyRange.Min, kMultiplyRange.Max);
    v.TimeMarks = std::clamp<int>(settings.TimeMarks, kTimeMarksRange.Min, kTimeMarksRange.Max);
    v.ShowProgress = settings.ShowProgress;

    v.TriggerOn = settings.TriggerEnabled;
    const std::uint8_t source = settings.TriggerSource;
    if (settings.Input == InputMode::DataLines)
        v.TriggerSource = source <= kAnySource ? std::optional<std::uint8_t>(source) : std::nullopt;
    else
        v.TriggerSource = (source >= 3 && source <= kAnySource) ? source : std::uint8_t{7};
    v.Fall = settings.TriggerFall;
    v.Rise = settings.TriggerRise;
    v.PreTrigger = std::clamp<int>(settings.PreTrigger, kPreTriggerRange.Min, kPreTriggerRange.Max);
    v.TimeOut = std::clamp<int>(settings.TimeOut, kTimeOutRange.Min, kTimeOutRange.Max);
    return v;
}

GeneralFormValues DefaultsForTab(const GeneralFormValues& values, GeneralTab tab)
{
    GeneralFormValues v = values;
    switch (tab) {
    case GeneralTab::Port:
        v.Lpt2 = false;
        v.Input = InputMode::StatusLines;
        break;
    case GeneralTab::Sampling:
        v.BufferSize = kDefaultBufferSize;
        v.SampleDelay = 0;
        break;
    case GeneralTab::View:
        v.ShiftIndex = 1;
        v.DrawMultiply = 3;
        v.TimeMarks = 10;
        v.ShowProgress = false;
        break;
    case GeneralTab::Trigger:
        // Differs on purpose from a missing settings file: any change on any line, 10 s.
        v.TriggerOn = true;
        v.TriggerSource = kAnySource;
        v.Fall = true;
        v.Rise = true;
        v.PreTrigger = 5;
        v.TimeOut = 10;
        break;
    }
    return v;
}

std::array<std::string, 5> TriggerSourceCaptions(InputMode input)
{
    std::array<std::string, 5> captions;
    for (int i = 0; i < 5; ++i) {
        const int line = 7 - i;
        captions[static_cast<std::size_t>(i)] =
            input == InputMode::DataLines ? DataLineName(line) : std::string(StatusLineName(line));
    }
    return captions;
}

bool SourceEnabled(InputMode input, bool triggerOn, int line)
{
    if (line >= 0 && line <= 2)
        return triggerOn && input == InputMode::DataLines;
    return triggerOn;
}

Edges FallClicked(bool fall, bool rise)
{
    // Clearing fall forces rise on, so the two can never both be off. Example: fall false, rise
    // false gives {false, true}.
    return {fall, rise || !fall};
}

Edges RiseClicked(bool fall, bool rise)
{
    // The mirror of FallClicked: clearing rise forces fall on.
    return {fall || !rise, rise};
}

GeneralCloseActions ApplyGeneralForm(AnalyzerSettings& settings, const GeneralFormValues& values)
{
    GeneralCloseActions actions;
    const std::int32_t oldSize = settings.BufferSize;
    if (values.BufferSize)
        settings.BufferSize = *values.BufferSize;
    // Reallocate is true only when the form picked a size different from the stored one; an empty
    // choice keeps the old size.
    actions.Reallocate = settings.BufferSize != oldSize;

    // An unset or out-of-range index keeps the stored shift step.
    if (values.ShiftIndex && *values.ShiftIndex >= 0 && *values.ShiftIndex < static_cast<int>(kShiftSteps.size()))
        settings.ShiftStep = kShiftSteps[static_cast<std::size_t>(*values.ShiftIndex)];
    settings.ShowProgress = values.ShowProgress;
    settings.DrawMultiply = values.DrawMultiply;
    settings.TimeMarks = values.TimeMarks;
    settings.SampleDelay = values.SampleDelay;

    const std::uint16_t base = values.Lpt2 ? kLpt2Base : kLpt1Base;
    // Compared before the assignments below, so it sees the old port base and input mode.
    actions.ReclaimPort = base != settings.PortBase || values.Input != settings.Input;
    settings.PortBase = base;
    settings.Input = values.Input;

    settings.TriggerEnabled = values.TriggerOn;
    // An empty source choice keeps the stored source.
    if (values.TriggerSource)
        settings.TriggerSource = *values.TriggerSource;
    settings.TriggerRise = values.Rise;
    settings.TriggerFall = values.Fall;
    settings.PreTrigger = values.PreTrigger;
    settings.TimeOut = values.TimeOut;
    return actions;
}

GeneralCloseActions CloseGeneralForm(AnalyzerSettings& settings, const GeneralFormValues& values, bool ok,
                                     GeneralCloseEffects& effects, bool reallocate)
{
    GeneralCloseActions actions;
    if (ok) {
        // The old claim belongs to the old port: give it back before the settings name the new one.
        const bool portChanges =
            (values.Lpt2 ? kLpt2Base : kLpt1Base) != settings.PortBase || values.Input != settings.Input;
        if (portChanges)
            effects.ReleasePort();
        actions = ApplyGeneralForm(settings, values);
        if (actions.ReclaimPort)
            effects.SetLptPort();
        // Allocation needs both a changed size and the caller's consent; the time text and the
        // view reset follow only after allocation.
        if (actions.Reallocate && reallocate) {
            effects.AllocMemory();
            effects.changeTime();
            effects.ResetBtClick();
        }
    }
    // Repaint runs on cancel too.
    effects.Repaint();
    return actions;
}

MainUnitCloseEffects::MainUnitCloseEffects(MainUnit& main, PortUnit& port, std::function<void()> resetBtClick,
                                           std::function<void()> repaint)
    : m_main(main), m_port(port), m_resetBtClick(std::move(resetBtClick)), m_repaint(std::move(repaint))
{}

void MainUnitCloseEffects::ReleasePort()
{
    m_port.ReleasePort();
}

void MainUnitCloseEffects::SetLptPort()
{
    m_main.SetLptPort();
}

void MainUnitCloseEffects::AllocMemory()
{
    m_main.AllocMemory();
}

void MainUnitCloseEffects::changeTime()
{
    m_main.changeTime();
}

void MainUnitCloseEffects::ResetBtClick()
{
    // An empty callback is skipped.
    if (m_resetBtClick)
        m_resetBtClick();
}

void MainUnitCloseEffects::Repaint()
{
    if (m_repaint)
        m_repaint();
}

} // namespace pravex
