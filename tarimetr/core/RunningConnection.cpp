#include <tarimetr/RunningConnection.h>

#include <tarimetr/LocalTime.h>
#include <tarimetr/ReadOuts.h>

#include <charconv>

namespace tarimetr {

namespace {

constexpr std::string_view kSignature = "tarimetr-spojeni 1\n";
// Longer than any connection the log can hold (78:59:59); a larger span is a damaged file.
constexpr std::int64_t kLongestConnection = 79LL * 3600;

/// The number after "name=" on its own line.
std::optional<std::int64_t> Field(std::string_view text, std::string_view name)
{
    const std::string key = "\n" + std::string(name) + "=";
    const std::size_t at = text.find(key);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    const char* first = text.data() + at + key.size();
    const char* last = text.data() + text.size();
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end == first || end == last || *end != '\n') {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::string FormatRunningConnection(const RunningConnection& c)
{
    std::string text(kSignature);
    text += "start=" + std::to_string(c.connectionStart) + "\n";
    text += "lastSeen=" + std::to_string(c.lastSeen) + "\n";
    text += "program=" + std::to_string(c.program) + "\n";
    text += "iProgram=" + std::to_string(c.iProgram) + "\n";
    text += "holiday=" + std::to_string(c.holidayFlag ? 1 : 0) + "\n";
    text += "price=" + std::to_string(c.livePrice) + "\n";
    return text;
}

std::optional<RunningConnection> ParseRunningConnection(std::string_view text)
{
    if (text.substr(0, kSignature.size()) != kSignature) {
        return std::nullopt;
    }
    // The signature's line end starts the first field's search.
    text.remove_prefix(kSignature.size() - 1);
    const auto start = Field(text, "start");
    const auto lastSeen = Field(text, "lastSeen");
    const auto program = Field(text, "program");
    const auto iProgram = Field(text, "iProgram");
    const auto holiday = Field(text, "holiday");
    const auto price = Field(text, "price");
    if (!start || !lastSeen || !program || !iProgram || !holiday || !price) {
        return std::nullopt;
    }
    if (*lastSeen < *start || *lastSeen - *start > kLongestConnection || *program < 0 || *program > 9 ||
        *iProgram < 0 || *iProgram > 9 || (*holiday != 0 && *holiday != 1) || *price < 0 || *price > UINT32_MAX) {
        return std::nullopt;
    }
    return RunningConnection{*start,
                             *lastSeen,
                             static_cast<int>(*program),
                             static_cast<int>(*iProgram),
                             *holiday == 1,
                             static_cast<std::uint32_t>(*price)};
}

std::optional<RunningConnection> RunningConnectionStore::Load()
{
    const auto text = m_file.Read(m_path);
    if (!text) {
        return std::nullopt;
    }
    auto connection = ParseRunningConnection(*text);
    if (!connection) {
        Clear();
    }
    return connection;
}

std::string RecoveredConnectionText(const RunningConnection& c)
{
    const LocalDateTime start = LocalTimeOf(c.connectionStart);
    const LocalDateTime end = LocalTimeOf(c.lastSeen);
    return "Připojení ze dne " + DateText(start.year, start.month, start.day) + " od " + TimeOfDayText(start) +
           " nebylo ukončeno tlačítkem Stop (program nebo počítač skončil).\n"
           "Do protokolu bylo zapsáno s koncem v " +
           TimeOfDayText(end) + ", kdy bylo naposledy měřeno.";
}

} // namespace tarimetr
