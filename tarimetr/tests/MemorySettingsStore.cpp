/*
 * Serves as an in-memory settings store for tests, keeping each named value as a number, text or
 * unreadable Broken entry in the values map. Reads report NotFound, Read or Failed, and writes
 * overwrite.
 */
#include "MemorySettingsStore.h"

namespace tarimetr {

StoreResult MemorySettingsStore::ReadNumber(const std::string& name, std::uint32_t& value)
{
    const auto it = values.find(name);
    if (it == values.end()) {
        return StoreResult::NotFound;
    }
    if (const auto* n = std::get_if<std::uint32_t>(&it->second)) {
        value = *n;
        return StoreResult::Read;
    }
    // A Broken entry, or one holding the other type, reads as Failed.
    return StoreResult::Failed;
}

StoreResult MemorySettingsStore::ReadText(const std::string& name, std::string& value)
{
    const auto it = values.find(name);
    if (it == values.end()) {
        return StoreResult::NotFound;
    }
    if (const auto* t = std::get_if<std::string>(&it->second)) {
        value = *t;
        return StoreResult::Read;
    }
    return StoreResult::Failed;
}

bool MemorySettingsStore::OpenForWriting()
{
    if (!writable) {
        return false;
    }
    // Once writing is allowed, a later OpenForReading reports the key as present.
    openResult = StoreResult::Read;
    return true;
}

bool MemorySettingsStore::WriteNumber(const std::string& name, std::uint32_t value)
{
    // Inserts or replaces the entry, so a text or Broken value becomes a number.
    values[name] = value;
    return true;
}

bool MemorySettingsStore::WriteText(const std::string& name, const std::string& value)
{
    values[name] = value;
    return true;
}

} // namespace tarimetr
