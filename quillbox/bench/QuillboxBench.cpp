// The cost of one captured copy with twelve clips of 1 MB held: the worst case of the duplicate
// test, since every clip differs from the new text only in its last byte. Beside it, the bare
// cost of copying the new text into place once, the least a capture can cost.
#include <quillbox/ClipFolder.h>
#include <quillbox/SlotStore.h>

#include <benchmark/benchmark.h>

#include <cstring>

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

    std::optional<std::string> Text() override { return text; }
    bool HasPasswordHint() override { return false; }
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
};

std::string Text(std::size_t n)
{
    std::string text(kClipBytes, 'x');
    text.back() = static_cast<char>('A' + n % 26);
    text[text.size() - 2] = static_cast<char>('A' + n / 26 % 26);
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

void BM_DuplicateOfTheEleventhWithTwelveHeld(benchmark::State& state)
{
    NoFolder folder;
    BenchClipboard clipboard;
    NoDesktop desktop;
    SlotStore store(clipboard, desktop, folder);
    clipboard.store = &store;
    store.newClipsMask = 1;
    store.InitStore();
    for (std::size_t n = 0; n < kMaxClips; ++n) {
        clipboard.text = Text(n);
        store.OnClipboardChanged();
    }
    std::size_t n = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        // Refill to twelve, then copy the last clip again: clip 1 goes and eleven are compared.
        clipboard.text = Text(n++);
        store.OnClipboardChanged();
        clipboard.text = std::string(store.Clip(ClipId(kMaxClips)));
        state.ResumeTiming();
        store.OnClipboardChanged();
    }
}
BENCHMARK(BM_DuplicateOfTheEleventhWithTwelveHeld)->Unit(benchmark::kMillisecond);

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

} // namespace

BENCHMARK_MAIN();
