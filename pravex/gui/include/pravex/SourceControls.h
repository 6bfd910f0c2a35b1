#pragma once

#include <pravex/DeviceSource.h>
#include <pravex/MainUnit.h>
#include <pravex/SourceUnit.h>

#include <QObject>

#include <filesystem>
#include <functional>
#include <memory>

class QAction;
class QMainWindow;

namespace pravex {

/// The main window's capture source: the "Zdroj" menu ("Paralelní port", "Zařízení...") and the
/// device dialog, over SourceUnit; the choice goes to MainUnit and into the settings file.
class SourceControls final : public QObject
{
public:
    /// Adds the menu "Zdroj" before `before`. The backend and the main unit must outlive this.
    SourceControls(MainUnit& main, AnalyzerPrompts& prompts, DeviceBackend& backend, QMainWindow& window,
                   QAction* before);

    /// After the start-up: the saved source, or the port with a message when the device is not there.
    void Start(const std::filesystem::path& iniFile, const AnalyzerSettings& settings);
    void PortClick();
    /// "Zařízení...": the dialog; "OK" makes its device the source.
    void DeviceClick();
    /// Greys the menu while a capture runs.
    void SetCapturing(bool capturing);

    /// Tests answer the dialog through this instead of showing it (null: the real dialog).
    std::function<std::optional<DeviceChoice>(DeviceDialogUnit&)> RunDialog;

    QAction* Port1 = nullptr;
    QAction* Device1 = nullptr;

private:
    void Use(const SourceSettings& source);

    MainUnit& m_main;
    AnalyzerPrompts& m_prompts;
    DeviceBackend& m_backend;
    DeviceSource m_source;
    QMainWindow& m_window;
    std::filesystem::path m_iniFile;
    AnalyzerSettings m_settings;
    SourceSettings m_current;
};

} // namespace pravex
