#include <quillbox/SlotStore.h>

#include <text/Cp1250.h>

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

std::string ClipText(std::string_view bytes)
{
    return text::Utf8OrCp1250(bytes);
}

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

std::vector<std::string> SlotStore::ReadSlotFiles(int slot)
{
    std::vector<std::string> clips;
    for (int k = 1; k <= kMaxClips; ++k) {
        // A file that is there but cannot be read ends the slot like a missing one: the files of a
        // slot are numbered without gaps.
        auto bytes = m_folder.Read(ClipFileName(slot, k));
        if (!bytes)
            break;
        clips.push_back(UpToZero(std::move(*bytes)));
    }
    return clips;
}

void SlotStore::LoadSlot(int slot)
{
    m_markedClip = kNoClip;
    m_onDisk = {};
    std::vector<std::string> clips;
    const auto unsaved = m_unsaved.find(slot);
    // A list kept in memory is newer than its files, which are left unknown so that all get written.
    const bool fromFiles = unsaved == m_unsaved.end();
    clips = fromFiles ? ReadSlotFiles(slot) : unsaved->second;
    m_clipCount = static_cast<int>(clips.size());
    std::move(clips.begin(), clips.end(), m_clips.begin());
    for (std::size_t at = 0; at < static_cast<std::size_t>(m_clipCount); ++at) {
        m_ids[at] = m_nextId++;
        if (fromFiles)
            m_onDisk[at] = m_ids[at];
    }
    RefreshStatus();
}

std::vector<std::string> SlotStore::SlotClips(int slot)
{
    if (slot == currentSlot)
        return {ClipList().begin(), ClipList().end()};
    if (const auto unsaved = m_unsaved.find(slot); unsaved != m_unsaved.end())
        return unsaved->second;
    return ReadSlotFiles(slot);
}

bool SlotStore::WriteSlot(int slot, std::span<const std::string> clips, bool current, bool onlyChanged)
{
    bool ok = true;
    std::vector<std::pair<std::string, std::string_view>> writes;
    std::vector<std::size_t> places;
    for (std::size_t at = 0; at < clips.size() && at < kMaxClips; ++at) {
        // Clips that kept their place are on disk already: a capture writes one file, or the
        // files its shift renumbers.
        if (onlyChanged && current && m_onDisk[at] != 0 && m_onDisk[at] == m_ids[at])
            continue;
        writes.emplace_back(ClipFileName(slot, static_cast<int>(at) + 1), clips[at]);
        places.push_back(at);
    }
    const std::vector<bool> written = writes.empty() ? std::vector<bool>() : m_folder.WriteMany(writes);
    for (std::size_t i = 0; i < places.size(); ++i) {
        const bool done = i < written.size() && written[i];
        if (current) {
            m_onDisk[places[i]] = done ? m_ids[places[i]] : 0;
        }
        ok = ok && done;
    }
    for (int k = static_cast<int>(clips.size()) + 1; k <= kMaxClips; ++k) {
        const auto at = static_cast<std::size_t>(k - 1);
        const std::string name = ClipFileName(slot, k);
        if (current)
            m_onDisk[at] = 0;
        // A file left behind would come back as a clip at the next load.
        if (m_folder.Exists(name) && !m_folder.Remove(name))
            ok = false;
    }
    return ok;
}

void SlotStore::RetryUnsaved(int except)
{
    for (auto it = m_unsaved.begin(); it != m_unsaved.end();) {
        const int slot = it->first;
        const bool current = slot == currentSlot;
        if (slot != except &&
            (current ? WriteSlot(slot, ClipList(), true, false) : WriteSlot(slot, it->second, false, false)))
            it = m_unsaved.erase(it);
        else
            ++it;
    }
}

void SlotStore::SaveSlot(int slot)
{
    Save(slot, false);
}

void SlotStore::Save(int slot, bool onlyChanged)
{
    if (!ValidSlot(slot))
        return;
    RetryUnsaved(slot);
    if (WriteSlot(slot, ClipList(), slot == currentSlot, onlyChanged)) {
        m_unsaved.erase(slot);
    } else {
        m_unsaved[slot] = {ClipList().begin(), ClipList().end()};
        if (!m_toldSaveFailure) {
            m_toldSaveFailure = true;
            m_desktop.TellUser(kSaveFailedText);
        }
    }
    // Told again only when writing fails anew after it had worked.
    if (m_unsaved.empty())
        m_toldSaveFailure = false;
}

void SlotStore::SaveNow()
{
    Save(currentSlot, true);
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
    m_clipboard.RequestOffer();
}

void SlotStore::OnClipboardOffer(const ClipboardOffer& offer)
{
    if (!m_watching)
        return;
    if (offer.ownerless) {
        // The program that copied has exited and took its text with it: offer the newest clip
        // instead, so that paste still works. A secret is never put back.
        if (!m_lastOfferSecret && m_clipCount >= 1) {
            m_captureArmed = false;
            if (!m_clipboard.SetText(ClipText(Clip(ClipId(m_clipCount)))))
                m_captureArmed = true;
        }
        return;
    }
    m_lastOfferSecret = offer.passwordHint;
    // Passwords offered to clipboard managers with the hint stay out of the clip files.
    if (offer.passwordHint || !offer.text)
        return;

    m_slotHasClips[static_cast<std::size_t>(currentSlot)] = true;
    if (m_clipCount < kMaxClips) {
        ++m_clipCount;
        if (m_clipCount == kMaxClips)
            m_desktop.Beep();
        RefreshStatus();
    } else {
        std::rotate(m_clips.begin(), m_clips.begin() + 1, m_clips.end());
        std::rotate(m_ids.begin(), m_ids.begin() + 1, m_ids.end());
    }
    m_ids[static_cast<std::size_t>(m_clipCount - 1)] = m_nextId++;
    std::string& added = m_clips[static_cast<std::size_t>(m_clipCount - 1)];
    added = UpToZero(*offer.text);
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
    SaveNow();
}

bool SlotStore::PutText(std::string_view bytes)
{
    const bool wasArmed = m_captureArmed;
    // The notice that our own write causes is consumed, not captured.
    m_captureArmed = false;
    if (!m_clipboard.SetText(ClipText(bytes))) {
        // No notice follows a failed write: the next copy by the user must still be captured.
        m_captureArmed = wasArmed;
        return false;
    }
    return true;
}

bool SlotStore::PutClip(int id)
{
    if (!IsClip(id))
        return false;
    m_markedClip = id;
    return PutText(Clip(id));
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

void SlotStore::PasteFrom(int slot, int k)
{
    if (slot == currentSlot) {
        PasteClip(ClipId(k));
        return;
    }
    const std::vector<std::string> clips = SlotClips(slot);
    if (k < 1 || k > static_cast<int>(clips.size()))
        return;
    if (PutText(clips[static_cast<std::size_t>(k - 1)]))
        m_desktop.PasteIntoFocusedWindow();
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
    const auto idAt = m_ids.begin() + (id - kFirstClipId);
    std::rotate(idAt, idAt + 1, m_ids.end());
    m_clips.back().clear();
    if (id == m_markedClip)
        m_markedClip = kNoClip;
    else if (id < m_markedClip)
        --m_markedClip;
    SaveNow();
}

void SlotStore::RemoveAllClips()
{
    m_clipCount = 0;
    m_slotHasClips[static_cast<std::size_t>(currentSlot)] = false;
    RefreshStatus();
    SaveNow();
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
    m_onDisk = {};
}

} // namespace quillbox
