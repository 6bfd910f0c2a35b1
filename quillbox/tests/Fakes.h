#pragma once

#include <quillbox/ClipboardPort.h>
#include <quillbox/ClipFolder.h>
#include <quillbox/DesktopPort.h>
#include <quillbox/HotkeyPort.h>
#include <quillbox/SlotStore.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quillbox::testing {

/// A clipboard that behaves like the real layer: while joined, every change (our own writes
/// included) and the join itself give one notice to the store, and a request for the offer is
/// answered at once (or, with `silentOwner`, never).
class FakeClipboard : public ClipboardPort
{
public:
    SlotStore* store = nullptr;
    std::optional<std::string> contents;
    bool passwordHint = false;
    bool ownerless = false;
    bool silentOwner = false;
    bool refuseWrites = false;
    bool joined = false;
    int requests = 0;
    std::vector<std::string> written;
    /// The class of the window that copied last.
    std::string ownerClass;
    /// The texts put on the PRIMARY selection.
    std::vector<std::string> primary;

    /// Another program copies a text.
    void Copy(std::optional<std::string> text, bool hint = false)
    {
        contents = std::move(text);
        passwordHint = hint;
        ownerless = false;
        Notify();
    }

    /// The program that owns the clipboard exits.
    void OwnerExits()
    {
        contents.reset();
        passwordHint = false;
        ownerless = true;
        Notify();
    }

    void RequestOffer() override
    {
        ++requests;
        if (!silentOwner && store != nullptr)
            store->OnClipboardOffer({contents, passwordHint, ownerless});
    }
    bool SetText(std::string_view text) override
    {
        if (refuseWrites)
            return false;
        contents = std::string(text);
        passwordHint = false;
        ownerless = false;
        written.push_back(*contents);
        Notify();
        return true;
    }
    void Join() override
    {
        joined = true;
        Notify();
    }
    void Leave() override { joined = false; }
    std::string OwnerClass() override { return ownerClass; }
    bool SetPrimary(std::string_view text) override
    {
        primary.emplace_back(text);
        return true;
    }

private:
    void Notify()
    {
        if (joined && store != nullptr)
            store->OnClipboardChanged();
    }
};

class FakeDesktop : public DesktopPort
{
public:
    int beeps = 0;
    int pastes = 0;
    std::vector<std::string> tips;
    std::vector<std::string> told;

    void Beep() override { ++beeps; }
    void PasteIntoFocusedWindow() override { ++pastes; }
    void RefreshTrayTip(const std::string& tip) override { tips.push_back(tip); }
    void TellUser(const std::string& message) override { told.push_back(message); }
};

/// Records the registered combinations; combinations in `taken` belong to another program.
class FakeHotkeyPort : public HotkeyPort
{
public:
    std::map<int, unsigned> registered;
    std::set<std::pair<unsigned, int>> taken;

    bool Register(int id, unsigned modifiers) override
    {
        if (taken.count({modifiers, id}) != 0)
            return false;
        registered[id] = modifiers;
        return true;
    }
    void Unregister(int id) override { registered.erase(id); }
};

/// A folder in memory that counts its writes and can be made to refuse them.
class MemoryFolder : public ClipFolder
{
public:
    std::map<std::string, std::string> files;
    bool refuseWrites = false;
    int writes = 0;

    std::string Where() const override { return "memory"; }
    bool Exists(std::string_view name) override { return files.count(std::string(name)) != 0; }
    std::optional<std::string> Read(std::string_view name) override
    {
        const auto found = files.find(std::string(name));
        if (found == files.end())
            return std::nullopt;
        return found->second;
    }
    bool Write(std::string_view name, std::string_view bytes) override
    {
        if (refuseWrites)
            return false;
        ++writes;
        files[std::string(name)] = std::string(bytes);
        return true;
    }
    bool Remove(std::string_view name) override
    {
        if (refuseWrites)
            return false;
        files.erase(std::string(name));
        return true;
    }
};

} // namespace quillbox::testing
