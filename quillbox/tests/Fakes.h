#pragma once

#include <quillbox/ClipboardPort.h>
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
/// included) and the join itself give one notice to the store.
class FakeClipboard : public ClipboardPort
{
public:
    SlotStore* store = nullptr;
    std::optional<std::string> contents;
    bool passwordHint = false;
    bool refuseWrites = false;
    bool joined = false;
    std::vector<std::string> written;

    /// Another program copies a text.
    void Copy(std::optional<std::string> text, bool hint = false)
    {
        contents = std::move(text);
        passwordHint = hint;
        Notify();
    }

    std::optional<std::string> Text() override { return contents; }
    bool HasPasswordHint() override { return passwordHint; }
    bool SetText(std::string_view text) override
    {
        if (refuseWrites)
            return false;
        contents = std::string(text);
        passwordHint = false;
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

    void Beep() override { ++beeps; }
    void PasteIntoFocusedWindow() override { ++pastes; }
    void RefreshTrayTip(const std::string& tip) override { tips.push_back(tip); }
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

} // namespace quillbox::testing
