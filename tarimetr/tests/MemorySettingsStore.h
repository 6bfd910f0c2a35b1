#pragma once

#include <tarimetr/Settings.h>

#include <map>
#include <string>
#include <variant>

namespace tarimetr {

/// A settings key held in memory, for tests.
class MemorySettingsStore : public SettingsStore
{
public:
    /// A value that exists but cannot be read.
    struct Broken
    {};
    using Value = std::variant<std::uint32_t, std::string, Broken>;

    StoreResult openResult = StoreResult::NotFound; ///< becomes Read once something is written
    bool writable = true;
    std::map<std::string, Value> values;

    StoreResult OpenForReading() override { return openResult; }
    StoreResult ReadNumber(const std::string& name, std::uint32_t& value) override;
    StoreResult ReadText(const std::string& name, std::string& value) override;
    bool OpenForWriting() override;
    bool WriteNumber(const std::string& name, std::uint32_t value) override;
    bool WriteText(const std::string& name, const std::string& value) override;
    void Close() override {}
};

} // namespace tarimetr
