#include <quillbox/SlotStore.h>

#include <algorithm>
#include <utility>

namespace quillbox {

namespace {

// A clip is a zero-terminated text: whatever follows a zero byte is not part of it.
std::string UpToZero(std::string bytes)
{
    const auto zero = bytes.find('\0');
    if (zero != std::string::npos)
        bytes.resize(zero);
    return bytes;
}

bool ValidSlot(int slot)
{
    return slot >= 0 && slot < kSlotCount;
}

} // namespace

std::string ClipFileName(int slot, int k)
{
    return "Clip" + std::to_string(slot) + "_" + std::to_string(k) + ".TXT";
}

SlotStore::SlotStore(ClipboardPort& clipboard, DesktopPort& desktop, ClipFolder& folder)
    : m_clipboard(clipboard), m_desktop(desktop), m_folder(folder)
{}

std::string SlotStore::StatusText() const
{
    std::string tip = "Quillbox - Slot " + std::to_string(currentSlot) + " - " + std::to_string(m_clipCount) + " Clips";
    if (tip.size() > 63)
        tip.resize(63);
    return tip;
}

void SlotStore::RefreshStatus()
{
    m_desktop.RefreshTrayTip(StatusText());
}

void SlotStore::LoadSlot(int slot)
{
    m_markedClip = kNoClip;
    m_clipCount = 0;
    for (int k = 1; k <= kMaxClips; ++k) {
        // A file that is there but cannot be read ends the slot like a missing one: the files of a
        // slot are numbered without gaps.
        auto bytes = m_folder.Read(ClipFileName(slot, k));
        if (!bytes)
            break;
        m_clips[static_cast<std::size_t>(k - 1)] = UpToZero(std::move(*bytes));
        m_clipCount = k;
    }
    RefreshStatus();
}

void SlotStore::SaveSlot(int slot)
{
    for (int k = 1; k <= kMaxClips; ++k) {
        const std::string name = ClipFileName(slot, k);
        // A file that cannot be written is skipped; the others are still written.
        if (k <= m_clipCount)
            m_folder.Write(name, m_clips[static_cast<std::size_t>(k - 1)]);
        else if (m_folder.Exists(name))
            m_folder.Remove(name);
    }
}

void SlotStore::SwitchSlot(int slot)
{
    if (!ValidSlot(slot) || slot == currentSlot)
        return;
    SaveSlot(currentSlot);
    m_slotHasClips[static_cast<std::size_t>(currentSlot)] = m_clipCount >= 1;
    currentSlot = slot;
    LoadSlot(slot);
    if (CaptureOnFor(slot) && !m_watching)
        StartClipboardWatch();
    else if (!CaptureOnFor(slot) && m_watching)
        StopClipboardWatch();
}

void SlotStore::SaveClipsToSlot(int slot)
{
    if (!ValidSlot(slot))
        return;
    SaveSlot(slot);
    m_slotHasClips[static_cast<std::size_t>(slot)] = true;
}

void SlotStore::StartClipboardWatch()
{
    m_captureArmed = false;
    // Watching is on before joining, as the notice that joining brings may arrive from inside Join.
    m_watching = true;
    m_clipboard.Join();
}

void SlotStore::StopClipboardWatch()
{
    m_clipboard.Leave();
    m_watching = false;
}

void SlotStore::ToggleNewClips()
{
    if (m_watching)
        StopClipboardWatch();
    else
        StartClipboardWatch();
    newClipsMask ^= 1U << currentSlot;
}

void SlotStore::OnClipboardChanged()
{
    // A notice that arrives after leaving (a queued one) is not ours to act on.
    if (!m_watching)
        return;
    if (!m_captureArmed) {
        m_captureArmed = true;
        return;
    }
    // Passwords offered to clipboard managers with the hint stay out of the clip files.
    if (m_clipboard.HasPasswordHint())
        return;
    auto text = m_clipboard.Text();
    if (!text)
        return;

    m_slotHasClips[static_cast<std::size_t>(currentSlot)] = true;
    if (m_clipCount < kMaxClips) {
        ++m_clipCount;
        if (m_clipCount == kMaxClips)
            m_desktop.Beep();
        RefreshStatus();
    } else {
        std::rotate(m_clips.begin(), m_clips.begin() + 1, m_clips.end());
    }
    std::string& added = m_clips[static_cast<std::size_t>(m_clipCount - 1)];
    added = UpToZero(std::move(*text));
    m_markedClip = ClipId(m_clipCount);

    for (int k = 1; k < m_clipCount; ++k) {
        if (m_clips[static_cast<std::size_t>(k - 1)] == added) {
            added.clear();
            --m_clipCount;
            m_markedClip = ClipId(k);
            RefreshStatus();
            break;
        }
    }
}

bool SlotStore::PutClip(int id)
{
    if (!IsClip(id))
        return false;
    const bool wasArmed = m_captureArmed;
    // The notice that our own write causes is consumed, not captured.
    m_captureArmed = false;
    m_markedClip = id;
    if (!m_clipboard.SetText(Clip(id))) {
        // No notice follows a failed write: the next copy by the user must still be captured.
        m_captureArmed = wasArmed;
        return false;
    }
    return true;
}

void SlotStore::PasteClip(int id)
{
    if (id > ClipId(m_clipCount))
        return;
    if (!PutClip(id))
        return;
    m_desktop.PasteIntoFocusedWindow();
    m_markedClip = id;
}

void SlotStore::RemoveClip(int id)
{
    if (!IsClip(id))
        return;
    --m_clipCount;
    if (m_clipCount == 0)
        m_slotHasClips[static_cast<std::size_t>(currentSlot)] = false;
    RefreshStatus();
    const auto at = m_clips.begin() + (id - kFirstClipId);
    std::rotate(at, at + 1, m_clips.end());
    m_clips.back().clear();
    if (id == m_markedClip)
        m_markedClip = kNoClip;
    else if (id < m_markedClip)
        --m_markedClip;
}

void SlotStore::RemoveAllClips()
{
    m_clipCount = 0;
    m_slotHasClips[static_cast<std::size_t>(currentSlot)] = false;
    RefreshStatus();
}

void SlotStore::InitStore()
{
    for (auto& clip : m_clips)
        clip.clear();
    if (!ValidSlot(currentSlot))
        currentSlot = 0;
    LoadSlot(currentSlot);
    if (CaptureOnFor(currentSlot))
        StartClipboardWatch();
    for (int slot = 0; slot < kSlotCount; ++slot)
        m_slotHasClips[static_cast<std::size_t>(slot)] = m_folder.Exists(ClipFileName(slot, 1));
}

void SlotStore::CloseStore()
{
    SaveSlot(currentSlot);
    StopClipboardWatch();
    for (auto& clip : m_clips) {
        clip.clear();
        clip.shrink_to_fit();
    }
    m_clipCount = 0;
}

} // namespace quillbox
