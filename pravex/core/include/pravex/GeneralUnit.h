#pragma once

#include <pravex/unit4all.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pravex {

class MainUnit;
class PortUnit;

/// The tabs of the settings dialog, in their order.
enum class GeneralTab { Port = 0, Sampling = 1, View = 2, Trigger = 3 };

/// The tab shown at the dialog's first opening; later openings show the tab last used.
inline constexpr GeneralTab kFirstGeneralTab = GeneralTab::Trigger;

/// The seven buffer sizes offered, in the order of their radio buttons.
inline constexpr std::array<std::int32_t, 7> kBufferSizes = {100000,  200000,  500000,  1000000,
                                                             2000000, 5000000, 10000000};
/// The four shift steps offered.
inline constexpr std::array<double, 4> kShiftSteps = {0.05, 0.1, 0.25, 0.5};
/// The source value of "cokoliv" (any line).
inline constexpr std::uint8_t kAnySource = 8;

/// Range and step of one spin edit.
struct SpinRange
{
    int Min;
    int Max;
    int Step = 1;
    /// Most digits that can be typed (0: no limit beyond the range).
    int MaxDigits = 0;
};

inline constexpr SpinRange kDelayRange{0, 1000};
inline constexpr SpinRange kMultiplyRange{1, 20};
inline constexpr SpinRange kTimeMarksRange{3, 30};
inline constexpr SpinRange kPreTriggerRange{0, 50, 5, 2};
inline constexpr SpinRange kTimeOutRange{5, 180, 5};

/// What a spin edit holds once it gives up its text: a number brought into range, or the minimum
/// for text that is no number.
int SpinValueFromText(std::string_view text, const SpinRange& range);

/// The controls of the settings dialog as values.
struct GeneralFormValues
{
    bool Lpt2 = false;
    InputMode Input = InputMode::StatusLines;
    /// The checked buffer button's size; nullopt when the size in force is none of the seven.
    std::optional<std::int32_t> BufferSize = kDefaultBufferSize;
    int SampleDelay = 0;
    /// Index into kShiftSteps of the checked shift button; nullopt when none is checked.
    std::optional<int> ShiftIndex = 1;
    int DrawMultiply = 3;
    int TimeMarks = 10;
    bool ShowProgress = false;
    bool TriggerOn = false;
    /// The checked source button (0..7 a line, 8 "cokoliv"); nullopt when none is checked.
    std::optional<std::uint8_t> TriggerSource = 7;
    bool Fall = true;
    bool Rise = false;
    int PreTrigger = 5;
    int TimeOut = 15;
    bool operator==(const GeneralFormValues&) const = default;
};

/// The controls as an opening loads them from the settings in force. In status-line mode a
/// source that names no status line (0..2, or beyond 8) shows "Busy" (7); with the data lines a
/// source beyond 8 checks no button.
GeneralFormValues LoadGeneralForm(const AnalyzerSettings& settings);

/// The controls of one tab set to that tab's defaults ("Výchozi"); the other tabs keep theirs.
GeneralFormValues DefaultsForTab(const GeneralFormValues& values, GeneralTab tab);

/// Captions of the source buttons d7..d3 (index 0 is d7) for the input mode in force.
std::array<std::string, 5> TriggerSourceCaptions(InputMode input);

/// Whether a source button for line `line` (0..7, or kAnySource) can be chosen: every trigger
/// control follows "Trigger zapnout", and d2..d0 exist only with the data lines in force.
bool SourceEnabled(InputMode input, bool triggerOn, int line);

/// The edges after the user clicked one edge box, whose new state is given: at least one stays
/// checked, so clearing the last one checks the other.
struct Edges
{
    bool Fall;
    bool Rise;
    bool operator==(const Edges&) const = default;
};
Edges FallClicked(bool fall, bool rise);
Edges RiseClicked(bool fall, bool rise);

/// What closing the dialog with "O.K." must do beyond storing the settings.
struct GeneralCloseActions
{
    /// The port or the input mode changed: release the port and claim the new one.
    bool ReclaimPort = false;
    /// The buffer size changed: reallocate, rewrite the duration and reset the view.
    bool Reallocate = false;
    bool operator==(const GeneralCloseActions&) const = default;
};

/// Stores the dialog's values into the settings and says what else must happen. Values that no
/// control holds (no buffer, shift or source button checked) leave their setting as it was.
GeneralCloseActions ApplyGeneralForm(AnalyzerSettings& settings, const GeneralFormValues& values);

/// The main window's side of the dialog's closing: the port, the buffer and the view.
class GeneralCloseEffects
{
public:
    virtual ~GeneralCloseEffects() = default;
    /// Gives the port claim back.
    virtual void ReleasePort() = 0;
    /// Claims and checks the port of the settings in force (with the port error prompts).
    virtual void SetLptPort() = 0;
    /// Resizes the buffer to BufferSize (with the out-of-memory prompts).
    virtual void AllocMemory() = 0;
    /// Rewrites the capture duration and rate in the status bar.
    virtual void changeTime() = 0;
    /// The view back to the whole buffer at zoom 1, as the Reset button does.
    virtual void ResetBtClick() = 0;
    /// The waveforms repaint.
    virtual void Repaint() = 0;
};

/// The dialog closes: with "O.K." the values are stored and the port and buffer are redone as
/// far as they changed; with any other result nothing changes. The waveforms repaint either way.
/// Without `reallocate` the new buffer size is only stored (the caller that opened the dialog
/// after a failed allocation allocates by itself).
GeneralCloseActions CloseGeneralForm(AnalyzerSettings& settings, const GeneralFormValues& values, bool ok,
                                     GeneralCloseEffects& effects, bool reallocate = true);

/// The effects on the analyzer's own core: the port unit, MainUnit's claim, allocation and status
/// bar; the view reset and the repaint come from the window.
class MainUnitCloseEffects : public GeneralCloseEffects
{
public:
    MainUnitCloseEffects(MainUnit& main, PortUnit& port, std::function<void()> resetBtClick,
                         std::function<void()> repaint);
    void ReleasePort() override;
    void SetLptPort() override;
    void AllocMemory() override;
    void changeTime() override;
    void ResetBtClick() override;
    void Repaint() override;

private:
    MainUnit& m_main;
    PortUnit& m_port;
    std::function<void()> m_resetBtClick;
    std::function<void()> m_repaint;
};

} // namespace pravex
