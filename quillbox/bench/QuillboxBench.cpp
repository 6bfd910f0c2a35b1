// The costs of quillbox's hot paths, each beside the least such work can cost:
// - one captured copy with twelve clips of 1 MB held (the worst case of the duplicate test, since
//   every clip differs from the new text only in its last byte), beside copying the text once;
// - one captured copy with twelve clips of 1 KB, written to disk at once (the shift renumbers all
//   twelve files), beside one safe write of one file;
// - the search picker's filter, per typed key, over 120 clips of 1 MB, beside one scan of the same
//   bytes for a byte they do not hold.
#include <quillbox/ClipFolder.h>
#include <quillbox/DiskFolder.h>
#include <quillbox/SearchPicker.h>
#include <quillbox/SlotStore.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

namespace {

using namespace quillbox;

constexpr std::size_t kClipBytes = 1 << 20;

class NoFolder : public ClipFolder
{
public:
    bool Exists(std::string_view) override { return false; }
    std::optional<std::string> Read(std::string_view) override { return std::nullopt; }
    bool Write(std::string_view, std::string_view) override { return true; }
    bool Remove(std::string_view) override { return true; }
};

class BenchClipboard : public ClipboardPort
{
public:
    SlotStore* store = nullptr;
    std::string text;

    void RequestOffer() override { store->OnClipboardOffer({text, false, false}); }
    bool SetText(std::string_view) override { return true; }
    void Join() override { store->OnClipboardChanged(); }
    void Leave() override {}
};

class NoDesktop : public DesktopPort
{
public:
    void Beep() override {}
    void PasteIntoFocusedWindow() override {}
    void RefreshTrayTip(const std::string&) override {}
    void TellUser(const std::string&) override {}
};

/// A folder of its own under the temporary folder, removed afterwards.
class BenchDir
{
public:
    BenchDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillbox-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
    }
    ~BenchDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    BenchDir(const BenchDir&) = delete;
    BenchDir& operator=(const BenchDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

std::string Text(std::size_t n, std::size_t size = kClipBytes)
{
    std::string text(size, 'x');
    text.back() = static_cast<char>('A' + n % 26);
    text[text.size() - 2] = static_cast<char>('A' + n / 26 % 26);
    text[text.size() - 3] = static_cast<char>('A' + n / 676 % 26);
    return text;
}

void BM_CaptureWithTwelveMegabyteClips(benchmark::State& state)
{
    NoFolder folder;
    BenchClipboard clipboard;
    NoDesktop desktop;
    SlotStore store(clipboard, desktop, folder);
    clipboard.store = &store;
    store.newClipsMask = 1;
    store.InitStore();
    std::size_t n = 0;
    for (; n < kMaxClips; ++n) {
        clipboard.text = Text(n);
        store.OnClipboardChanged();
    }
    for (auto _ : state) {
        state.PauseTiming();
        clipboard.text = Text(n++);
        state.ResumeTiming();
        store.OnClipboardChanged();
    }
    if (store.clipCount() != kMaxClips)
        state.SkipWithError("a capture was taken for a duplicate");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMaxClips * kClipBytes));
}
BENCHMARK(BM_CaptureWithTwelveMegabyteClips)->Unit(benchmark::kMillisecond);

void BM_FloorOneCopyOfOneMegabyte(benchmark::State& state)
{
    const std::string source = Text(0);
    std::string target(kClipBytes, '\0');
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), kClipBytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FloorOneCopyOfOneMegabyte)->Unit(benchmark::kMillisecond);

// From the clipboard's answer to every file on disk: with twelve clips held each capture drops
// clip 1 and renumbers all twelve files, each written safely (temporary file, flush, rename).
void BM_CaptureToDiskTwelveKilobyteClips(benchmark::State& state)
{
    BenchDir dir;
    DiskFolder folder(dir.path());
    BenchClipboard clipboard;
    NoDesktop desktop;
    SlotStore store(clipboard, desktop, folder);
    clipboard.store = &store;
    store.newClipsMask = 1;
    store.InitStore();
    std::size_t n = 0;
    for (; n < kMaxClips; ++n) {
        clipboard.text = Text(n, 1024);
        store.OnClipboardChanged();
    }
    for (auto _ : state) {
        state.PauseTiming();
        clipboard.text = Text(n++, 1024);
        state.ResumeTiming();
        store.OnClipboardChanged();
    }
    if (!std::filesystem::exists(dir.path() / ClipFileName(0, kMaxClips)) || store.HasUnsavedClips())
        state.SkipWithError("the clips did not reach the disk");
}
BENCHMARK(BM_CaptureToDiskTwelveKilobyteClips)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FloorOneSafeWriteOfOneKilobyte(benchmark::State& state)
{
    BenchDir dir;
    DiskFolder folder(dir.path());
    const std::string text = Text(0, 1024);
    for (auto _ : state) {
        if (!folder.Write("one.TXT", text))
            state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_FloorOneSafeWriteOfOneKilobyte)->Unit(benchmark::kMillisecond)->UseRealTime();

/// 1 MB of Czech and English words in a fixed pseudo-random order, as UTF-8.
std::string Prose(unsigned seed)
{
    static const char* const kWords[] = {"příliš",  "žluťoučký", "kůň",  "úpěl",  "ďábelské", "ódy",     "the",
                                         "quick",   "brown",     "fox",  "jumps", "over",     "lazy",    "dog",
                                         "Praha",   "Brno",      "hrad", "most",  "řeka",     "Vltava",  "zámek",
                                         "Ostrava", "pivo",      "čaj",  "kafe",  "schůzka",  "pondělí", "úterý"};
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kWords) - 1);
    std::string text;
    text.reserve(kClipBytes + 32);
    while (text.size() < kClipBytes - 32) {
        text += kWords[pick(random)];
        text += random() % 12 == 0 ? ".\n" : " ";
    }
    return text;
}

/// 120 clips of 1 MB in ten slots of a folder in memory.
class PickerFixture : public ClipFolder
{
public:
    std::map<std::string, std::string> files;

    PickerFixture()
    {
        for (int slot = 0; slot < kSlotCount; ++slot) {
            for (int k = 1; k <= kMaxClips; ++k)
                files[ClipFileName(slot, k)] = Prose(static_cast<unsigned>(slot * 100 + k));
        }
    }
    bool Exists(std::string_view name) override { return files.count(std::string(name)) != 0; }
    std::optional<std::string> Read(std::string_view name) override
    {
        const auto found = files.find(std::string(name));
        return found == files.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    bool Write(std::string_view, std::string_view) override { return true; }
    bool Remove(std::string_view) override { return true; }
};

/// What a user types, key by key (and takes back): the queries narrow the clips down to a few and
/// then to none, so that most keys scan the clips still left to their end.
const std::vector<std::string>& Typed()
{
    static const std::vector<std::string> typed = {
        "z",  "zl",  "zlu",   "zlut",    "zluto", "zlutou", "zlutouc", "zlutoucky kun x", "zlutoucky", "",
        "v",  "vl",  "vlt",   "vlta",    "vltq",  "vlt",    "vlta",    "VLTAVA ŘEKA",     "",          "k",
        "ka", "kaf", "kafe.", "kafe.\nq"};
    return typed;
}

/// The picker opened over 120 clips of 1 MB, made once for all the runs.
SearchPicker& OpenPicker()
{
    static PickerFixture folder;
    static BenchClipboard clipboard;
    static NoDesktop desktop;
    static SlotStore store(clipboard, desktop, folder);
    static SearchPicker picker;
    static const bool opened = [] {
        clipboard.store = &store;
        store.InitStore();
        picker.Open(store);
        return true;
    }();
    (void)opened;
    return picker;
}

// The whole typing sequence: the mean per key, and the slowest key of all (timed one by one).
void BM_PickerFilterPerKey(benchmark::State& state)
{
    SearchPicker& picker = OpenPicker();
    std::size_t keys = 0;
    double worst = 0;
    std::string worstQuery;
    for (auto _ : state) {
        for (const std::string& query : Typed()) {
            const auto start = std::chrono::steady_clock::now();
            picker.SetQuery(query);
            benchmark::DoNotOptimize(picker.Selected());
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (ms > worst) {
                worst = ms;
                worstQuery = query;
            }
        }
        keys += Typed().size();
    }
    state.counters["per_key"] =
        benchmark::Counter(static_cast<double>(keys), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["worst_key_ms"] = worst;
    state.SetLabel("slowest: \"" + worstQuery + "\"");
}
BENCHMARK(BM_PickerFilterPerKey)->Unit(benchmark::kMillisecond);

// Opening the picker: every slot read and folded once.
void BM_PickerOpen(benchmark::State& state)
{
    PickerFixture folder;
    BenchClipboard clipboard;
    NoDesktop desktop;
    SlotStore store(clipboard, desktop, folder);
    clipboard.store = &store;
    store.InitStore();
    for (auto _ : state) {
        SearchPicker picker;
        picker.Open(store);
        benchmark::DoNotOptimize(picker.Rows().size());
    }
}
BENCHMARK(BM_PickerOpen)->Unit(benchmark::kMillisecond);

void BM_FloorScanOfTheSameBytes(benchmark::State& state)
{
    std::vector<std::string> clips;
    for (int i = 0; i < kSlotCount * kMaxClips; ++i)
        clips.push_back(Prose(static_cast<unsigned>(i)));
    for (auto _ : state) {
        for (const std::string& clip : clips)
            benchmark::DoNotOptimize(std::memchr(clip.data(), '#', clip.size()));
    }
}
BENCHMARK(BM_FloorScanOfTheSameBytes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
