/*
 * Declares the QSettings-backed store, which keeps at most one QSettings object at a time, created
 * by either open call and released by Close.
 */
#pragma once

#include <tarimetr/Settings.h>

#include <memory>
#include <QSettings>

namespace tarimetr {

/// The settings key on QSettings("Halvendor", "Tarimetr"): the registry on Windows,
/// ~/.config/Halvendor/Tarimetr.conf on Linux.
class QSettingsStore : public SettingsStore
{
public:
    QSettingsStore();
    ~QSettingsStore() override;

    StoreResult OpenForReading() override;
    StoreResult ReadNumber(const std::string& name, std::uint32_t& value) override;
    StoreResult ReadText(const std::string& name, std::string& value) override;
    bool OpenForWriting() override;
    bool WriteNumber(const std::string& name, std::uint32_t value) override;
    bool WriteText(const std::string& name, const std::string& value) override;
    void Close() override;

private:
    // Null before any open call and after Close; reads then return NotFound and writes return
    // false.
    std::unique_ptr<QSettings> m_settings;
};

} // namespace tarimetr
