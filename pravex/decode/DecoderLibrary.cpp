#include <pravex/DecoderLibrary.h>

#include <libsigrokdecode/libsigrokdecode.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>

// The decoder library's embedded Python keeps some of its start-up allocations until the process
// ends; a leak checker linked into a program that decodes is told so (unused in other builds).
// Python also allocates through GLib, whose frames the fast unwinder cannot follow back to it.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libpython3\n";
}
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

namespace pravex {

struct DecoderLog
{
    // The library reports a decoder's Python exception only through its log.
    static int Sink(void* data, int level, const char* format, va_list args)
    {
        if (level > SRD_LOG_ERR)
            return SRD_OK;
        // A traceback runs to many lines: the whole of it is kept.
        va_list copy;
        va_copy(copy, args);
        const int size = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        if (size < 0)
            return SRD_OK;
        std::string text(static_cast<std::size_t>(size) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<std::size_t>(size));
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        auto* library = static_cast<DecoderLibrary*>(data);
        if (!library->m_log.empty())
            library->m_log += "\n";
        library->m_log += text;
        return SRD_OK;
    }
};

namespace {

struct SessionDestroyer
{
    void operator()(srd_session* session) const { srd_session_destroy(session); }
};

struct TableDestroyer
{
    void operator()(GHashTable* table) const { g_hash_table_destroy(table); }
};

using Table = std::unique_ptr<GHashTable, TableDestroyer>;

Table NewTable()
{
    return Table(
        g_hash_table_new_full(g_str_hash, g_str_equal, g_free, reinterpret_cast<GDestroyNotify>(g_variant_unref)));
}

std::string Text(const char* text)
{
    return text ? text : "";
}

std::string VariantText(GVariant* value)
{
    if (!value)
        return "";
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
        return g_variant_get_string(value, nullptr);
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT64))
        return std::to_string(g_variant_get_int64(value));
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_DOUBLE)) {
        char text[32];
        const auto end = std::to_chars(text, text + sizeof text, g_variant_get_double(value)).ptr;
        return std::string(text, end);
    }
    gchar* printed = g_variant_print(value, FALSE);
    std::string out = printed;
    g_free(printed);
    return out;
}

std::vector<DecoderChannel> Channels(const GSList* list)
{
    std::vector<DecoderChannel> out;
    for (const GSList* l = list; l; l = l->next) {
        const auto* ch = static_cast<const srd_channel*>(l->data);
        out.push_back({Text(ch->id), Text(ch->name), Text(ch->desc)});
    }
    return out;
}

std::vector<std::string> Strings(const GSList* list)
{
    std::vector<std::string> out;
    for (const GSList* l = list; l; l = l->next)
        out.push_back(Text(static_cast<const char*>(l->data)));
    return out;
}

DecoderInfo Describe(const srd_decoder* dec)
{
    DecoderInfo info{Text(dec->id),
                     Text(dec->name),
                     Text(dec->longname),
                     Text(dec->desc),
                     Channels(dec->channels),
                     Channels(dec->opt_channels),
                     {},
                     Strings(dec->inputs),
                     Strings(dec->outputs),
                     {},
                     {}};
    for (const GSList* l = dec->options; l; l = l->next) {
        const auto* opt = static_cast<const srd_decoder_option*>(l->data);
        DecoderOption option{Text(opt->id), Text(opt->desc), VariantText(opt->def), {}};
        for (const GSList* v = opt->values; v; v = v->next)
            option.Values.push_back(VariantText(static_cast<GVariant*>(v->data)));
        info.Options.push_back(std::move(option));
    }
    for (const GSList* l = dec->annotations; l; l = l->next) {
        const auto* names = static_cast<char* const*>(l->data);
        info.AnnotationClasses.push_back(
            {names && names[0] ? Text(names[0]) : "", names && names[0] ? Text(names[1]) : ""});
    }
    for (const GSList* l = dec->annotation_rows; l; l = l->next) {
        const auto* row = static_cast<const srd_decoder_annotation_row*>(l->data);
        DecoderAnnotationRow info_row{Text(row->id), Text(row->desc), {}};
        for (const GSList* c = row->ann_classes; c; c = c->next)
            info_row.Classes.push_back(GPOINTER_TO_INT(c->data));
        info.AnnotationRows.push_back(std::move(info_row));
    }
    return info;
}

/// The value for an option of the type its default has; nullopt when the text is not one.
GVariant* OptionValue(const srd_decoder_option* opt, const std::string& text)
{
    if (opt->def && g_variant_is_of_type(opt->def, G_VARIANT_TYPE_INT64)) {
        std::int64_t value = 0;
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec == std::errc{} && ptr == text.data() + text.size())
            return g_variant_new_int64(value);
        // "9600.0" and "1e3" are whole numbers too.
        double real = 0.0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), real);
        if (error != std::errc{} || end != text.data() + text.size() || !(std::fabs(real) < 9.2e18) ||
            real != std::trunc(real))
            return nullptr;
        return g_variant_new_int64(static_cast<std::int64_t>(real));
    }
    if (opt->def && g_variant_is_of_type(opt->def, G_VARIANT_TYPE_DOUBLE)) {
        double value = 0.0;
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc{} || ptr != text.data() + text.size() || !std::isfinite(value))
            return nullptr;
        return g_variant_new_double(value);
    }
    return g_variant_new_string(text.c_str());
}

/// What the annotation callback needs of one decoder of the stack: its id, its place in the stack and
/// the row of each of its classes (the first row that lists the class, else the class's own id).
struct DecoderRows
{
    const srd_decoder_inst* Instance = nullptr;
    std::uint32_t Index = 0;
    std::string Id;
    std::vector<std::string> RowOfClass;
};

DecoderRows MakeRows(const srd_decoder_inst* inst, std::uint32_t index)
{
    const srd_decoder* dec = inst->decoder;
    DecoderRows rows{inst, index, Text(dec->id), {}};
    for (const GSList* l = dec->annotations; l; l = l->next) {
        const auto* names = static_cast<char**>(l->data);
        rows.RowOfClass.push_back(names ? Text(names[0]) : std::string());
    }
    // Rows listed later do not take a class from an earlier one.
    std::vector<bool> inRow(rows.RowOfClass.size(), false);
    for (const GSList* l = dec->annotation_rows; l; l = l->next) {
        const auto* row = static_cast<const srd_decoder_annotation_row*>(l->data);
        for (const GSList* c = row->ann_classes; c; c = c->next) {
            const auto cls = static_cast<std::size_t>(GPOINTER_TO_INT(c->data));
            if (cls < inRow.size() && !inRow[cls]) {
                rows.RowOfClass[cls] = Text(row->id);
                inRow[cls] = true;
            }
        }
    }
    return rows;
}

struct Collector
{
    /// Where the annotations go as they come; null: into Items.
    const DecoderLibrary::AnnotationSink* Sink = nullptr;
    Annotation Scratch; // the one handed to Sink, its strings' room reused
    std::vector<Annotation> Items;
    std::vector<DecoderRows> Decoders; // one for each decoder of the stack, a few

    const DecoderRows* RowsOf(const srd_decoder_inst* inst) const
    {
        for (const DecoderRows& rows : Decoders)
            if (rows.Instance == inst)
                return &rows;
        return nullptr;
    }
};

// Called from the decoder's thread for every annotation, so it does no more than copy: the decoder's
// id and the class's row come from the collector's table, and the texts get one allocation.
void OnAnnotation(srd_proto_data* pdata, void* data)
{
    auto* collector = static_cast<Collector*>(data);
    const auto* ann = static_cast<const srd_proto_data_annotation*>(pdata->data);
    const DecoderRows* rows = collector->RowsOf(pdata->pdo->di);
    if (!rows)
        return; // not one of ours: the session holds only the stack's decoders
    Annotation& item = collector->Sink ? collector->Scratch : collector->Items.emplace_back();
    item.Start = pdata->start_sample;
    item.End = pdata->end_sample;
    item.Decoder = rows->Id;
    item.Instance = rows->Index;
    item.Class = ann->ann_class;
    if (ann->ann_class >= 0 && static_cast<std::size_t>(ann->ann_class) < rows->RowOfClass.size())
        item.Row = rows->RowOfClass[static_cast<std::size_t>(ann->ann_class)];
    std::size_t count = 0;
    for (char** t = ann->ann_text; t && *t; ++t)
        ++count;
    item.Texts.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        item.Texts[i] = ann->ann_text[i];
    if (collector->Sink)
        (*collector->Sink)(item);
}

/// The number a text is as a whole, nullopt when it is none.
std::optional<double> Number(std::string_view text)
{
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc{} || ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string Ids(const std::vector<DecoderChannel>& channels)
{
    std::string out;
    for (const auto& c : channels)
        out += (out.empty() ? "" : ", ") + c.Id;
    return out.empty() ? "žádné" : out;
}

} // namespace

std::vector<std::string> InstanceNames(const std::vector<DecoderRequest>& stack)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < stack.size(); ++i) {
        const auto same = std::count_if(stack.begin(), stack.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                        [&](const DecoderRequest& r) { return r.Decoder == stack[i].Decoder; });
        names.push_back(stack[i].Decoder + "-" + std::to_string(same));
    }
    return names;
}

bool SameOptionValue(std::string_view a, std::string_view b)
{
    if (a == b)
        return true;
    const auto x = Number(a);
    const auto y = Number(b);
    return x && y && *x == *y;
}

bool ReadsLines(const DecoderInfo& info)
{
    return std::find(info.Inputs.begin(), info.Inputs.end(), "logic") != info.Inputs.end();
}

DecoderLibrary::DecoderLibrary()
{
    srd_log_callback_set(&DecoderLog::Sink, this);
    const int result = srd_init(nullptr);
    if (result != SRD_OK) {
        m_startError = "Knihovnu dekodérů nelze spustit: " + Text(srd_strerror(result)) + ".";
        srd_log_callback_set_default();
    }
}

DecoderLibrary::~DecoderLibrary()
{
    if (!m_startError) {
        srd_exit();
        srd_log_callback_set_default();
    }
}

std::optional<DecoderInfo> DecoderLibrary::Find(const std::string& id)
{
    if (m_startError)
        return std::nullopt;
    const srd_decoder* dec = srd_decoder_get_by_id(id.c_str());
    // An id is a Python module's name: anything else is no decoder, and is not handed to the loader.
    const bool plain = !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
    if (!dec && plain && srd_decoder_load(id.c_str()) == SRD_OK)
        dec = srd_decoder_get_by_id(id.c_str());
    m_log.clear();
    if (!dec)
        return std::nullopt;
    return Describe(dec);
}

std::vector<DecoderInfo> DecoderLibrary::List(std::string* error)
{
    std::vector<DecoderInfo> list;
    if (m_startError) {
        if (error)
            *error = *m_startError;
        return list;
    }
    srd_decoder_load_all();
    m_log.clear();
    for (const GSList* l = srd_decoder_list(); l; l = l->next)
        list.push_back(Describe(static_cast<const srd_decoder*>(l->data)));
    std::sort(list.begin(), list.end(), [](const DecoderInfo& a, const DecoderInfo& b) { return a.Id < b.Id; });
    if (list.empty() && error)
        *error = "Nenalezeny žádné dekodéry (adresář dekodérů chybí nebo je prázdný).";
    return list;
}

std::optional<std::vector<Annotation>> DecoderLibrary::Run(const DecodeRequest& request, const CaptureSamples& samples,
                                                           double sampleRate, std::string* error,
                                                           const std::function<bool(double)>& progress)
{
    std::vector<Annotation> items;
    if (!Decode(request, samples, sampleRate, error, progress, nullptr, &items))
        return std::nullopt;
    return items;
}

bool DecoderLibrary::Stream(const DecodeRequest& request, const CaptureSamples& samples, double sampleRate,
                            const AnnotationSink& sink, std::string* error, const std::function<bool(double)>& progress)
{
    return Decode(request, samples, sampleRate, error, progress, &sink, nullptr);
}

bool DecoderLibrary::Decode(const DecodeRequest& request, const CaptureSamples& samples, double sampleRate,
                            std::string* error, const std::function<bool(double)>& progress, const AnnotationSink* sink,
                            std::vector<Annotation>* items)
{
    const auto fail = [&](std::string text) {
        if (error)
            *error = std::move(text);
        return false;
    };
    const auto libraryFailure = [&](std::string what, int code) {
        std::string text = std::move(what) + ": " + Text(srd_strerror(code));
        if (!m_log.empty())
            text += "\n" + m_log;
        m_log.clear();
        return fail(std::move(text));
    };
    if (m_startError)
        return fail(*m_startError);
    if (request.Stack.empty())
        return fail("Není zadán žádný dekodér.");
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate))
        return fail("Záznam nemá známou vzorkovací frekvenci.");
    // Beyond these the rate is no rate a capture was taken at, and the decoders' whole samples a second
    // would not hold it.
    if (sampleRate < kMinDecodeRate || sampleRate > kMaxDecodeRate) {
        char text[64];
        std::snprintf(text, sizeof text, "%.6g", sampleRate);
        return fail("Vzorkovací frekvence " + std::string(text) +
                    " Hz je mimo rozsah, který lze dekódovat (1 Hz až 100 GHz).");
    }

    srd_session* raw = nullptr;
    if (const int r = srd_session_new(&raw); r != SRD_OK)
        return libraryFailure("Relaci dekodérů nelze založit", r);
    std::unique_ptr<srd_session, SessionDestroyer> session(raw);

    Collector collector;
    collector.Sink = sink;
    srd_decoder_inst* below = nullptr;
    for (auto spec_it = request.Stack.begin(); spec_it != request.Stack.end(); ++spec_it) {
        const DecoderRequest& spec = *spec_it;
        const auto info = Find(spec.Decoder);
        if (!info)
            return fail("Dekodér \"" + spec.Decoder + "\" není nainstalován.");
        const srd_decoder* dec = srd_decoder_get_by_id(spec.Decoder.c_str());
        Table options = NewTable();
        Table channels = NewTable();
        std::vector<std::string> mapped;
        for (const auto& [key, value] : spec.Settings) {
            const auto isKey = [&key](const DecoderChannel& c) { return c.Id == key; };
            if (std::any_of(info->Channels.begin(), info->Channels.end(), isKey) ||
                std::any_of(info->OptionalChannels.begin(), info->OptionalChannels.end(), isKey)) {
                std::string why;
                const auto bit = request.Line ? request.Line(value, &why) : std::nullopt;
                if (!bit && !why.empty())
                    return fail("Kanál " + key + " dekodéru " + spec.Decoder + ": " + why);
                if (!bit)
                    return fail("Linka \"" + value + "\" pro kanál " + key + " dekodéru " + spec.Decoder +
                                " v záznamu není (d0..d7 nebo jméno linky).");
                g_hash_table_insert(channels.get(), g_strdup(key.c_str()),
                                    g_variant_ref_sink(g_variant_new_int32(*bit)));
                mapped.push_back(key);
                continue;
            }
            const srd_decoder_option* opt = nullptr;
            for (const GSList* l = dec->options; l && !opt; l = l->next)
                if (Text(static_cast<const srd_decoder_option*>(l->data)->id) == key)
                    opt = static_cast<const srd_decoder_option*>(l->data);
            if (!opt) {
                std::string optionIds;
                for (const auto& o : info->Options)
                    optionIds += (optionIds.empty() ? "" : ", ") + o.Id;
                return fail("Dekodér " + spec.Decoder + " nemá kanál ani volbu \"" + key +
                            "\". Kanály: " + Ids(info->Channels) + (info->OptionalChannels.empty() ? "" : ", ") +
                            (info->OptionalChannels.empty() ? "" : Ids(info->OptionalChannels)) +
                            "; volby: " + (optionIds.empty() ? "žádné" : optionIds) + ".");
            }
            const auto& option = *std::find_if(info->Options.begin(), info->Options.end(),
                                               [&key](const DecoderOption& o) { return o.Id == key; });
            if (!option.Values.empty() &&
                std::none_of(option.Values.begin(), option.Values.end(),
                             [&value](const std::string& v) { return SameOptionValue(v, value); })) {
                std::string allowed;
                for (const auto& v : option.Values)
                    allowed += (allowed.empty() ? "" : ", ") + v;
                return fail("Volba " + key + " dekodéru " + spec.Decoder + " nemůže být \"" + value +
                            "\"; může být: " + allowed + ".");
            }
            GVariant* variant = OptionValue(opt, value);
            if (!variant)
                return fail("Volba " + key + " dekodéru " + spec.Decoder + " chce číslo, ne \"" + value + "\".");
            g_hash_table_insert(options.get(), g_strdup(key.c_str()), g_variant_ref_sink(variant));
        }
        for (const auto& channel : info->Channels) {
            if (std::find(mapped.begin(), mapped.end(), channel.Id) == mapped.end())
                return fail("Dekodéru " + spec.Decoder + " chybí povinný kanál " + channel.Id + " (" + channel.Name +
                            "): zadejte " + channel.Id + "=LINKA.");
        }
        srd_decoder_inst* inst = srd_inst_new(session.get(), spec.Decoder.c_str(), options.get());
        if (!inst)
            return libraryFailure("Dekodér " + spec.Decoder + " nelze nastavit", SRD_ERR_ARG);
        if (!mapped.empty()) {
            if (const int r = srd_inst_channel_set_all(inst, channels.get()); r != SRD_OK)
                return libraryFailure("Kanály dekodéru " + spec.Decoder + " nelze přiřadit", r);
        }
        // One that reads the lines is a stack of its own beside the others (the session gives every
        // bottom decoder the samples); any other goes on top of the decoder before it.
        if (!ReadsLines(*info)) {
            if (!below)
                return fail("Dekodér " + spec.Decoder + " nečte logické linky: patří nad jiný dekodér.");
            if (const int r = srd_inst_stack(session.get(), below, inst); r != SRD_OK)
                return libraryFailure("Dekodér " + spec.Decoder + " nelze postavit na předchozí", r);
        }
        collector.Decoders.push_back(MakeRows(inst, static_cast<std::uint32_t>(spec_it - request.Stack.begin())));
        below = inst;
    }

    srd_pd_output_callback_add(session.get(), SRD_OUTPUT_ANN, &OnAnnotation, &collector);
    const auto rate = static_cast<std::uint64_t>(std::max(1.0, std::round(sampleRate)));
    if (const int r = srd_session_metadata_set(session.get(), SRD_CONF_SAMPLERATE, g_variant_new_uint64(rate));
        r != SRD_OK)
        return libraryFailure("Vzorkovací frekvenci nelze nastavit", r);
    if (const int r = srd_session_start(session.get()); r != SRD_OK)
        return libraryFailure("Dekódování nelze spustit", r);

    // A busy line takes the decoders about 2 µs a sample: blocks of 64 Ki samples let a cancel (a
    // closing window) be heard within about a tenth of a second.
    constexpr std::int64_t kBlock = std::int64_t{1} << 16;
    std::vector<std::uint8_t> block(
        static_cast<std::size_t>(std::min(kBlock, std::max<std::int64_t>(samples.Size(), 1))));
    for (std::int64_t first = 0; first < samples.Size(); first += kBlock) {
        const std::int64_t count = std::min(kBlock, samples.Size() - first);
        for (std::int64_t i = 0; i < count; ++i)
            block[static_cast<std::size_t>(i)] = samples[first + i];
        const int r = srd_session_send(session.get(), static_cast<std::uint64_t>(first),
                                       static_cast<std::uint64_t>(first + count), block.data(),
                                       static_cast<std::uint64_t>(count), 1);
        if (r != SRD_OK) {
            // The decoder's thread may still be writing its traceback to the log: ending the session
            // waits for it.
            session.reset();
            return libraryFailure("Dekodér selhal", r);
        }
        // The decoders wait for the next block now, so the list is ours to grow: to what the rest of
        // the capture will likely need, rather than by doubling and moving every annotation again.
        // Growing by half at least keeps a rising estimate from moving them over and over.
        auto& kept = collector.Items;
        const double done = static_cast<double>(first + count) / static_cast<double>(samples.Size());
        const auto expected = static_cast<std::size_t>(static_cast<double>(kept.size()) / done);
        if (!sink && expected > kept.capacity())
            kept.reserve(std::max(expected + expected / 8, kept.capacity() * 3 / 2));
        if (progress && !progress(done))
            return fail("Dekódování bylo přerušeno.");
    }
    m_log.clear();
    if (items)
        *items = std::move(collector.Items);
    return true;
}

} // namespace pravex
