/*
 * Holds a decoder stack being edited: the installed decoders, the capture lines a channel may be
 * mapped to, and the requested decoders in stack order. Add accepts a decoder only when CanAdd
 * allows it, then maps channels whose names match a line's name. Each request keeps its channel
 * mappings and its changed options as key/value pairs in one list. Channel, Option and their
 * setters read and write that list; Problem checks the whole stack in order and reports the first
 * fault it finds.
 */
#include <pravex/DecodersUnit.h>
#include <pravex/ExportCapture.h>

#include <algorithm>
#include <cctype>

namespace pravex {

namespace {

// Each char goes through unsigned char so that bytes above 127 never reach std::tolower as
// negative values.
std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// The needle must already be lowercase; an empty needle is found in any text, so an empty filter
// matches every decoder.
bool Holds(std::string_view text, const std::string& lowerNeedle)
{
    return Lower(text).find(lowerNeedle) != std::string::npos;
}

} // namespace

std::vector<LineChoice> CaptureLineChoices(const Analyzer& analyzer)
{
    // In status mode bits 0 to 2 are skipped, giving five choices (bits 3 to 7) instead of eight.
    const bool status = ExportLines(analyzer) == InputMode::StatusLines;
    std::vector<LineChoice> lines;
    for (int bit = status ? 3 : 0; bit < 8; ++bit) {
        const std::string value = status ? std::string(StatusLineName(bit)) : DataLineName(bit);
        const std::string& name = analyzer.State.Graph.Lines[static_cast<std::size_t>(bit)].Name;
        // The label is the value alone when the line has no name or the name equals the value;
        // otherwise a value V with the line named SDA is shown as "V (SDA)".
        lines.push_back({value, name, name.empty() || name == value ? value : value + " (" + name + ")"});
    }
    return lines;
}

// With no top, only a decoder that reads lines may start a stack; otherwise at least one output
// kind of the top must be among the candidate's inputs.
bool CanStack(const DecoderInfo* top, const DecoderInfo& candidate)
{
    const auto takes = [&candidate](const std::string& kind) {
        return std::find(candidate.Inputs.begin(), candidate.Inputs.end(), kind) != candidate.Inputs.end();
    };
    if (!top)
        return ReadsLines(candidate);
    return std::any_of(top->Outputs.begin(), top->Outputs.end(), takes);
}

DecodersUnit::DecodersUnit(std::vector<DecoderInfo> installed, std::vector<LineChoice> lines,
                           std::vector<DecoderRequest> stack)
    : m_installed(std::move(installed)), m_lines(std::move(lines)), m_stack(std::move(stack))
{}

const DecoderInfo* DecodersUnit::Find(const std::string& id) const
{
    const auto it =
        std::find_if(m_installed.begin(), m_installed.end(), [&id](const DecoderInfo& d) { return d.Id == id; });
    return it == m_installed.end() ? nullptr : &*it;
}

const DecoderInfo* DecodersUnit::Info(std::size_t index) const
{
    return index < m_stack.size() ? Find(m_stack[index].Decoder) : nullptr;
}

std::vector<const DecoderInfo*> DecodersUnit::Filtered(std::string_view filter) const
{
    const std::string needle = Lower(filter);
    std::vector<const DecoderInfo*> out;
    for (const DecoderInfo& d : m_installed)
        if (Holds(d.Id, needle) || Holds(d.Name, needle) || Holds(d.LongName, needle))
            out.push_back(&d);
    return out;
}

bool DecodersUnit::CanAdd(const std::string& id) const
{
    const DecoderInfo* candidate = Find(id);
    // The limit counts every entry, including those of separate stacks that begin beside the
    // others.
    if (!candidate || static_cast<std::int32_t>(m_stack.size()) >= kMaxStackedDecoders)
        return false;
    // One that reads the lines begins a stack of its own beside the others.
    if (ReadsLines(*candidate))
        return true;
    // A stack whose top is not installed takes nothing more: what it gives is unknown.
    if (m_stack.empty() || !Info(m_stack.size() - 1))
        return false;
    return CanStack(Info(m_stack.size() - 1), *candidate);
}

bool DecodersUnit::Add(const std::string& id)
{
    if (!CanAdd(id))
        return false;
    // Find cannot return null here, because CanAdd has just found the same id.
    const DecoderInfo& info = *Find(id);
    DecoderRequest request{id, {}};
    // A line named as the channel ("SDA", "RxD") is the likely one.
    for (const auto* channels : {&info.Channels, &info.OptionalChannels})
        for (const DecoderChannel& channel : *channels)
            for (const LineChoice& line : m_lines) {
                if (!line.Name.empty() &&
                    (Lower(line.Name) == Lower(channel.Id) || Lower(line.Name) == Lower(channel.Name))) {
                    request.Settings.emplace_back(channel.Id, line.Value);
                    break;
                }
            }
    m_stack.push_back(std::move(request));
    return true;
}

void DecodersUnit::Remove(std::size_t index)
{
    if (index < m_stack.size())
        m_stack.erase(m_stack.begin() + static_cast<std::ptrdiff_t>(index));
}

// No bounds check: callers test the index first; the result is the list's end when the key is
// absent.
std::vector<std::pair<std::string, std::string>>::iterator DecodersUnit::Setting(std::size_t index,
                                                                                 const std::string& key)
{
    auto& settings = m_stack[index].Settings;
    return std::find_if(settings.begin(), settings.end(), [&key](const auto& s) { return s.first == key; });
}

std::optional<std::string> DecodersUnit::Value(std::size_t index, const std::string& key) const
{
    if (index >= m_stack.size())
        return std::nullopt;
    for (const auto& [k, value] : m_stack[index].Settings)
        if (k == key)
            return value;
    return std::nullopt;
}

std::string DecodersUnit::Channel(std::size_t index, const std::string& channel) const
{
    // An unset channel yields an empty string, which Problem treats as a missing required channel.
    return Value(index, channel).value_or(std::string());
}

void DecodersUnit::SetChannel(std::size_t index, const std::string& channel, const std::string& line)
{
    if (index >= m_stack.size())
        return;
    const auto it = Setting(index, channel);
    // An empty line clears the mapping rather than storing an empty value.
    if (line.empty()) {
        if (it != m_stack[index].Settings.end())
            m_stack[index].Settings.erase(it);
    } else if (it != m_stack[index].Settings.end()) {
        it->second = line;
    } else {
        m_stack[index].Settings.emplace_back(channel, line);
    }
}

// A stored value wins, then the decoder's default; an option the decoder lacks, or a decoder that
// is not installed, yields an empty string.
std::string DecodersUnit::Option(std::size_t index, const std::string& option) const
{
    if (auto value = Value(index, option))
        return *value;
    if (const DecoderInfo* info = Info(index))
        for (const DecoderOption& o : info->Options)
            if (o.Id == option)
                return o.Default;
    return {};
}

void DecodersUnit::SetOption(std::size_t index, const std::string& option, const std::string& value)
{
    if (index >= m_stack.size())
        return;
    // The old entry is always removed, so a changed option moves to the end of the list.
    const auto it = Setting(index, option);
    if (it != m_stack[index].Settings.end())
        m_stack[index].Settings.erase(it);
    const DecoderInfo* info = Info(index);
    const bool isDefault = info && std::any_of(info->Options.begin(), info->Options.end(), [&](const DecoderOption& o) {
                               return o.Id == option && SameOptionValue(o.Default, value);
                           });
    // A value equal to the default is not stored, so the default stays implicit; when the decoder
    // is not installed, every value is stored.
    if (!isDefault)
        m_stack[index].Settings.emplace_back(option, value);
}

std::optional<std::string> DecodersUnit::Problem() const
{
    // For each entry the checks run in a fixed order: not installed, then each missing required
    // channel, then stacking. A decoder that reads lines skips the stacking check, and every other
    // decoder is checked only against the entry directly before it.
    for (std::size_t i = 0; i < m_stack.size(); ++i) {
        const DecoderInfo* info = Info(i);
        if (!info)
            return "Dekodér \"" + m_stack[i].Decoder + "\" není nainstalován.";
        for (const DecoderChannel& channel : info->Channels)
            if (Channel(i, channel.Id).empty())
                return "Dekodéru " + info->Id + " chybí povinný kanál " + channel.Id + " (" + channel.Name +
                       "): vyberte mu linku.";
        if (ReadsLines(*info))
            continue;
        if (i == 0)
            return "Dekodér " + info->Id + " nečte logické linky: patří nad jiný dekodér.";
        if (!CanStack(Info(i - 1), *info))
            return "Dekodér " + info->Id + " nelze postavit na dekodér " + m_stack[i - 1].Decoder + ".";
    }
    return std::nullopt;
}

} // namespace pravex
