/*
 * Keeps the current slot's clips in memory, mirrors every slot to numbered files in a ClipFolder,
 * and captures new clipboard text into the current slot. Clipboard notices reach
 * OnClipboardChanged, which asks for an offer. OnClipboardOffer appends the text, dropping the
 * oldest unpinned clip when the slot is full, and then saves. Saves go through SaveList and
 * WriteSlot: they write only places whose id in m_ids differs from m_onDisk, leave alone files
 * marked in a Kept array, and remove files past the list. A slot whose write fails keeps its list
 * in m_unsaved; loads and reads prefer that list, and every later save retries it.
 */
#include <quillbox/SlotStore.h>

#include <text/Cp1250.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <limits>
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

/// The mask with bit `at` taken out and the bits above it moved down one place, as the clips
/// after a removed one move down.
std::uint16_t WithoutBit(std::uint16_t mask, int at)
{
    // Example: mask 0b1011 with at 1 keeps low 0b1 and moves 0b10 (the bits above 1) down to
    // 0b100, giving 0b101. The pins of places 0 and 3 become those of places 0 and 2.
    const auto low = static_cast<std::uint16_t>(mask & ((1U << at) - 1U));
    const auto high = static_cast<std::uint16_t>((mask >> (at + 1)) << at);
    return static_cast<std::uint16_t>(low | high);
}

std::uint16_t FirstBits(int count)
{
    // Bits 0 to count-1 are set: 3 gives 0b111, 0 gives 0.
    return static_cast<std::uint16_t>((1U << count) - 1U);
}

std::string Megabytes(std::uint64_t bytes)
{
    // Rounds up to whole mebibytes: 1 byte gives "1 MB", 1048577 bytes give "2 MB", 0 gives "0
    // MB".
    return std::to_string((bytes + (1U << 20) - 1) >> 20) + " MB";
}

} // namespace

std::string SaveFailedText(std::string_view folder, std::string_view cause)
{
    return "Quillbox cannot write its clip files in " + std::string(folder) + " (" + std::string(cause) +
           "). The clips are kept in memory and written again at the next save.";
}

std::string ClipText(std::string_view bytes)
{
    // Text is passed through text::Utf8OrCp1250 before it goes to the clipboard or PRIMARY.
    return text::Utf8OrCp1250(bytes);
}

std::string ClipFileName(int slot, int k)
{
    // Slot 3, place 12 gives "Clip3_12.TXT". Place 1 is the oldest clip, since new clips are
    // appended at the end.
    return "Clip" + std::to_string(slot) + "_" + std::to_string(k) + ".TXT";
}

SlotStore::SlotStore(ClipboardPort& clipboard, DesktopPort& desktop, ClipFolder& folder)
    : m_clipboard(clipboard), m_desktop(desktop), m_folder(folder)
{}

std::string SlotStore::StatusText() const
{
    std::string tip = "Quillbox - Slot " + std::to_string(currentSlot) + " - " + std::to_string(m_clipCount) + " Clips";
    if (m_paused)
        tip += " - capture paused until " + m_pausedUntil;
    // The tip is cut to at most 63 bytes.
    if (tip.size() > 63)
        tip.resize(63);
    return tip;
}

void SlotStore::RefreshStatus()
{
    m_desktop.RefreshTrayTip(StatusText());
}

void SlotStore::TellOnce(const std::string& key, const std::string& message)
{
    // insert reports true only the first time a key is seen, so each key's message is shown once
    // while the store lives.
    if (m_told.insert(key).second)
        m_desktop.TellUser(message);
}

SlotStore::SlotFiles SlotStore::ReadSlotFiles(int slot)
{
    SlotFiles files;
    int k = 1;
    // Holds what ended the reading; it stays Missing when all kMaxClips files were read.
    FileRead stopper;
    for (; k <= kMaxClips; ++k) {
        FileRead found = m_folder.ReadFile(ClipFileName(slot, k), kMaxClipBytes);
        if (found.status != FileRead::Status::Read) {
            stopper = std::move(found);
            break;
        }
        files.clips.push_back(UpToZero(std::move(found.bytes)));
    }
    // The files of a slot are numbered without gaps: reading ends at the first file missing or
    // unreadable, and whatever follows is left as it is.
    const int stop = k;
    // Example: files 1 and 2 read, 3 too large, 4 missing, 5 present. Two clips load, places 3 and
    // 5 become kept, and file 3 is reported with the note about later clips.
    bool later = false;
    for (++k; k <= kMaxClips; ++k) {
        files.kept[static_cast<std::size_t>(k - 1)] = m_folder.Exists(ClipFileName(slot, k));
        later = later || files.kept[static_cast<std::size_t>(k - 1)];
    }
    // A missing file is the normal end of a slot and is not kept. A file that is too large or
    // unreadable is kept, so no save writes over it, and it is reported once under its name.
    if (stop <= kMaxClips && stopper.status != FileRead::Status::Missing) {
        files.kept[static_cast<std::size_t>(stop - 1)] = true;
        const std::string name = ClipFileName(slot, stop);
        const std::string why =
            stopper.status == FileRead::Status::TooLarge
                ? "is larger than " + Megabytes(kMaxClipBytes) + " (" + Megabytes(stopper.size) + ")"
                : "cannot be read (" + stopper.why + ")";
        TellOnce(name, name + " in " + m_folder.Where() + " " + why + " and was not loaded" +
                           (later ? ", nor the clips after it" : "") + "; Quillbox leaves the file as it is.");
    }
    return files;
}

SlotStore::Kept SlotStore::KeptFiles(int slot)
{
    // Marks the same kept places as ReadSlotFiles, but probes instead of reading and reports
    // nothing. SaveList uses it for a slot that is neither current nor pending.
    Kept kept{};
    int k = 1;
    for (; k <= kMaxClips; ++k) {
        const FileRead found = m_folder.Probe(ClipFileName(slot, k), kMaxClipBytes);
        if (found.status != FileRead::Status::Read) {
            kept[static_cast<std::size_t>(k - 1)] = found.status != FileRead::Status::Missing;
            break;
        }
    }
    for (++k; k <= kMaxClips; ++k)
        kept[static_cast<std::size_t>(k - 1)] = m_folder.Exists(ClipFileName(slot, k));
    return kept;
}

int SlotStore::IdOfKey(std::uint64_t key) const
{
    // A key of 0 never matches, since 0 in m_onDisk means no file. A match gives the clip id
    // kFirstClipId plus the place.
    for (int at = 0; key != 0 && at < m_clipCount; ++at) {
        if (m_ids[static_cast<std::size_t>(at)] == key)
            return kFirstClipId + at;
    }
    return kNoClip;
}

void SlotStore::LoadSlot(int slot)
{
    m_markedClip = kNoClip;
    m_onDisk = {};
    std::vector<std::string> clips;
    const auto unsaved = m_unsaved.find(slot);
    // A list kept in memory is newer than its files, which are left unknown so that all get written.
    const bool fromFiles = unsaved == m_unsaved.end();
    if (fromFiles) {
        SlotFiles files = ReadSlotFiles(slot);
        clips = std::move(files.clips);
        m_kept = files.kept;
    } else {
        clips = unsaved->second.clips;
        m_kept = unsaved->second.kept;
    }
    m_clipCount = static_cast<int>(clips.size());
    // Pin bits of places past the loaded clips are dropped: with 3 clips only bits 0 to 2 remain.
    m_pins[static_cast<std::size_t>(slot)] &= FirstBits(m_clipCount);
    std::move(clips.begin(), clips.end(), m_clips.begin());
    for (std::size_t at = 0; at < static_cast<std::size_t>(m_clipCount); ++at) {
        // Every loaded clip gets a fresh id. Only clips read from files are recorded in m_onDisk,
        // so a list taken from m_unsaved is written in full at the next save.
        m_ids[at] = m_nextId++;
        if (fromFiles)
            m_onDisk[at] = m_ids[at];
    }
    RefreshStatus();
}

std::vector<std::string> SlotStore::SlotClips(int slot)
{
    // Other slots come from m_unsaved when a save of theirs failed, else from their files, where
    // an unreadable file may be reported once.
    if (slot == currentSlot)
        return {ClipList().begin(), ClipList().end()};
    if (const auto unsaved = m_unsaved.find(slot); unsaved != m_unsaved.end())
        return unsaved->second.clips;
    return ReadSlotFiles(slot).clips;
}

std::string SlotStore::WriteSlot(int slot, std::span<const std::string> clips, Kept& kept, bool current,
                                 bool onlyChanged)
{
    // A kept file that has gone meanwhile (the user moved it away) no longer holds the slot up.
    int firstKept = kMaxClips + 1;
    // Scanning from the top leaves firstKept at the lowest kept place.
    for (int k = kMaxClips; k >= 1; --k) {
        auto& keptHere = kept[static_cast<std::size_t>(k - 1)];
        if (keptHere && !m_folder.Exists(ClipFileName(slot, k)))
            keptHere = false;
        if (keptHere)
            firstKept = k;
    }
    // Clips are written only below the first kept file. Example: 5 clips with place 3 kept give
    // room 2, so clips 3 to 5 stay unwritten and the cause names file 3.
    const std::size_t room = std::min({clips.size(), static_cast<std::size_t>(firstKept - 1), std::size_t{kMaxClips}});

    std::vector<std::pair<std::string, std::string_view>> writes;
    std::vector<std::size_t> places;
    for (std::size_t at = 0; at < room; ++at) {
        std::string name = ClipFileName(slot, static_cast<int>(at) + 1);
        // Clips that kept their place are on disk already: a capture writes one file, or the files
        // its shift renumbers. A full save looks that each is still there, as long as its clip.
        if (current && m_onDisk[at] != 0 && m_onDisk[at] == m_ids[at]) {
            if (onlyChanged)
                continue;
            // No size limit is given here, because only the file's size is compared with the
            // clip's.
            const FileRead there = m_folder.Probe(name, std::numeric_limits<std::uint64_t>::max());
            if (there.status == FileRead::Status::Read && there.size == clips[at].size())
                continue;
        }
        writes.emplace_back(std::move(name), clips[at]);
        places.push_back(at);
    }
    const std::vector<int> errors = writes.empty() ? std::vector<int>() : m_folder.WriteMany(writes);
    std::string cause;
    for (std::size_t i = 0; i < places.size(); ++i) {
        // WriteMany stops at the first failure and marks later entries ECANCELED. If the errors
        // list is shorter than the writes, the rest count as EIO.
        const int error = i < errors.size() ? errors[i] : EIO;
        // A place counts as on disk only after its write succeeded. A failed or cancelled place is
        // therefore tried again at the next save, even one that writes only changes.
        if (current)
            m_onDisk[places[i]] = error == 0 ? m_ids[places[i]] : 0;
        // The cause names the first file that really failed; cancelled files only follow from that
        // failure.
        if (error != 0 && error != ECANCELED && cause.empty())
            cause = writes[i].first + ": " + std::strerror(error);
    }
    if (current) {
        // Places from room up were not written, so none of them counts as on disk.
        for (std::size_t at = room; at < clips.size() && at < kMaxClips; ++at)
            m_onDisk[at] = 0;
    }
    if (cause.empty() && room < clips.size() && firstKept <= kMaxClips)
        cause = ClipFileName(slot, firstKept) + " is in the way, a file Quillbox did not load";

    // The files past the list would come back as clips at the next load. Removed from the last one
    // down, so that one that cannot be removed leaves no gap before it.
    for (int k = kMaxClips; k > static_cast<int>(clips.size()); --k) {
        const auto at = static_cast<std::size_t>(k - 1);
        if (current)
            m_onDisk[at] = 0;
        const std::string name = ClipFileName(slot, k);
        // Kept files past the list stay, and absent ones need no removal.
        if (kept[at] || !m_folder.Exists(name))
            continue;
        if (!m_folder.Remove(name)) {
            if (cause.empty())
                cause = name + " cannot be removed";
            break;
        }
    }
    return cause;
}

void SlotStore::RetryUnsaved(int except)
{
    // Every pending slot except `except` is written again in full. A slot whose write now returns
    // no cause leaves m_unsaved, so its files are read again at the next load.
    for (auto it = m_unsaved.begin(); it != m_unsaved.end();) {
        const int slot = it->first;
        const bool current = slot == currentSlot;
        const bool written =
            slot != except && (current ? WriteSlot(slot, ClipList(), m_kept, true, false)
                                       : WriteSlot(slot, it->second.clips, it->second.kept, false, false))
                                  .empty();
        if (written)
            it = m_unsaved.erase(it);
        else
            ++it;
    }
}

void SlotStore::SaveSlot(int slot)
{
    // A full save checks every unchanged place against its file, not only the changed places.
    Save(slot, false);
}

void SlotStore::Save(int slot, bool onlyChanged)
{
    SaveList(slot, ClipList(), onlyChanged);
}

void SlotStore::SaveList(int slot, std::span<const std::string> clips, bool onlyChanged)
{
    if (!ValidSlot(slot))
        return;
    // Other slots' pending writes are retried first, so the failure flag below can clear once all
    // of them succeed.
    RetryUnsaved(slot);
    const bool current = slot == currentSlot;
    const auto unsaved = m_unsaved.find(slot);
    // Kept places come from memory for the current slot, from m_unsaved for a pending slot, and
    // otherwise from probing the folder.
    Kept kept = current ? m_kept : unsaved != m_unsaved.end() ? unsaved->second.kept : KeptFiles(slot);
    const std::string cause = WriteSlot(slot, clips, kept, current, onlyChanged);
    if (current)
        m_kept = kept;
    if (cause.empty()) {
        m_unsaved.erase(slot);
    } else {
        // The list stays in memory so that loads and reads of this slot see it instead of the
        // stale files, and RetryUnsaved writes it later.
        m_unsaved[slot] = {{clips.begin(), clips.end()}, kept};
        if (!m_toldSaveFailure) {
            m_toldSaveFailure = true;
            m_desktop.TellUser(SaveFailedText(m_folder.Where(), cause));
        }
    }
    // Told again only when writing fails anew after it had worked.
    if (m_unsaved.empty())
        m_toldSaveFailure = false;
}

void SlotStore::SaveNow()
{
    // Writes only the changed places; captures, removals and replacements call this after each
    // change.
    Save(currentSlot, true);
}

void SlotStore::SwitchSlot(int slot)
{
    if (!ValidSlot(slot) || slot == currentSlot)
        return;
    // The outgoing slot is saved in full before currentSlot and the in-memory clips are replaced.
    SaveSlot(currentSlot);
    m_slotHasClips[static_cast<std::size_t>(currentSlot)] = m_clipCount >= 1;
    currentSlot = slot;
    LoadSlot(slot);
    // The watch is started or stopped only when the new slot's capture setting differs from the
    // current watch state.
    if (CaptureOnFor(slot) && !m_watching)
        StartClipboardWatch();
    else if (!CaptureOnFor(slot) && m_watching)
        StopClipboardWatch();
}

void SlotStore::SaveClipsToSlot(int slot)
{
    if (!ValidSlot(slot))
        return;
    // Writes the current slot's clips (SaveSlot passes ClipList) into the files of `slot`. For
    // another slot, its pins then become a copy of the current slot's.
    SaveSlot(slot);
    m_slotHasClips[static_cast<std::size_t>(slot)] = true;
    if (slot != currentSlot)
        m_pins[static_cast<std::size_t>(slot)] = m_pins[static_cast<std::size_t>(currentSlot)];
}

void SlotStore::StartClipboardWatch()
{
    // Disarming makes the notice that Join delivers get consumed, so text already on the clipboard
    // is not captured.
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
    // Flips the current slot's bit in newClipsMask along with the watch.
    newClipsMask ^= 1U << currentSlot;
}

void SlotStore::OnClipboardChanged()
{
    // A notice that arrives after leaving (a queued one) is not ours to act on.
    if (!m_watching)
        return;
    // The first notice after disarming is consumed: either the one Join delivers or the one this
    // store's own SetText causes.
    if (!m_captureArmed) {
        m_captureArmed = true;
        return;
    }
    // The text arrives later through OnClipboardOffer, or never if the owner does not answer.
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
            // Disarmed because the SetText below causes a notice; re-armed on failure, because
            // then no notice comes.
            m_captureArmed = false;
            if (!m_clipboard.SetText(ClipText(Clip(ClipId(m_clipCount)))))
                m_captureArmed = true;
        }
        return;
    }
    // Only owned offers set this, so an ownerless offer right after a secret puts nothing back.
    m_lastOfferSecret = offer.passwordHint;
    m_lastCopier = m_clipboard.OwnerClass();
    // Passwords offered to clipboard managers with the hint stay out of the clip files, and so do
    // the copies of ignored windows and those made during a pause.
    if (offer.passwordHint || !offer.text || m_paused || IsIgnored(m_lastCopier))
        return;
    // A clip that large could not be loaded again.
    if (std::min(offer.text->find('\0'), offer.text->size()) > kMaxClipBytes) {
        TellOnce("copy too large", "A copied text of " + Megabytes(offer.text->size()) +
                                       " was not kept: Quillbox keeps clips of up to " + Megabytes(kMaxClipBytes) +
                                       ".");
        return;
    }

    std::uint16_t& pins = m_pins[static_cast<std::size_t>(currentSlot)];
    // A full slot with every place pinned has nothing it may drop.
    if (m_clipCount == kMaxClips && pins == FirstBits(kMaxClips)) {
        TellOnce("all pinned " + std::to_string(currentSlot),
                 "Slot " + std::to_string(currentSlot) +
                     " holds twelve pinned clips, so new copies are not kept: unpin one in the search picker.");
        return;
    }
    m_slotHasClips[static_cast<std::size_t>(currentSlot)] = true;
    if (m_clipCount < kMaxClips) {
        ++m_clipCount;
        // Beeps at the moment the slot becomes full.
        if (m_clipCount == kMaxClips)
            m_desktop.Beep();
        RefreshStatus();
    } else {
        // The oldest clip that is not pinned makes room.
        int drop = 0;
        // Place 0 is the oldest, so the first place with a clear pin bit is dropped. The rotations
        // move that clip and its id to the end and shift the newer ones down. From drop up, no id
        // then matches m_onDisk, and SaveNow rewrites those files.
        while ((pins >> drop) & 1U)
            ++drop;
        std::rotate(m_clips.begin() + drop, m_clips.begin() + drop + 1, m_clips.end());
        std::rotate(m_ids.begin() + drop, m_ids.begin() + drop + 1, m_ids.end());
        pins = WithoutBit(pins, drop);
    }
    // The new clip goes last with a fresh id, so its file gets written.
    m_ids[static_cast<std::size_t>(m_clipCount - 1)] = m_nextId++;
    std::string& added = m_clips[static_cast<std::size_t>(m_clipCount - 1)];
    added = UpToZero(*offer.text);
    m_markedClip = ClipId(m_clipCount);

    // A copy equal to an older clip of this slot is not added twice. The new entry is cleared and
    // the mark moves to the older clip, which keeps its place.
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

bool SlotStore::IsIgnored(std::string_view windowClass) const
{
    const auto same = [windowClass](const std::string& name) {
        return name.size() == windowClass.size() &&
               std::equal(name.begin(), name.end(), windowClass.begin(), [](char a, char b) {
                   // Compares byte by byte without regard to case; tolower gets unsigned char
                   // values so that high bytes are not negative.
                   return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
               });
    };
    // An empty class, which OwnerClass gives when the system does not tell, is never ignored.
    return !windowClass.empty() && std::any_of(ignoredClasses.begin(), ignoredClasses.end(), same);
}

bool SlotStore::IgnoreLastCopier()
{
    // The options file keeps the list on one line, separated by commas.
    const bool storable = std::none_of(m_lastCopier.begin(), m_lastCopier.end(),
                                       [](char c) { return c == ',' || static_cast<unsigned char>(c) < 0x20; });
    // Refuses an empty class, one the options line could not hold, or one already listed; true
    // means the list grew.
    if (m_lastCopier.empty() || !storable || IsIgnored(m_lastCopier))
        return false;
    ignoredClasses.push_back(m_lastCopier);
    return true;
}

void SlotStore::PauseCapture(std::string until)
{
    m_paused = true;
    m_pausedUntil = std::move(until);
    // The tray tip then shows the pause and its end.
    RefreshStatus();
}

void SlotStore::ResumeCapture()
{
    // Resuming when not paused leaves the tip untouched.
    if (!m_paused)
        return;
    m_paused = false;
    RefreshStatus();
}

bool SlotStore::PutClip(int id)
{
    if (!IsClip(id))
        return false;
    // The mark is set even when putting the text fails.
    m_markedClip = id;
    return PutText(Clip(id));
}

void SlotStore::PasteClip(int id)
{
    // Ids past the last clip are refused here; PutClip refuses the other invalid ids.
    if (id > ClipId(m_clipCount))
        return;
    if (!PutClip(id))
        return;
    if (primaryOnPaste)
        m_clipboard.SetPrimary(ClipText(Clip(id)));
    m_desktop.PasteIntoFocusedWindow();
    m_markedClip = id;
}

void SlotStore::PasteFrom(int slot, int k)
{
    // The current slot pastes from memory by id and marks the clip. Other slots read their list,
    // take place k and mark nothing.
    if (slot == currentSlot) {
        PasteClip(ClipId(k));
        return;
    }
    const std::vector<std::string> clips = SlotClips(slot);
    if (k < 1 || k > static_cast<int>(clips.size()))
        return;
    if (!PutText(clips[static_cast<std::size_t>(k - 1)]))
        return;
    if (primaryOnPaste)
        m_clipboard.SetPrimary(ClipText(clips[static_cast<std::size_t>(k - 1)]));
    m_desktop.PasteIntoFocusedWindow();
}

void SlotStore::RemoveClip(int id)
{
    if (!IsClip(id))
        return;
    // Example: removing the clip at place 2 of 5 moves places 3 and 4 down and clears the last
    // string of m_clips, where the removed text went. Pin bit 2 is taken out so the later pins
    // follow their clips. A mark on a later clip moves down by one; a mark on the removed clip is
    // dropped.
    --m_clipCount;
    if (m_clipCount == 0)
        m_slotHasClips[static_cast<std::size_t>(currentSlot)] = false;
    RefreshStatus();
    const auto at = m_clips.begin() + (id - kFirstClipId);
    std::rotate(at, at + 1, m_clips.end());
    const auto idAt = m_ids.begin() + (id - kFirstClipId);
    std::rotate(idAt, idAt + 1, m_ids.end());
    std::uint16_t& pins = m_pins[static_cast<std::size_t>(currentSlot)];
    pins = WithoutBit(pins, id - kFirstClipId);
    m_clips.back().clear();
    if (id == m_markedClip)
        m_markedClip = kNoClip;
    else if (id < m_markedClip)
        --m_markedClip;
    // The rotated ids no longer match m_onDisk from the removed place up, so SaveNow rewrites
    // those files.
    SaveNow();
}

void SlotStore::RemoveAllClips()
{
    m_clipCount = 0;
    m_pins[static_cast<std::size_t>(currentSlot)] = 0;
    m_slotHasClips[static_cast<std::size_t>(currentSlot)] = false;
    RefreshStatus();
    SaveNow();
}

bool SlotStore::IsPinned(int slot, int k) const
{
    // Returns false for a bad slot or place, before any shift out of range.
    return ValidSlot(slot) && k >= 1 && k <= kMaxClips && ((m_pins[static_cast<std::size_t>(slot)] >> (k - 1)) & 1U);
}

void SlotStore::SetPinned(int slot, int k, bool pinned)
{
    // For the current slot, k must name an existing clip. Another slot's count is not known
    // without reading its files, so any place up to kMaxClips is accepted.
    if (!ValidSlot(slot) || k < 1 || k > (slot == currentSlot ? m_clipCount : kMaxClips))
        return;
    std::uint16_t& pins = m_pins[static_cast<std::size_t>(slot)];
    const auto bit = static_cast<std::uint16_t>(1U << (k - 1));
    pins = static_cast<std::uint16_t>(pinned ? pins | bit : pins & ~bit);
}

void SlotStore::RemoveFrom(int slot, int k)
{
    if (slot == currentSlot) {
        RemoveClip(ClipId(k));
        return;
    }
    // Another slot is read, shortened and saved in full, and its pin bits above k move down with
    // the clips.
    std::vector<std::string> clips = SlotClips(slot);
    if (!ValidSlot(slot) || k < 1 || k > static_cast<int>(clips.size()))
        return;
    clips.erase(clips.begin() + (k - 1));
    std::uint16_t& pins = m_pins[static_cast<std::size_t>(slot)];
    pins = WithoutBit(pins, k - 1);
    SaveList(slot, clips, false);
    m_slotHasClips[static_cast<std::size_t>(slot)] = !clips.empty();
}

void SlotStore::ReplaceClip(int slot, int k, std::string text)
{
    // The text is cut at its first zero byte and refused if it is still larger than kMaxClipBytes,
    // the limit that loading enforces.
    text = UpToZero(std::move(text));
    if (text.size() > kMaxClipBytes)
        return;
    if (slot == currentSlot) {
        if (!IsClip(ClipId(k)))
            return;
        const auto at = static_cast<std::size_t>(k - 1);
        m_clips[at] = std::move(text);
        // A new text: its file is written again.
        m_ids[at] = m_nextId++;
        SaveNow();
        return;
    }
    std::vector<std::string> clips = SlotClips(slot);
    if (!ValidSlot(slot) || k < 1 || k > static_cast<int>(clips.size()))
        return;
    clips[static_cast<std::size_t>(k - 1)] = std::move(text);
    SaveList(slot, clips, false);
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
    // Each slot's has-clips flag comes from whether its first file exists, since a slot's files
    // are numbered without gaps from 1.
    for (int slot = 0; slot < kSlotCount; ++slot)
        m_slotHasClips[static_cast<std::size_t>(slot)] = m_folder.Exists(ClipFileName(slot, 1));
}

void SlotStore::CloseStore()
{
    // The current slot is saved in full before the watch stops and the memory is freed.
    SaveSlot(currentSlot);
    StopClipboardWatch();
    for (auto& clip : m_clips) {
        clip.clear();
        clip.shrink_to_fit();
    }
    m_clipCount = 0;
    m_onDisk = {};
    m_kept = {};
}

} // namespace quillbox
