/*
 * Reads a device spec text into a driver, a connection and options, finds the device through a
 * backend scan, plans a request from the user's choice and the analyzer settings, and runs the
 * acquisition into a CaptureSink. The plan covers the sample rate, up to eight channels, the
 * sample count and the trigger. The sink packs each device sample into one byte whose bit n comes
 * from the device channel chosen for line dn. When a trigger is wanted but the device gets none,
 * which happens when TriggerSource is above 7, the sink watches the byte stream itself and keeps a
 * sliding pre-trigger window. Capture calls Find, Plan and the backend's Acquire in that order and
 * turns faults, timeouts, stops and short data into Czech messages and an end state; only a Done
 * result carries samples.
 */
#include <pravex/DeviceSource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <new>

namespace pravex {

namespace {

std::string Trimmed(std::string_view s)
{
    // Only spaces and tabs are stripped, from both ends.
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return std::string(s);
}

std::string NameOf(const DeviceSpec& spec)
{
    // The driver is quoted, and the connection follows in parentheses when there is one.
    return spec.Conn.empty() ? "\"" + spec.Driver + "\"" : "\"" + spec.Driver + "\" (" + spec.Conn + ")";
}

std::string ChannelText(const std::vector<std::string>& names)
{
    std::string list;
    // Channels are numbered from 1, e.g. {"D0","D1"} gives "1 D0, 2 D1"; these are the numbers
    // Plan accepts in place of a name.
    for (std::size_t n = 0; n < names.size(); ++n)
        list += (n ? ", " : "") + std::to_string(n + 1) + " " + names[n];
    return list;
}

std::int64_t SteadyMs()
{
    // The steady clock is monotonic, so a capture deadline is not moved by changes to the wall
    // clock.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// Gathers the device's packets into bytes of d0..d7 and applies the triggers the device cannot.
class CaptureSink final : public DeviceSink
{
public:
    CaptureSink(std::size_t samples, std::size_t preCount, std::optional<DeviceTrigger::Edge> ownTrigger,
                const std::atomic<bool>* stop, std::function<void(int)> progress, std::function<std::int64_t()> now,
                std::int64_t deadline)
        : m_samples(samples), m_preCount(preCount), m_ownTrigger(ownTrigger), m_stop(stop),
          m_progress(std::move(progress)), m_now(std::move(now)), m_deadline(deadline)
    {
        // The reserve only avoids early reallocations. Before the sink's own trigger fires, the
        // buffer can grow past it, up to the trim threshold in Logic.
        m_data.reserve(ownTrigger ? samples + std::min(samples, preCount + 1) : samples);
    }

    bool Logic(const std::uint8_t* data, std::size_t bytes, unsigned unitsize) override
    {
        // A packet with unit size 0 is skipped, and the acquisition goes on.
        if (unitsize == 0)
            return true;
        // A partial unit at the end of a packet is dropped.
        const std::size_t count = bytes / unitsize;
        std::size_t at = 0;
        // Fast path: there is no own trigger, exactly lines d0..d7 map to device channels 0..7,
        // and each sample is one byte, so the bytes are copied unchanged. Once triggered (or when
        // no trigger is awaited), only what is still missing up to m_samples is taken. Before a
        // device trigger, the whole packet is kept.
        if (!m_ownTrigger && m_identity && unitsize == 1) {
            // The common case: the device's first 8 channels as they come.
            const std::size_t wanted = Triggered() ? m_samples - std::min(m_samples, m_data.size()) : count;
            const std::size_t take = std::min(count, wanted);
            m_data.insert(m_data.end(), data, data + take);
            at = count;
        }
        // Slow path: each sample is mapped bit by bit into one byte, and the loop stops as soon as
        // the buffer is full.
        for (; at < count && !Full(); ++at) {
            const std::uint8_t v = Mapped(data + at * unitsize, unitsize);
            if (m_ownTrigger && !m_triggerAt) {
                // The first sample after the start can never trigger, because a previous byte is
                // needed for the comparison.
                if (m_havePrevious && Holds(*m_ownTrigger, m_previous, v)) {
                    // Keep only the pre-trigger samples that fit before it.
                    if (m_data.size() > m_preCount)
                        m_data.erase(m_data.begin(), m_data.end() - static_cast<std::ptrdiff_t>(m_preCount));
                    m_triggerAt = m_data.size();
                    m_triggered = true;
                } else if (m_data.size() >= 2 * std::max<std::size_t>(m_preCount, 1) + 4096) {
                    m_data.erase(m_data.begin(), m_data.end() - static_cast<std::ptrdiff_t>(m_preCount));
                }
                m_previous = v;
                m_havePrevious = true;
            }
            m_data.push_back(v);
        }
        Report();
        // Returning false tells the backend that the sink needs no more data.
        return !Full();
    }

    /// Device channel (bit of its samples) for each line d0.. .
    void MapChannels(const std::vector<std::size_t>& channels)
    {
        m_channels = channels;
        m_identity = true;
        // The identity map, which enables the fast path, needs exactly eight channels numbered
        // 0..7 in order; fewer channels always take the slow path.
        for (std::size_t n = 0; n < channels.size(); ++n)
            m_identity = m_identity && channels[n] == n;
        m_identity = m_identity && channels.size() == 8;
    }

    void Trigger() override
    {
        // The device's trigger point is taken as the current buffer length. It is ignored when the
        // sink triggers by itself or when a point is already recorded.
        if (!m_ownTrigger && !m_triggerAt) {
            m_triggerAt = m_data.size();
            m_triggered = true;
        }
    }

    // Called from the backend's watcher thread: it reads nothing but atomics.
    bool ShouldEnd() override
    {
        if (m_stop && m_stop->load(std::memory_order_relaxed)) {
            m_stopped = true;
            return true;
        }
        // The deadline applies only while the sink is still waiting for the trigger; a deadline of
        // 0 disables it.
        if (m_deadline > 0 && !Triggered() && m_now() >= m_deadline) {
            m_timedOut = true;
            return true;
        }
        return false;
    }

    // The buffer never counts as full before the trigger, however many samples it holds.
    bool Full() const { return Triggered() && m_data.size() >= m_samples; }
    bool Triggered() const { return !m_waitsForTrigger || m_triggered.load(); }

    bool m_waitsForTrigger = false;
    std::vector<std::uint8_t> m_data;
    std::optional<std::size_t> m_triggerAt;
    std::atomic<bool> m_triggered{false};
    std::atomic<bool> m_stopped{false};
    std::atomic<bool> m_timedOut{false};

private:
    // For each line, bit / 8 picks the byte and bit % 8 picks the bit within it; a channel beyond
    // the unit size reads as 0. Example: channel 10 with unit size 2 reads byte 1, bit 2.
    std::uint8_t Mapped(const std::uint8_t* sample, unsigned unitsize) const
    {
        std::uint8_t v = 0;
        for (std::size_t line = 0; line < m_channels.size(); ++line) {
            const std::size_t bit = m_channels[line];
            if (bit / 8 < unitsize && ((sample[bit / 8] >> (bit % 8)) & 1u) != 0)
                v = static_cast<std::uint8_t>(v | (1u << line));
        }
        return v;
    }

    static bool Holds(DeviceTrigger::Edge edge, std::uint8_t previous, std::uint8_t current)
    {
        // The port's rule for "any line": the byte of all lines changes, falls or rises.
        switch (edge) {
        case DeviceTrigger::Edge::Change:
            return previous != current;
        case DeviceTrigger::Edge::Fall:
            // The bytes are compared as unsigned numbers, so 0x80 → 0x7F counts as a fall even
            // though d0..d6 all rose.
            return previous > current;
        case DeviceTrigger::Edge::Rise:
            return previous < current;
        }
        return false;
    }

    void Report()
    {
        if (!m_progress || m_samples == 0)
            return;
        // The percentage stays 0 until the trigger, then is the share of samples gathered, e.g.
        // 2500 of 10000 gives 25. It is passed on only when it changes.
        const int position =
            Triggered() ? static_cast<int>(std::min<std::size_t>(m_data.size(), m_samples) * 100 / m_samples) : 0;
        if (position != m_lastProgress) {
            m_lastProgress = position;
            m_progress(position);
        }
    }

    std::size_t m_samples;
    std::size_t m_preCount;
    std::optional<DeviceTrigger::Edge> m_ownTrigger;
    const std::atomic<bool>* m_stop;
    std::function<void(int)> m_progress;
    std::function<std::int64_t()> m_now;
    std::int64_t m_deadline;
    bool m_havePrevious = false;
    std::uint8_t m_previous = 0;
    // Starting at -1 makes the first report always go out.
    int m_lastProgress = -1;
    std::vector<std::size_t> m_channels;
    bool m_identity = false;
};

} // namespace

std::optional<DeviceSpec> ParseDeviceSpec(std::string_view text, std::string* error)
{
    const auto fail = [&](std::string message) -> std::optional<DeviceSpec> {
        if (error)
            *error = std::move(message);
        return std::nullopt;
    };
    DeviceSpec spec;
    // Unlike the decoder request, every part is trimmed and the key "conn" fills Conn instead of
    // Options. Example: "fx2lafw:conn=1.5" gives Driver "fx2lafw" and Conn "1.5"; if conn appears
    // twice, the last value wins.
    std::size_t at = text.find(':');
    spec.Driver = Trimmed(text.substr(0, at));
    if (spec.Driver.empty())
        return fail("Zařízení musí začínat jménem ovladače (např. \"demo\" nebo \"fx2lafw:conn=1.5\").");
    while (at != std::string_view::npos) {
        const std::size_t next = text.find(':', at + 1);
        const std::string_view part =
            text.substr(at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1);
        const std::size_t eq = part.find('=');
        const std::string key = Trimmed(part.substr(0, eq));
        if (eq == std::string_view::npos || key.empty())
            return fail("Volba zařízení \"" + std::string(part) + "\" nemá tvar KLÍČ=HODNOTA.");
        const std::string value = Trimmed(part.substr(eq + 1));
        if (key == "conn")
            spec.Conn = value;
        else
            spec.Options.emplace_back(key, value);
        at = next;
    }
    return spec;
}

std::string DeviceSpecText(const DeviceSpec& spec)
{
    // The connection is written first, then the options in stored order; because values were
    // trimmed, spacing from the original text is not kept.
    std::string text = spec.Driver;
    if (!spec.Conn.empty())
        text += ":conn=" + spec.Conn;
    for (const auto& [key, value] : spec.Options)
        text += ":" + key + "=" + value;
    return text;
}

bool RateChoice::Offers(std::uint64_t rate) const
{
    // Step 0 means a list of discrete rates. Otherwise the range runs from Min to Max in steps:
    // with Min 1000 and Step 500, 2500 is offered and 2600 is not.
    if (Step == 0)
        return std::find(Rates.begin(), Rates.end(), rate) != Rates.end();
    return rate >= Min && rate <= Max && (rate - Min) % Step == 0;
}

std::uint64_t RateChoice::Highest() const
{
    if (Step != 0)
        return Max;
    // An empty list gives 0, which Offers then rejects, so Plan fails when the user chose no rate.
    return Rates.empty() ? 0 : *std::max_element(Rates.begin(), Rates.end());
}

std::string RateChoice::Text() const
{
    if (Step != 0)
        return RateText(Min) + " až " + RateText(Max) + " po " + RateText(Step);
    std::string text;
    for (const std::uint64_t r : Rates)
        text += (text.empty() ? "" : ", ") + RateText(r);
    return text.empty() ? "žádné" : text;
}

std::string RateText(std::uint64_t hz)
{
    static constexpr std::pair<std::uint64_t, const char*> kUnits[] = {
        {1'000'000'000, "GHz"}, {1'000'000, "MHz"}, {1'000, "kHz"}};
    // Uses the largest unit not above the rate, printed with %.6g: 24000000 gives "24 MHz" and
    // 1500 gives "1.5 kHz". Rates below 1000 are shown in plain Hz.
    for (const auto& [size, unit] : kUnits) {
        if (hz >= size) {
            char text[48];
            std::snprintf(text, sizeof text, "%.6g %s", static_cast<double>(hz) / static_cast<double>(size), unit);
            return text;
        }
    }
    return std::to_string(hz) + " Hz";
}

std::string DeviceFaultText(const DeviceSpec& spec, const DeviceError& error)
{
    const std::string tail = error.Detail.empty() ? "" : " (" + error.Detail + ")";
    switch (error.Fault) {
    // No fault gives an empty text; Failed leaves the switch for the generic message below.
    case DeviceFault::None:
        return {};
    case DeviceFault::NotFound:
        return "Zařízení " + NameOf(spec) + " nebylo nalezeno" + tail +
               ". Je připojené? Seznam nalezených zařízení ukáže \"pravex-cli devices\".";
    case DeviceFault::Permission:
        return "K zařízení " + NameOf(spec) + " nemáte oprávnění" + tail +
               ". Přidejte se do skupiny plugdev (sudo usermod -aG plugdev $USER, pak se znovu přihlaste) a "
               "ověřte, že platí pravidla udev z balíčku libsigrok4 (/lib/udev/rules.d/60-libsigrok.rules); "
               "pak zařízení odpojte a znovu připojte.";
    case DeviceFault::Firmware:
        return "Zařízení " + NameOf(spec) + " potřebuje firmware, který není nainstalován" + tail +
               ". Nainstalujte balíček sigrok-firmware-fx2lafw (sudo apt install sigrok-firmware-fx2lafw) a "
               "zařízení znovu připojte.";
    case DeviceFault::Gone:
        return "Zařízení " + NameOf(spec) + " bylo během záznamu odpojeno" + tail +
               ". Neúplný záznam byl zahozen; předchozí záznam zůstává.";
    case DeviceFault::Failed:
        break;
    }
    return "Zařízení " + NameOf(spec) + " ohlásilo chybu" + tail + ".";
}

std::optional<DeviceInfo> DeviceSource::Find(const DeviceSpec& spec, std::string* error)
{
    DeviceError fault;
    // A fault during the scan is reported instead of any devices found.
    std::vector<DeviceInfo> found = m_backend.Scan(&spec, &fault);
    if (fault.Fault != DeviceFault::None) {
        if (error)
            *error = DeviceFaultText(spec, fault);
        return std::nullopt;
    }
    // Takes the first device with the same driver, and also the same connection when the user gave
    // one.
    const auto match = std::find_if(found.begin(), found.end(), [&](const DeviceInfo& d) {
        return d.Spec.Driver == spec.Driver && (spec.Conn.empty() || d.Spec.Conn == spec.Conn);
    });
    if (match == found.end()) {
        if (error) {
            // Tells a driver libsigrok does not know apart from a known driver with no matching
            // device.
            const auto drivers = m_backend.Drivers();
            if (std::find(drivers.begin(), drivers.end(), spec.Driver) == drivers.end())
                *error = "Ovladač \"" + spec.Driver + "\" knihovna libsigrok nezná.";
            else
                *error = DeviceFaultText(spec, {DeviceFault::NotFound, {}});
        }
        return std::nullopt;
    }
    DeviceInfo info = *match;
    info.Spec = spec; // options the user gave go on to the acquisition
    // A connection found by the scan is filled in when the user gave none.
    if (info.Spec.Conn.empty())
        info.Spec.Conn = match->Spec.Conn;
    return info;
}

std::optional<DeviceRequest> DeviceSource::Plan(const DeviceInfo& device, const DeviceChoice& choice,
                                                const AnalyzerSettings& settings, std::string* error) const
{
    const auto fail = [&](std::string message) -> std::optional<DeviceRequest> {
        if (error)
            *error = std::move(message);
        return std::nullopt;
    };
    if (device.Channels.empty())
        return fail("Zařízení " + NameOf(device.Spec) + " nemá žádné logické kanály.");
    DeviceRequest request;
    // A rate of 0 means the device's highest rate.
    request.Rate = choice.Rate != 0 ? choice.Rate : device.Rates.Highest();
    if (!device.Rates.Offers(request.Rate))
        return fail("Zařízení " + NameOf(device.Spec) + " nenabízí vzorkovací kmitočet " + RateText(request.Rate) +
                    ". Nabízí: " + device.Rates.Text() + ".");
    if (choice.Channels.empty()) {
        // With no channels chosen, the first eight device channels are used, or all of them if
        // there are fewer.
        for (std::size_t n = 0; n < std::min<std::size_t>(8, device.Channels.size()); ++n)
            request.Channels.push_back(n);
    } else {
        if (choice.Channels.size() > 8)
            return fail("Vybráno " + std::to_string(choice.Channels.size()) + " kanálů, nejvýše lze 8.");
        for (const std::string& wanted : choice.Channels) {
            auto at = std::find(device.Channels.begin(), device.Channels.end(), wanted);
            // A name is looked up first and then read as a 1-based number, so "3" means the third
            // channel unless some channel is named "3". The limit of fewer than six digits keeps
            // std::stoi from overflowing.
            if (at == device.Channels.end() && !wanted.empty() &&
                std::all_of(wanted.begin(), wanted.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                wanted.size() < 6) {
                const auto number = static_cast<std::size_t>(std::stoi(wanted));
                if (number >= 1 && number <= device.Channels.size())
                    at = device.Channels.begin() + static_cast<std::ptrdiff_t>(number - 1);
            }
            if (at == device.Channels.end())
                return fail("Zařízení " + NameOf(device.Spec) + " nemá kanál \"" + wanted +
                            "\". Nabízí: " + ChannelText(device.Channels) + ".");
            const auto index = static_cast<std::size_t>(at - device.Channels.begin());
            // A channel picked twice is rejected, even when once by name and once by number.
            if (std::find(request.Channels.begin(), request.Channels.end(), index) != request.Channels.end())
                return fail("Kanál \"" + device.Channels[index] + "\" je vybrán dvakrát.");
            request.Channels.push_back(index);
        }
    }
    // BufferSize is raised to at least 1, then capped by MaxSamples when the device reports a
    // limit.
    std::uint64_t samples = static_cast<std::uint64_t>(std::max(settings.BufferSize, 1));
    if (device.MaxSamples != 0)
        samples = std::min(samples, device.MaxSamples);
    request.Samples = samples;
    // A trigger is planned only when it is enabled and at least one edge is chosen; PreTrigger is
    // a percentage clamped to 0–100.
    if (settings.TriggerEnabled && (settings.TriggerFall || settings.TriggerRise)) {
        request.PreTrigger = std::clamp(settings.PreTrigger, 0, 100);
        // Sources 0–7 mean line dN and become the device channel chosen for that line. Higher
        // sources leave no device trigger, and Capture then has the sink trigger by itself.
        if (settings.TriggerSource <= 7) {
            if (settings.TriggerSource >= request.Channels.size())
                return fail("Spouštění na lince d" + std::to_string(settings.TriggerSource) +
                            ", ale ze zařízení je vybráno jen " + std::to_string(request.Channels.size()) + " kanálů.");
            DeviceTrigger trigger;
            trigger.Channel = request.Channels[settings.TriggerSource];
            // Both edges together become Change.
            trigger.Kind = settings.TriggerFall && settings.TriggerRise ? DeviceTrigger::Edge::Change
                           : settings.TriggerFall                       ? DeviceTrigger::Edge::Fall
                                                                        : DeviceTrigger::Edge::Rise;
            request.Trigger = trigger;
        }
    }
    return request;
}

DeviceCaptureResult DeviceSource::Capture(const DeviceChoice& choice, const AnalyzerSettings& settings,
                                          const std::atomic<bool>* stop, std::function<void(int)> progress,
                                          std::function<std::int64_t()> nowMs)
{
    DeviceCaptureResult result;
    const auto device = Find(choice.Spec, &result.Message);
    if (!device)
        return result;
    const auto request = Plan(*device, choice, settings, &result.Message);
    if (!request)
        return result;

    const bool triggered = settings.TriggerEnabled && (settings.TriggerFall || settings.TriggerRise);
    std::optional<DeviceTrigger::Edge> ownTrigger;
    // The sink triggers by itself only when a trigger is wanted but Plan handed none to the
    // device.
    if (triggered && !request->Trigger)
        ownTrigger = settings.TriggerFall && settings.TriggerRise ? DeviceTrigger::Edge::Change
                     : settings.TriggerFall                       ? DeviceTrigger::Edge::Fall
                                                                  : DeviceTrigger::Edge::Rise;
    if (!nowMs)
        nowMs = SteadyMs;
    const std::int64_t deadline =
        triggered && settings.TimeOut > 0 ? nowMs() + static_cast<std::int64_t>(settings.TimeOut) * 1000 : 0;
    const auto preCount =
        static_cast<std::size_t>(request->Samples * static_cast<std::uint64_t>(request->PreTrigger) / 100);
    try {
        CaptureSink sink(request->Samples, preCount, ownTrigger, stop, std::move(progress), nowMs, deadline);
        // Must be set before Acquire, because Full, Triggered and the fast path all read it.
        sink.m_waitsForTrigger = triggered;
        sink.MapChannels(request->Channels);
        DeviceRequest run = *request;
        // The device itself triggers only on one line; for "any line" it streams and the sink looks.
        if (ownTrigger)
            run.Samples = 0;
        const DeviceError fault = m_backend.Acquire(device->Spec, run, sink);
        if (fault.Fault != DeviceFault::None) {
            result.Message = DeviceFaultText(device->Spec, fault);
            return result;
        }
        // A timeout is checked before a stop, so a run ended by both is reported as timed out.
        if (sink.m_timedOut) {
            result.End = DeviceCaptureEnd::TimedOut;
            result.Message =
                "Vzorkování přerušeno nastaveným časovým omezením " + std::to_string(settings.TimeOut) + "s.";
            return result;
        }
        if (sink.m_stopped && !sink.Full()) {
            // A stop before the buffer was full keeps nothing.
            result.End = DeviceCaptureEnd::Stopped;
            return result;
        }
        // Covers a device that sent nothing and a run that ended before the trigger fired.
        if (sink.m_data.empty() || !sink.Triggered()) {
            result.Message =
                "Zařízení " + NameOf(device->Spec) +
                (sink.Triggered() ? " neposlalo žádná data." : " skončilo záznam dřív, než nastal spouštěcí okamžik.");
            return result;
        }
        if (sink.m_data.size() < request->Samples) {
            // The device ended its acquisition by itself, without a fault: what it sent is whole.
            result.Message = "Zařízení " + NameOf(device->Spec) + " poslalo jen " + std::to_string(sink.m_data.size()) +
                             " vzorků z " + std::to_string(request->Samples) + ".";
        }
        // Keeps at most the requested count, dropping whatever the last packet added beyond it.
        sink.m_data.resize(std::min<std::size_t>(sink.m_data.size(), request->Samples));
        result.Capture.Samples = std::move(sink.m_data);
        // The trigger index refers to the samples kept; it is empty when no trigger point was
        // recorded.
        result.TriggerAt = sink.m_triggerAt;
    } catch (const std::bad_alloc&) {
        // A failed allocation in the sink ends with this message and without the Done state.
        result.Message = "Málo paměti pro alokaci bufferu!";
        return result;
    }
    result.Capture.SampleRate = static_cast<double>(request->Rate);
    // Names follow the request's channel order, so the first name belongs to line d0.
    for (const std::size_t c : request->Channels)
        result.Capture.Names.push_back(device->Channels[c]);
    result.End = DeviceCaptureEnd::Done;
    return result;
}

} // namespace pravex
