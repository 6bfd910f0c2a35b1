/*
 * Reads and writes the analyzer's settings, colours, line names and decoder stack in a private
 * profile file. The file is SettingsFile, or pravex.ini under WinDir when none is given. Most
 * numeric reads fall back to their default when out of range. Each save gathers its keys into one
 * WriteStrings call. A decoder stack is stored as a count plus one key per decoder; one unreadable
 * entry makes the whole stack load empty, and DecoderSetupProblem explains why.
 */
#include <pravex/IniFileUnit.h>

#include <text/Cp1250.h>

#include <profile/PrivateProfile.h>

#include <algorithm>
#include <charconv>
#include <string>

namespace pravex {

namespace {

profile::PrivateProfile Ini(const AnalyzerState& state)
{
    return profile::PrivateProfile(SettingsFilePath(state));
}

std::int32_t InRangeOr(std::int32_t value, std::int32_t low, std::int32_t high, std::int32_t fallback)
{
    // Out of range gives the fallback, not the nearer bound. Example: delay 20000 with range
    // 0..10000 becomes 0, not 10000.
    return value < low || value > high ? fallback : value;
}

// from_chars always reads '.' as the decimal point, whatever the locale. Trailing text, empty text
// or any value other than 0.05, 0.1, 0.25 or 0.5 gives 0.1.
double ParseShift(const std::string& text)
{
    double value = 0.0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc{} || ptr != end || text.empty())
        return 0.1;
    // Exact comparison works because from_chars yields the nearest double, just as the literals
    // do; "0.10" matches 0.1.
    for (double allowed : {0.05, 0.1, 0.25, 0.5}) {
        if (value == allowed)
            return allowed;
    }
    return 0.1;
}

std::string Bool(bool value)
{
    return value ? "1" : "0";
}

void LoadColorsAndNames(Analyzer& analyzer)
{
    const auto ini = Ini(analyzer.State);
    auto& graph = analyzer.State.Graph;
    graph.Background = ColorFromText(ini.ReadString("colors", "background", "clWhite"), "clWhite");
    for (int n = 7; n >= 0; --n) {
        graph.Lines[static_cast<std::size_t>(n)].Color =
            ColorFromText(ini.ReadString("colors", "line" + std::to_string(n), "clBlue"), "clBlue");
    }
    for (int n = 7; n >= 0; --n)
        graph.Lines[static_cast<std::size_t>(n)].Name =
            text::Utf8OrCp1250(ini.ReadString("names", "name" + std::to_string(n), ""));
}

void LoadCursorColor(Analyzer& analyzer)
{
    analyzer.State.CursorColor = ColorFromText(Ini(analyzer.State).ReadString("colors", "cursors", "clRed"), "clRed");
}

} // namespace

std::filesystem::path SettingsFilePath(const AnalyzerState& state)
{
    // An empty SettingsFile selects the default file.
    return state.SettingsFile.empty() ? state.WinDir / "pravex.ini" : state.SettingsFile;
}

void LoadSettings(Analyzer& analyzer)
{
    auto& s = analyzer.Settings;
    const auto ini = Ini(analyzer.State);
    // Any value other than "LPT2" means LPT1; likewise any input value other than "data links"
    // means status lines.
    s.PortBase = ini.ReadString("port", "port", "LPT1") == "LPT2" ? kLpt2Base : kLpt1Base;
    s.Input =
        ini.ReadString("port", "input", "status links") == "data links" ? InputMode::DataLines : InputMode::StatusLines;
    s.PortDevice = ini.ReadString("port", "device", "auto");
    s.SampleDelay = InRangeOr(ini.ReadInteger("sampling", "delay", 0), 0, 10000, 0);
    LoadColorsAndNames(analyzer);
    s.BufferSize = InRangeOr(ini.ReadInteger("sampling", "buffer size", kDefaultBufferSize), kMinBufferSize,
                             kMaxBufferSize, kDefaultBufferSize);
    s.ShiftStep = ParseShift(ini.ReadString("view", "shift", "0.1"));
    s.DrawMultiply = InRangeOr(ini.ReadInteger("view", "multiply", 3), 1, 20, 3);
    s.TimeMarks = InRangeOr(ini.ReadInteger("view", "time marks", 10), 3, 30, 10);
    // Window geometry is taken as read, without a range check.
    s.WindowWidth = ini.ReadInteger("window", "width", 500);
    s.WindowHeight = ini.ReadInteger("window", "height", 300);
    s.WindowLeft = ini.ReadInteger("window", "left", 0);
    s.WindowTop = ini.ReadInteger("window", "top", 0);
    LoadCursorColor(analyzer);
    s.ShowProgress = ini.ReadInteger("view", "progress bar show", 0) != 0;
    s.ShowAllChanges = ini.ReadInteger("view", "all changes", 0) != 0;
    s.ShowOverview = ini.ReadInteger("view", "overview", 0) != 0;
    s.ShowMeasure = ini.ReadInteger("view", "measure panel", 0) != 0;
    s.TriggerEnabled = ini.ReadInteger("trigger", "enabled", 0) != 0;
    // Only the low byte is kept. Example: 263 becomes 7.
    s.TriggerSource = static_cast<std::uint8_t>(ini.ReadInteger("trigger", "source", 7) & 0xFF);
    s.TriggerFall = ini.ReadInteger("trigger", "fall", 1) != 0;
    s.TriggerRise = ini.ReadInteger("trigger", "rise", 0) != 0;
    // The sampling engine needs 0..50: above 100 the post-trigger count goes negative, below 0 the
    // ring start leaves the buffer.
    s.PreTrigger = InRangeOr(ini.ReadInteger("trigger", "pre-trigger", 5), 0, 50, 5);
    // The timeout is not range-checked.
    s.TimeOut = ini.ReadInteger("trigger", "timeout", 15);
    s.Decoders = LoadDecoderSetup(analyzer.State);
}

namespace {

std::int32_t StackCount(const std::vector<DecoderRequest>& stack)
{
    // A longer stack is cut to kMaxStackedDecoders, so decoders past that count are never saved.
    return static_cast<std::int32_t>(std::min<std::size_t>(stack.size(), kMaxStackedDecoders));
}

// The decoder keys of a stack: "count", then one key per decoder.
void AddDecoderEntries(const std::vector<DecoderRequest>& stack, std::vector<profile::ProfileEntry>& entries)
{
    const std::int32_t count = StackCount(stack);
    entries.push_back({"decoders", "count", std::to_string(count)});
    for (std::int32_t i = 0; i < count; ++i)
        entries.push_back(
            {"decoders", "decoder" + std::to_string(i), FormatDecoderRequest(stack[static_cast<std::size_t>(i)])});
}

// The keys of a longer stack written before, or of a count written by hand, would otherwise read as
// part of this one; the file is rewritten only when there are any.
void RemoveStaleDecoderKeys(profile::PrivateProfile& ini, const std::vector<DecoderRequest>& stack)
{
    // Example: with a stack of two, keys decoder2 up to the last allowed index are deleted.
    for (std::int32_t i = StackCount(stack); i < kMaxStackedDecoders; ++i)
        ini.DeleteKey("decoders", "decoder" + std::to_string(i));
}

} // namespace

void SaveSettings(const Analyzer& analyzer)
{
    const auto& s = analyzer.Settings;
    auto ini = Ini(analyzer.State);
    // Always with a ".", whatever locale the GUI toolkit has set; the reader expects one.
    char shift[32];
    // Fixed with two decimals: 0.05 gives "0.05", and 0.1 gives "0.10", which ParseShift reads
    // back as 0.1.
    const auto written = std::to_chars(shift, shift + sizeof shift, s.ShiftStep, std::chars_format::fixed, 2);
    // One rewrite of the file for all of them.
    std::vector<profile::ProfileEntry> entries{
        {"port", "port", s.PortBase == kLpt2Base ? "LPT2" : "LPT1"},
        {"port", "input", s.Input == InputMode::DataLines ? "data links" : "status links"},
        {"sampling", "delay", std::to_string(s.SampleDelay)},
        {"sampling", "buffer size", std::to_string(s.BufferSize)},
        {"view", "shift",
         std::string(shift, written.ec == std::errc{} ? static_cast<std::size_t>(written.ptr - shift) : 0)},
        {"view", "multiply", std::to_string(s.DrawMultiply)},
        {"view", "time marks", std::to_string(s.TimeMarks)},
        {"window", "width", std::to_string(s.WindowWidth)},
        {"window", "height", std::to_string(s.WindowHeight)},
        {"window", "left", std::to_string(s.WindowLeft)},
        {"window", "top", std::to_string(s.WindowTop)},
        {"view", "progress bar show", Bool(s.ShowProgress)},
        {"view", "all changes", Bool(s.ShowAllChanges)},
        {"view", "overview", Bool(s.ShowOverview)},
        {"view", "measure panel", Bool(s.ShowMeasure)},
        {"trigger", "enabled", Bool(s.TriggerEnabled)},
        {"trigger", "source", std::to_string(s.TriggerSource)},
        {"trigger", "fall", Bool(s.TriggerFall)},
        {"trigger", "rise", Bool(s.TriggerRise)},
        {"trigger", "pre-trigger", std::to_string(s.PreTrigger)},
        {"trigger", "timeout", std::to_string(s.TimeOut)},
    };
    AddDecoderEntries(s.Decoders, entries);
    ini.WriteStrings(entries);
    // Stale keys are deleted only after the new count and entries have been written.
    RemoveStaleDecoderKeys(ini, s.Decoders);
}

std::optional<std::string> SettingsFileProblem(const AnalyzerState& state)
{
    const auto ini = Ini(state);
    const std::string name = ini.path().string();
    // A missing file is not reported; defaults apply silently.
    switch (ini.State()) {
    case profile::ProfileFileState::Missing:
    case profile::ProfileFileState::Usable:
        return std::nullopt;
    case profile::ProfileFileState::TooLarge:
        return "Soubor nastavení " + name +
               " je větší než 1 MiB, a proto se nenačte ani nepřepíše. Platí výchozí nastavení.";
    case profile::ProfileFileState::NotRegular:
        return "Soubor nastavení " + name +
               " není obyčejný soubor, a proto se nenačte ani nepřepíše. "
               "Platí výchozí nastavení.";
    // Unreadable falls through to the message after the switch.
    case profile::ProfileFileState::Unreadable:
        break;
    }
    return "Soubor nastavení " + name + " nelze přečíst, a proto se ani nepřepíše. Platí výchozí nastavení.";
}

std::vector<DecoderRequest> LoadDecoderSetup(const AnalyzerState& state)
{
    const auto ini = Ini(state);
    // A count outside 0..kMaxStackedDecoders gives an empty stack rather than a partial one.
    const std::int32_t count = ini.ReadInteger("decoders", "count", 0);
    if (count < 0 || count > kMaxStackedDecoders)
        return {};
    std::vector<DecoderRequest> stack;
    for (std::int32_t i = 0; i < count; ++i) {
        auto request = ParseDecoderRequest(ini.ReadString("decoders", "decoder" + std::to_string(i), ""), nullptr);
        // A stack with a decoder missing would decode something else than was set up.
        if (!request)
            return {};
        stack.push_back(std::move(*request));
    }
    return stack;
}

std::optional<std::string> DecoderSetupProblem(const AnalyzerState& state)
{
    const auto ini = Ini(state);
    // Without a count key there is nothing to report; LoadDecoderSetup then loads no decoders.
    const auto text = ini.Find("decoders", "count");
    if (!text)
        return std::nullopt;
    const std::string file = ini.path().filename().string();
    const auto count = profile::ParseProfileInteger(*text);
    if (!count || *count < 0 || *count > kMaxStackedDecoders)
        return "Počet dekodérů v " + file + " (count=" + *text + ") není číslo od 0 do " +
               std::to_string(kMaxStackedDecoders) + ": dekodéry nebyly načteny.";
    // Only the first unreadable entry is reported, matching the point where LoadDecoderSetup gives
    // up.
    for (std::int32_t i = 0; i < *count; ++i) {
        const std::string key = "decoder" + std::to_string(i);
        std::string why;
        if (!ParseDecoderRequest(ini.ReadString("decoders", key, ""), &why))
            return "Dekodér " + key + " v " + file + " nelze přečíst: " + why + " Dekodéry nebyly načteny.";
    }
    return std::nullopt;
}

void SaveDecoderSetup(const AnalyzerState& state, const std::vector<DecoderRequest>& stack)
{
    auto ini = Ini(state);
    std::vector<profile::ProfileEntry> entries;
    AddDecoderEntries(stack, entries);
    ini.WriteStrings(entries);
    // Same order as SaveSettings: entries first, then stale keys removed.
    RemoveStaleDecoderKeys(ini, stack);
}

void LoadColors(Analyzer& analyzer)
{
    LoadColorsAndNames(analyzer);
    LoadCursorColor(analyzer);
}

void SaveColors(const Analyzer& analyzer)
{
    auto ini = Ini(analyzer.State);
    const auto& graph = analyzer.State.Graph;
    // The keys match those read by LoadColorsAndNames and LoadCursorColor, so a save followed by
    // LoadColors restores the same values.
    std::vector<profile::ProfileEntry> entries{{"colors", "background", ColorToText(graph.Background)}};
    for (int n = 7; n >= 0; --n)
        entries.push_back(
            {"colors", "line" + std::to_string(n), ColorToText(graph.Lines[static_cast<std::size_t>(n)].Color)});
    for (int n = 7; n >= 0; --n)
        entries.push_back({"names", "name" + std::to_string(n), graph.Lines[static_cast<std::size_t>(n)].Name});
    entries.push_back({"colors", "cursors", ColorToText(analyzer.State.CursorColor)});
    ini.WriteStrings(entries);
}

} // namespace pravex
