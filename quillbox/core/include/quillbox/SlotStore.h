#pragma once

#include <quillbox/ClipboardPort.h>
#include <quillbox/ClipFolder.h>
#include <quillbox/DesktopPort.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace quillbox {

inline constexpr int kSlotCount = 10;
inline constexpr int kMaxClips = 12;
/// Clip k (1 to 12) has the identifier 111 + k: the virtual-key code of F1 to F12, which is also
/// its hotkey identifier and its menu command.
inline constexpr int kFirstClipId = 112;
inline constexpr int kNoClip = 0;

constexpr int ClipId(int k)
{
    return kFirstClipId - 1 + k;
}

/// "Clip3_12.TXT": the file of clip k of slot n.
std::string ClipFileName(int slot, int k);

/// The ten slots of up to twelve text clips: the current slot's list in memory, every slot on disk
/// as one file per clip, and the clipboard capture. Clips are the clipboard's bytes up to the first
/// zero byte, stored and compared as bytes.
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
    /// The clipboard's change notice.
    void OnClipboardChanged();
    /// Puts clip `id` on the clipboard without capturing it again; false when the clipboard
    /// refused it or there is no such clip.
    bool PutClip(int id);
    /// Puts clip `id` on the clipboard and pastes it into the focused window.
    void PasteClip(int id);
    void RemoveClip(int id);
    void RemoveAllClips();

private:
    void RefreshStatus();

    ClipboardPort& m_clipboard;
    DesktopPort& m_desktop;
    ClipFolder& m_folder;
    std::array<std::string, kMaxClips> m_clips;
    int m_clipCount = 0;
    int m_markedClip = kNoClip;
    std::array<bool, kSlotCount> m_slotHasClips{};
    bool m_captureArmed = true;
    bool m_watching = false;
};

} // namespace quillbox
