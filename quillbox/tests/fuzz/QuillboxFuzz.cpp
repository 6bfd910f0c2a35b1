// Feeds damaged bytes through the options reader and through a slot's clip files.
// The first byte picks how many clip files the rest is spread over.
#include <quillbox/ClipFolder.h>
#include <quillbox/Menus.h>
#include <quillbox/Options.h>
#include <quillbox/SlotStore.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

namespace {

using namespace quillbox;

// Keeps clip files in a map whose std::less<> comparator lets string_view names be looked up
// without building a string. Write and Remove report success every time, and removing an absent
// name changes nothing.
class MemoryFolder : public ClipFolder
{
public:
    std::map<std::string, std::string, std::less<>> files;

    bool Exists(std::string_view name) override { return files.find(name) != files.end(); }
    std::optional<std::string> Read(std::string_view name) override
    {
        const auto it = files.find(name);
        return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    bool Write(std::string_view name, std::string_view bytes) override
    {
        files[std::string(name)] = std::string(bytes);
        return true;
    }
    bool Remove(std::string_view name) override
    {
        files.erase(std::string(name));
        return true;
    }
};

// A clipboard port that accepts every text and does nothing else, so the store runs without a
// display.
class NoClipboard : public ClipboardPort
{
public:
    void RequestOffer() override {}
    bool SetText(std::string_view) override { return true; }
    void Join() override {}
    void Leave() override {}
};

// A desktop port whose calls have no effect, so the store can beep, paste and report without a
// desktop.
class NoDesktop : public DesktopPort
{
public:
    void Beep() override {}
    void PasteIntoFocusedWindow() override {}
    void RefreshTrayTip(const std::string&) override {}
    void TellUser(const std::string&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // Whatever the bytes, parsing must clamp hotkey and slotkey into 1 to 5 and the slot into 0 to
    // 9; abort is how a fuzzer is told of a broken rule.
    const Options options = ParseOptions(bytes);
    if (options.activeHotkey < 1 || options.activeHotkey > 5 || options.activeSlotkey < 1 ||
        options.activeSlotkey > 5 || options.currentSlot < 0 || options.currentSlot > 9)
        std::abort();
    // Formatting and parsing again must give back options equal to the parsed ones.
    if (!(ParseOptions(FormatOptions(options)) == options))
        std::abort();

    MemoryFolder folder;
    // The first byte mod 14 gives 0 to 13 files of size/files bytes each, the first byte included
    // and the remainder dropped. Size 30 with data[0] 17 gives 3 files holding bytes 0-9, 10-19
    // and 20-29.
    const std::size_t files = size == 0 ? 0 : data[0] % 14;
    const std::size_t part = files == 0 ? 0 : size / files;
    for (std::size_t k = 1; k <= files; ++k)
        folder.files[ClipFileName(0, static_cast<int>(k))] = std::string(bytes.substr((k - 1) * part, part));
    NoClipboard clipboard;
    NoDesktop desktop;
    SlotStore store(clipboard, desktop, folder);
    store.InitStore();
    // Every file must count as a clip, however damaged, up to kMaxClips.
    if (store.clipCount() != static_cast<int>(std::min<std::size_t>(files, kMaxClips)))
        std::abort();
    for (const std::string& clip : store.ClipList()) {
        // Loaded clips must hold no NUL, and their menu text may not exceed 4 * kMenuTextMax
        // bytes.
        if (clip.find('\0') != std::string::npos || MenuText(clip).size() > 4 * kMenuTextMax)
            std::abort();
    }
    store.CloseStore();
    return 0;
}
