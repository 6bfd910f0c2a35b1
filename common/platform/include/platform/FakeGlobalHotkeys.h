#pragma once

#include <platform/GlobalHotkeys.h>

#include <map>
#include <set>
#include <utility>

namespace platform {

/// Hotkeys for tests: records what is grabbed, refuses the combinations listed in `taken`, and lets
/// the test press a grabbed combination.
class FakeGlobalHotkeys final : public GlobalHotkeys
{
public:
    struct Combo
    {
        unsigned modifiers = 0;
        HotkeyKey key = HotkeyKey::F1;
        auto operator<=>(const Combo&) const = default;
    };

    /// What is grabbed now, by identifier.
    std::map<int, Combo> registered;
    /// Combinations another program owns.
    std::set<Combo> taken;

    Result Register(int id, unsigned modifiers, HotkeyKey key) override
    {
        registered.erase(id);
        const Combo combo{modifiers, key};
        if (taken.count(combo) != 0)
            return Result::Taken;
        registered[id] = combo;
        return Result::Ok;
    }

    void Unregister(int id) override { registered.erase(id); }

    void SetActivated(Activated activated) override { m_activated = std::move(activated); }

    /// The user presses the combination grabbed under `id`; false when it is not grabbed.
    bool Press(int id)
    {
        if (registered.count(id) == 0 || !m_activated)
            return false;
        m_activated(id);
        return true;
    }

private:
    Activated m_activated;
};

} // namespace platform
