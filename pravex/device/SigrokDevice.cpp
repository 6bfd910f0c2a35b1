/*
 * Connects the device backend to libsigrok. A single lazily built Library holds the context and
 * lets only one scan or acquisition run at a time. It also collects error-level log messages,
 * which Scan and Acquire empty before a step and read after it, turning them into a DeviceError
 * through ClassifyDriverMessage. Scan asks one named driver or every built-in driver, passes along
 * only those spec options that are scan options, and describes each instance found. Acquire
 * rescans the driver, picks the instance by connection id, opens it, and sets its remaining
 * options, rate, sample limit, channels and optional trigger. It then runs the session on the
 * calling thread while a watcher thread polls the sink, and Feed passes logic packets to the sink
 * until the sink refuses one.
 */
#include <pravex/SigrokDevice.h>

#include <libsigrok/libsigrok.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <thread>

namespace pravex {

namespace {

/// libsigrok's context: its drivers are process-wide, so one context serves every backend.
struct Library
{
    // Null when sr_init failed; every public entry checks this before using the library.
    sr_context* Context = nullptr;
    // Held for the whole of Scan and Acquire, so a second caller waits until the first one's
    // session has ended.
    std::mutex Lock; // one scan or acquisition at a time
    // Log takes only this lock, so a message logged while a scan or acquisition holds Lock never
    // waits on it.
    std::mutex LogLock;
    std::string Errors; // error-level messages since the last Take

    // A function-local static: built on first use and destroyed at exit, which is when sr_exit
    // runs.
    static Library& Get()
    {
        static Library library;
        return library;
    }

    // Callers call this before a step to drop stale messages and after it to read only what that
    // step logged.
    std::string TakeErrors()
    {
        std::lock_guard lock(LogLock);
        return std::exchange(Errors, {});
    }

private:
    // The callback is installed before sr_init so that messages from the initialization itself are
    // collected too.
    Library()
    {
        sr_log_callback_set(&Library::Log, this);
        if (sr_init(&Context) != SR_OK)
            Context = nullptr;
    }
    ~Library()
    {
        if (Context)
            sr_exit(Context);
    }

    // Levels above SR_LOG_ERR are the less severe ones. Each message is cut to 511 characters and
    // joined to the others with "; ". New messages stop being added once Errors reaches 2000
    // characters, so the last one added may carry it past that.
    static int Log(void* data, int level, const char* format, va_list args)
    {
        if (level > SR_LOG_ERR)
            return SR_OK; // warnings and chatter stay out of the messages
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        auto* self = static_cast<Library*>(data);
        std::lock_guard lock(self->LogLock);
        if (self->Errors.size() < 2000)
            self->Errors += (self->Errors.empty() ? "" : "; ") + std::string(text);
        return SR_OK;
    }
};

// Exact, case-sensitive match on the driver's name; null without a context or a match.
sr_dev_driver* FindDriver(const std::string& name)
{
    Library& lib = Library::Get();
    if (!lib.Context)
        return nullptr;
    for (sr_dev_driver** d = sr_driver_list(lib.Context); d && *d; ++d) {
        if (name == (*d)->name)
            return *d;
    }
    return nullptr;
}

/// A GVariant of the type the key wants, from the user's text; null when it does not read.
GVariant* OptionValue(const sr_key_info* info, const std::string& text)
{
    // Each value is parsed for the key's own data type. Integers go through std::stoi, which takes
    // leading digits ("12x" reads as 12) and throws when there are none or the value is out of
    // range. For a boolean, empty text counts as true and any word not listed counts as false. A
    // type that is not handled gives null, which both callers report as badly formed.
    switch (info->datatype) {
    case SR_T_UINT64: {
        std::uint64_t v = 0;
        if (sr_parse_sizestring(text.c_str(), &v) != SR_OK)
            return nullptr;
        return g_variant_new_uint64(v);
    }
    case SR_T_INT32:
        try {
            return g_variant_new_int32(std::stoi(text));
        } catch (...) {
            return nullptr;
        }
    case SR_T_FLOAT:
        try {
            return g_variant_new_double(std::stod(text));
        } catch (...) {
            return nullptr;
        }
    case SR_T_BOOL:
        return g_variant_new_boolean(text.empty() || text == "1" || text == "true" || text == "yes" || text == "on");
    case SR_T_STRING:
        return g_variant_new_string(text.c_str());
    default:
        return nullptr;
    }
}

bool IsScanOption(sr_dev_driver* driver, std::uint32_t key)
{
    // The key list is fetched and freed on every call; a driver with no scan options gives false.
    GArray* keys = sr_driver_scan_options_list(driver);
    if (!keys)
        return false;
    bool found = false;
    for (guint i = 0; i < keys->len; ++i)
        found = found || g_array_index(keys, std::uint32_t, i) == key;
    g_array_free(keys, TRUE);
    return found;
}

void FreeConfig(gpointer p)
{
    // Destroy function for g_slist_free_full: releases the variant reference that ScanDriver sank,
    // then the config itself.
    auto* c = static_cast<sr_config*>(p);
    g_variant_unref(c->data);
    g_free(c);
}

/// Scans one driver with the chosen device's connection and scan options; the instances stay the driver's.
GSList* ScanDriver(sr_dev_driver* driver, const DeviceSpec* spec, DeviceError* error)
{
    Library& lib = Library::Get();
    // A driver that fails to initialize yields no instances and leaves *error as it was, so to the
    // caller it just finds nothing.
    if (sr_driver_init(lib.Context, driver) != SR_OK)
        return nullptr;
    sr_dev_clear(driver); // earlier scans' instances would pile up
    GSList* options = nullptr;
    if (spec) {
        // A copy, so that the connection can be added as a "conn" option without changing the
        // spec. It then passes the same scan-option check as the other keys.
        std::vector<std::pair<std::string, std::string>> all = spec->Options;
        if (!spec->Conn.empty())
            all.emplace_back("conn", spec->Conn);
        for (const auto& [key, value] : all) {
            const sr_key_info* info = sr_key_info_name_get(SR_KEY_CONFIG, key.c_str());
            // Unknown keys and keys that are not scan options are skipped here; Acquire rejects
            // the unknown ones and sets the rest on the opened device.
            if (!info || !IsScanOption(driver, info->key))
                continue;
            GVariant* v = OptionValue(info, value);
            if (!v) {
                if (error)
                    *error = {DeviceFault::Failed, "volba " + key + "=" + value + " nemá správný tvar"};
                g_slist_free_full(options, FreeConfig);
                return nullptr;
            }
            auto* c = g_new0(sr_config, 1);
            c->key = info->key;
            // Sinking the floating reference gives the config its own reference, which FreeConfig
            // later drops.
            c->data = g_variant_ref_sink(v);
            options = g_slist_append(options, c);
        }
    }
    // The instances in the returned list stay the driver's; callers free only the list nodes with
    // g_slist_free.
    GSList* found = sr_driver_scan(driver, options);
    g_slist_free_full(options, FreeConfig);
    return found;
}

RateChoice Rates(sr_dev_driver* driver, sr_dev_inst* sdi)
{
    // Either a discrete list or a min/max/step triple; a driver that reports neither leaves
    // RateChoice at its defaults.
    RateChoice rates;
    GVariant* list = nullptr;
    if (sr_config_list(driver, sdi, nullptr, SR_CONF_SAMPLERATE, &list) != SR_OK || !list)
        return rates;
    gsize n = 0;
    if (GVariant* v = g_variant_lookup_value(list, "samplerates", G_VARIANT_TYPE("at"))) {
        const auto* r = static_cast<const std::uint64_t*>(g_variant_get_fixed_array(v, &n, sizeof(std::uint64_t)));
        rates.Rates.assign(r, r + n);
        g_variant_unref(v);
    } else if (GVariant* s = g_variant_lookup_value(list, "samplerate-steps", G_VARIANT_TYPE("at"))) {
        const auto* r = static_cast<const std::uint64_t*>(g_variant_get_fixed_array(s, &n, sizeof(std::uint64_t)));
        if (n >= 3) {
            rates.Min = r[0];
            rates.Max = r[1];
            // A zero step is raised to 1, e.g. steps {1000, 1000000, 0} give Min 1000, Max
            // 1000000, Step 1.
            rates.Step = std::max<std::uint64_t>(r[2], 1);
        }
        g_variant_unref(s);
    }
    g_variant_unref(list);
    return rates;
}

// The driver reports the limit as a (low, high) pair, and only the high value is kept; 0 when it
// reports no pair.
std::uint64_t MaxSamples(sr_dev_driver* driver, sr_dev_inst* sdi)
{
    GVariant* v = nullptr;
    std::uint64_t most = 0;
    if (sr_config_list(driver, sdi, nullptr, SR_CONF_LIMIT_SAMPLES, &v) == SR_OK && v) {
        if (g_variant_is_of_type(v, G_VARIANT_TYPE("(tt)"))) {
            std::uint64_t low = 0;
            g_variant_get(v, "(tt)", &low, &most);
        }
        g_variant_unref(v);
    }
    return most;
}

DeviceInfo Describe(sr_dev_driver* driver, sr_dev_inst* sdi)
{
    DeviceInfo info;
    info.Spec.Driver = driver->name;
    if (const char* conn = sr_dev_inst_connid_get(sdi))
        info.Spec.Conn = conn;
    const char* vendor = sr_dev_inst_vendor_get(sdi);
    const char* model = sr_dev_inst_model_get(sdi);
    // The space is added only when both parts are non-empty: "A" and "B" give "A B", "A" alone
    // gives "A".
    info.Model =
        std::string(vendor ? vendor : "") + (vendor && *vendor && model && *model ? " " : "") + (model ? model : "");
    for (GSList* l = sr_dev_inst_channels_get(sdi); l; l = l->next) {
        const auto* ch = static_cast<const sr_channel*>(l->data);
        // Only logic channels are listed, in the device's order, so list position n matches the
        // channel index Acquire enables.
        if (ch->type == SR_CHANNEL_LOGIC)
            info.Channels.emplace_back(ch->name);
    }
    info.Rates = Rates(driver, sdi);
    info.MaxSamples = MaxSamples(driver, sdi);
    return info;
}

DeviceError Fault(const std::string& errors, bool acquiring)
{
    // The joined messages are kept whole as the error's text; only the fault kind is derived from
    // them.
    return {ClassifyDriverMessage(errors, acquiring), errors};
}

struct FeedContext
{
    DeviceSink* Sink;
    sr_session* Session;
    bool Ended = false;
};

void Feed(const sr_dev_inst*, const sr_datafeed_packet* packet, void* data)
{
    auto* feed = static_cast<FeedContext*>(data);
    // Once the sink has refused data, packets that arrive while the session winds down are dropped
    // here.
    if (feed->Ended)
        return;
    if (packet->type == SR_DF_TRIGGER) {
        feed->Sink->Trigger();
    } else if (packet->type == SR_DF_LOGIC) {
        const auto* logic = static_cast<const sr_datafeed_logic*>(packet->payload);
        // When Logic returns false, the session is stopped and no further packet reaches the sink.
        // Packet types other than trigger and logic are ignored.
        if (!feed->Sink->Logic(static_cast<const std::uint8_t*>(logic->data), logic->length, logic->unitsize)) {
            feed->Ended = true;
            sr_session_stop(feed->Session);
        }
    }
}

} // namespace

DeviceFault ClassifyDriverMessage(std::string_view message, bool acquiring)
{
    // Checks run in order and the first match wins: text with both "permission" and "firmware"
    // classifies as Permission. An I/O error or "disconnect" counts as Gone only while acquiring;
    // during a scan it falls through to Failed.
    const auto has = [&](std::string_view what) { return message.find(what) != std::string_view::npos; };
    if (has("ACCESS") || has("Permission denied") || has("permission"))
        return DeviceFault::Permission;
    if (has("firmware") || has("Firmware") || has("Failed to locate"))
        return DeviceFault::Firmware;
    if (has("NO_DEVICE") || has("No such device") || (acquiring && (has("LIBUSB_ERROR_IO") || has("disconnect"))))
        return DeviceFault::Gone;
    return DeviceFault::Failed;
}

std::vector<std::string> SigrokDevice::Drivers()
{
    // No lock is taken: this only lists the driver names in the library's order, and gives an
    // empty list without a context.
    Library& lib = Library::Get();
    std::vector<std::string> names;
    if (!lib.Context)
        return names;
    for (sr_dev_driver** d = sr_driver_list(lib.Context); d && *d; ++d)
        names.emplace_back((*d)->name);
    return names;
}

std::vector<DeviceInfo> SigrokDevice::Scan(const DeviceSpec* spec, DeviceError* error)
{
    Library& lib = Library::Get();
    std::lock_guard lock(lib.Lock);
    std::vector<DeviceInfo> found;
    if (!lib.Context) {
        if (error)
            *error = {DeviceFault::Failed, "knihovnu libsigrok nelze spustit"};
        return found;
    }
    // Discards messages logged before this scan, so those read at the end belong to it.
    lib.TakeErrors();
    std::vector<sr_dev_driver*> drivers;
    // A named driver that is not built in leaves the list empty: the result is empty and no error
    // is set.
    if (spec && !spec->Driver.empty()) {
        if (sr_dev_driver* d = FindDriver(spec->Driver))
            drivers.push_back(d);
    } else {
        for (sr_dev_driver** d = sr_driver_list(lib.Context); d && *d; ++d)
            drivers.push_back(*d);
    }
    for (sr_dev_driver* driver : drivers) {
        // A badly formed option sets *error for this driver, and the remaining drivers are still
        // scanned.
        GSList* devices = ScanDriver(driver, spec, error);
        for (GSList* l = devices; l; l = l->next)
            found.push_back(Describe(driver, static_cast<sr_dev_inst*>(l->data)));
        g_slist_free(devices);
    }
    const std::string errors = lib.TakeErrors();
    // A device the scan saw but could not reach says why; with nothing found, that is the answer.
    if (found.empty() && !errors.empty() && error && error->Fault == DeviceFault::None) {
        const DeviceError fault = Fault(errors, false);
        if (fault.Fault == DeviceFault::Permission || fault.Fault == DeviceFault::Firmware)
            *error = fault;
    }
    return found;
}

DeviceError SigrokDevice::Acquire(const DeviceSpec& spec, const DeviceRequest& request, DeviceSink& sink)
{
    Library& lib = Library::Get();
    std::lock_guard lock(lib.Lock);
    sr_dev_driver* driver = FindDriver(spec.Driver);
    // Unknown driver: NotFound with empty text.
    if (!driver)
        return {DeviceFault::NotFound, {}};
    lib.TakeErrors();
    DeviceError error;
    // A fresh scan is needed because ScanDriver clears the driver's earlier instances, including
    // those a previous Scan returned.
    GSList* devices = ScanDriver(driver, &spec, &error);
    if (error.Fault != DeviceFault::None)
        return error;
    sr_dev_inst* sdi = nullptr;
    for (GSList* l = devices; l && !sdi; l = l->next) {
        auto* d = static_cast<sr_dev_inst*>(l->data);
        const char* conn = sr_dev_inst_connid_get(d);
        // An empty Conn takes the first instance found.
        if (spec.Conn.empty() || (conn && spec.Conn == conn))
            sdi = d;
    }
    g_slist_free(devices);
    if (!sdi) {
        const std::string errors = lib.TakeErrors();
        // No instance matched: NotFound when nothing was logged, else the classified messages.
        return errors.empty() ? DeviceError{DeviceFault::NotFound, {}} : Fault(errors, false);
    }
    if (sr_dev_open(sdi) != SR_OK) {
        const std::string errors = lib.TakeErrors();
        return Fault(errors.empty() ? "zařízení nelze otevřít" : errors, false);
    }

    // Closes the device and always reports Failed, appending any logged messages, e.g. "neznámá
    // volba x: <messages>".
    const auto fail = [&](std::string what) {
        sr_dev_close(sdi);
        const std::string errors = lib.TakeErrors();
        return DeviceError{DeviceFault::Failed, errors.empty() ? what : what + ": " + errors};
    };
    for (const auto& [key, value] : spec.Options) {
        const sr_key_info* info = sr_key_info_name_get(SR_KEY_CONFIG, key.c_str());
        if (!info)
            return fail("neznámá volba " + key);
        // Scan options were already used by ScanDriver. Unlike the scan, an unknown key here
        // aborts the acquisition.
        if (IsScanOption(driver, info->key))
            continue;
        GVariant* v = OptionValue(info, value);
        if (!v)
            return fail("volba " + key + "=" + value + " nemá správný tvar");
        // Sinking keeps v alive across several sr_config_set calls. Each call receives its own
        // extra reference, and the unref below drops this function's reference.
        g_variant_ref_sink(v);
        // An option of the device, else of its channel groups (the demo's pattern is the logic group's).
        bool set = sr_config_set(sdi, nullptr, info->key, g_variant_ref(v)) == SR_OK;
        for (GSList* g = sr_dev_inst_channel_groups_get(sdi); g; g = g->next)
            set = sr_config_set(sdi, static_cast<const sr_channel_group*>(g->data), info->key, g_variant_ref(v)) ==
                      SR_OK ||
                  set;
        g_variant_unref(v);
        if (!set)
            return fail("volbu " + key + "=" + value + " nelze nastavit");
    }
    lib.TakeErrors(); // the groups that refused an option the device took
    if (sr_config_set(sdi, nullptr, SR_CONF_SAMPLERATE, g_variant_new_uint64(request.Rate)) != SR_OK)
        return fail("kmitočet " + RateText(request.Rate) + " nelze nastavit");
    // A sample count of 0 leaves the driver's limit unset.
    if (request.Samples != 0 &&
        sr_config_set(sdi, nullptr, SR_CONF_LIMIT_SAMPLES, g_variant_new_uint64(request.Samples)) != SR_OK)
        return fail("počet vzorků nelze nastavit");

    // The chosen logic channels in the device's order, nothing else.
    std::vector<sr_channel*> logic;
    // Non-logic channels are disabled so that only logic data arrives.
    for (GSList* l = sr_dev_inst_channels_get(sdi); l; l = l->next) {
        auto* ch = static_cast<sr_channel*>(l->data);
        if (ch->type == SR_CHANNEL_LOGIC)
            logic.push_back(ch);
        else
            sr_dev_channel_enable(ch, FALSE);
    }
    // Every logic channel up to the last one chosen: some drivers (the demo) pack only the enabled channels
    // into a sample, others keep every channel at its index; with no gap both put channel n at bit n.
    std::size_t last = 0;
    // With no channel requested, `last` stays 0 and only the first logic channel is enabled.
    // Requesting {1, 4} enables channels 0 to 4, so channel 4 is bit 4 under either driver style.
    for (const std::size_t c : request.Channels)
        last = std::max(last, c);
    for (std::size_t n = 0; n < logic.size(); ++n)
        sr_dev_channel_enable(logic[n], n <= last ? TRUE : FALSE);

    sr_session* session = nullptr;
    sr_trigger* trigger = nullptr;
    if (sr_session_new(lib.Context, &session) != SR_OK)
        return fail("relaci nelze založit");
    sr_session_dev_add(session, sdi);
    // A trigger on a channel the device does not have is left out, and the capture runs
    // untriggered. PreTrigger goes in as the capture ratio, and the result of setting it is not
    // checked.
    if (request.Trigger && request.Trigger->Channel < logic.size()) {
        sr_config_set(sdi, nullptr, SR_CONF_CAPTURE_RATIO, g_variant_new_uint64(request.PreTrigger));
        trigger = sr_trigger_new(nullptr);
        sr_trigger_stage* stage = sr_trigger_stage_add(trigger);
        const int match = request.Trigger->Kind == DeviceTrigger::Edge::Rise   ? SR_TRIGGER_RISING
                          : request.Trigger->Kind == DeviceTrigger::Edge::Fall ? SR_TRIGGER_FALLING
                                                                               : SR_TRIGGER_EDGE;
        sr_trigger_match_add(stage, logic[request.Trigger->Channel], match, 0);
        sr_session_trigger_set(session, trigger);
    }
    // feed lives in this frame; sr_session_run returns before the frame ends, so the callback
    // never outlives it.
    FeedContext feed{&sink, session};
    sr_session_datafeed_callback_add(session, Feed, &feed);

    DeviceError result;
    if (sr_session_start(session) != SR_OK) {
        const std::string errors = lib.TakeErrors();
        result = Fault(errors.empty() ? "záznam nelze spustit" : errors, false);
    } else {
        // The session's loop runs here; a watcher ends it on Stop or the time-out.
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        // Wakes every 50 ms to poll ShouldEnd. It leaves when done is set, or after it has stopped
        // the session once.
        std::thread watcher([&] {
            std::unique_lock l(m);
            while (!done) {
                if (cv.wait_for(l, std::chrono::milliseconds(50), [&] { return done; }))
                    break;
                if (sink.ShouldEnd()) {
                    sr_session_stop(session);
                    break;
                }
            }
        });
        // Blocks until the session ends: the sample limit is reached, the sink refuses data, or
        // the watcher stops it.
        sr_session_run(session);
        {
            std::lock_guard l(m);
            // done is set under m so that the watcher's predicate sees it; the notify wakes the
            // watcher at once instead of after its next 50 ms wait.
            done = true;
        }
        cv.notify_one();
        watcher.join();
        const std::string errors = lib.TakeErrors();
        // Messages logged during the run are classified as acquiring, so a lost USB link reads as
        // Gone; with none logged, the result stays the default one.
        if (!errors.empty())
            result = Fault(errors, true);
    }
    // The session is destroyed before its trigger is freed, and the device is closed last.
    sr_session_destroy(session);
    if (trigger)
        sr_trigger_free(trigger);
    sr_dev_close(sdi);
    return result;
}

} // namespace pravex
