#pragma once

#include <quillbox/ClipboardPort.h>
#include <quillbox/ClipFolder.h>
#include <quillbox/DesktopPort.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillbox {

inline constexpr int kSlotCount = 10;
inline constexpr int kMaxClips = 12;
/// Clip k (1 to 12) has the identifier 111 + k: the virtual-key code of F1 to F12, which is also
/// its hotkey identifier and its menu command.
inline constexpr int kFirstClipId = 112;
inline constexpr int kNoClip = 0;
/// Clip files larger than this are not read (nor are copied texts larger than this taken): one
/// damaged or huge file must not exhaust the memory at every start.
inline constexpr std::uint64_t kMaxClipBytes = 64ULL << 20;

constexpr int ClipId(int k)
{
    return kFirstClipId - 1 + k;
}

/// "Clip3_12.TXT": the file of clip k of slot n.
std::string ClipFileName(int slot, int k);

/// A clip's bytes as the UTF-8 text they stand for: clip files carried over from the old 8-bit
/// program hold CP1250, which is read as such; the bytes themselves are kept as they are.
std::string ClipText(std::string_view bytes);

/// The message when clips cannot be written: where, and why.
std::string SaveFailedText(std::string_view folder, std::string_view cause);

/// The ten slots of up to twelve text clips: the current slot's list in memory, every slot on disk
/// as one file per clip, and the clipboard capture. Clips are the clipboard's bytes up to the first
/// zero byte, stored and compared as bytes. Every change of the list reaches the disk at once; a
/// slot that cannot be written is kept in memory, the user is told once, and the write is tried
/// again at every later save. Files that were not loaded (after a gap, too large, unreadable) are
/// never overwritten or deleted, and a file whose clip did not change is not written again.
class SlotStore
{
public:
    SlotStore(ClipboardPort& clipboard, DesktopPort& desktop, ClipFolder& folder);

    /// Set from the options before InitStore.
    int currentSlot = 0;
    std::uint32_t newClipsMask = 0;

    int clipCount() const { return m_clipCount; }
    /// Identifier of the clip used most recently, or kNoClip.
    int markedClip() const { return m_markedClip; }
    bool slotHasClips(int slot) const { return m_slotHasClips.at(static_cast<std::size_t>(slot)); }
    bool captureArmed() const { return m_captureArmed; }
    bool watching() const { return m_watching; }
    /// The clips in use, clip 1 first.
    std::span<const std::string> ClipList() const { return {m_clips.data(), static_cast<std::size_t>(m_clipCount)}; }
    /// The text of clip `id` (112 to 111 + clipCount).
    const std::string& Clip(int id) const { return m_clips.at(static_cast<std::size_t>(id - kFirstClipId)); }
    bool IsClip(int id) const { return id >= kFirstClipId && id < kFirstClipId + m_clipCount; }
    bool CaptureOnFor(int slot) const { return slot >= 0 && slot < 32 && ((newClipsMask >> slot) & 1U) != 0; }

    /// "Quillbox - Slot 3 - 5 Clips".
    std::string StatusText() const;

    void InitStore();
    void CloseStore();
    void LoadSlot(int slot);
    void SaveSlot(int slot);
    void SwitchSlot(int slot);
    void SaveClipsToSlot(int slot);
    void ToggleNewClips();
    void StartClipboardWatch();
    void StopClipboardWatch();
    /// The clipboard's change notice: asks the clipboard what it offers, unless the notice is one
    /// to pass over.
    void OnClipboardChanged();
    /// The clipboard's answer: a text to capture, or an owner-less clipboard to take over with the
    /// newest clip (never right after a secret).
    void OnClipboardOffer(const ClipboardOffer& offer);
    /// Puts clip `id` on the clipboard without capturing it again; false when the clipboard
    /// refused it or there is no such clip.
    bool PutClip(int id);
    /// Puts clip `id` on the clipboard and pastes it into the focused window.
    void PasteClip(int id);
    void RemoveClip(int id);
    void RemoveAllClips();

    /// The clips of any slot: the current list, a list kept in memory because it could not be
    /// written, or the files.
    std::vector<std::string> SlotClips(int slot);
    /// Puts clip k of `slot` on the clipboard and pastes it; a clip of the current slot is marked.
    void PasteFrom(int slot, int k);
    /// Pinned clips: bit k - 1 of a slot's mask for clip k. A pinned clip is never the one a full
    /// slot drops for a new copy; the marks move with their clips.
    using PinMasks = std::array<std::uint16_t, kSlotCount>;
    const PinMasks& Pins() const { return m_pins; }
    /// Set from the options before InitStore; marks past a slot's clips are dropped as it loads.
    void SetPins(const PinMasks& pins) { m_pins = pins; }
    bool IsPinned(int slot, int k) const;
    void SetPinned(int slot, int k, bool pinned);
    /// Removes clip k of any slot; the clips after it close the gap, on disk too.
    void RemoveFrom(int slot, int k);
    /// Replaces the text of clip k of any slot and writes it.
    void ReplaceClip(int slot, int k, std::string text);

    /// Window classes whose copies are never captured (compared without regard to case).
    std::vector<std::string> ignoredClasses;
    /// The class of the window whose copy came last (see ClipboardPort::OwnerClass); empty when unknown.
    const std::string& LastCopier() const { return m_lastCopier; }
    bool IsIgnored(std::string_view windowClass) const;
    /// Puts LastCopier() on the ignore list; false when it is unknown, already there or not a
    /// name the options file can hold.
    bool IgnoreLastCopier();
    /// No copy is captured until ResumeCapture(); the tip says so, with `until` (a time of day).
    void PauseCapture(std::string until);
    void ResumeCapture();
    bool capturePaused() const { return m_paused; }
    /// A hotkey paste puts the clip on the PRIMARY selection too.
    bool primaryOnPaste = false;

    /// True while some slot's clips could not be written.
    bool HasUnsavedClips() const { return !m_unsaved.empty(); }

    /// A number that stays with clip `id`'s text while it moves in the list (0 for no clip), so that
    /// a menu shown before a capture still finds the clip it showed.
    std::uint64_t ClipKey(int id) const { return IsClip(id) ? m_ids[static_cast<std::size_t>(id - kFirstClipId)] : 0; }
    /// The identifier the clip with that key has now, or kNoClip when it is gone.
    int IdOfKey(std::uint64_t key) const;

private:
    /// The file numbers (index k - 1) that hold a file the store did not load and leaves alone.
    using Kept = std::array<bool, kMaxClips>;
    struct SlotFiles
    {
        std::vector<std::string> clips;
        Kept kept{};
    };
    struct Unsaved
    {
        std::vector<std::string> clips;
        Kept kept{};
    };

    void RefreshStatus();
    /// Writes the clips as slot `slot`'s files, never over or in place of a kept file; of the
    /// current slot only the files not known to be on disk already (with `onlyChanged`, without
    /// looking). Why it failed, or nothing.
    std::string WriteSlot(int slot, std::span<const std::string> clips, Kept& kept, bool current, bool onlyChanged);
    void Save(int slot, bool onlyChanged);
    /// Writes `clips` as slot `slot`'s list (another slot than the current one, or the current
    /// list into it).
    void SaveList(int slot, std::span<const std::string> clips, bool onlyChanged);
    void RetryUnsaved(int except);
    /// Writes what changed of the current list, as after every change.
    void SaveNow();
    bool PutText(std::string_view bytes);
    /// The slot's clips up to the first file missing or not readable; the user is told once about
    /// a file that is there but not read.
    SlotFiles ReadSlotFiles(int slot);
    /// The files of the slot that a load would not read, found without reading the clips.
    Kept KeptFiles(int slot);
    void TellOnce(const std::string& key, const std::string& message);

    ClipboardPort& m_clipboard;
    DesktopPort& m_desktop;
    ClipFolder& m_folder;
    std::array<std::string, kMaxClips> m_clips;
    int m_clipCount = 0;
    int m_markedClip = kNoClip;
    std::array<bool, kSlotCount> m_slotHasClips{};
    bool m_captureArmed = true;
    bool m_watching = false;
    bool m_lastOfferSecret = false;
    /// A number for each clip in memory, new for each text, moving with it; and the number of the
    /// clip each of the current slot's files is known to hold (0: missing or unknown). A capture
    /// then writes only the files whose clip changed, without comparing their bytes.
    std::array<std::uint64_t, kMaxClips> m_ids{};
    std::array<std::uint64_t, kMaxClips> m_onDisk{};
    std::uint64_t m_nextId = 1;
    Kept m_kept{};
    /// Slots whose last write failed, with their clips.
    std::map<int, Unsaved> m_unsaved;
    bool m_toldSaveFailure = false;
    std::set<std::string> m_told;
    PinMasks m_pins{};
    std::string m_lastCopier;
    bool m_paused = false;
    std::string m_pausedUntil;
};

} // namespace quillbox
