/*
 * Adds a Source menu whose two checkable, mutually exclusive actions choose between the parallel
 * port and a device. The class keeps MainUnit pointed at the chosen source. Start must run first:
 * it stores the ini file and settings, loads the saved source through StartUpSource, and applies
 * it with Use. Each menu choice also goes through Use, which updates MainUnit, the checks and the
 * device action's text. The choice is then saved to the ini file, if one was given.
 */
#include <pravex/SourceControls.h>
#include <pravex/TDeviceForm.h>

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace pravex {

SourceControls::SourceControls(MainUnit& main, AnalyzerPrompts& prompts, DeviceBackend& backend, QMainWindow& window,
                               QAction* before)
    : QObject(&window), m_main(main), m_prompts(prompts), m_backend(backend), m_source(backend), m_window(window)
{
    auto* menu = new QMenu(QStringLiteral("Zdroj"), &window);
    menu->setObjectName(QStringLiteral("Zdroj"));
    window.menuBar()->insertMenu(before, menu);
    auto* group = new QActionGroup(menu);
    Port1 = menu->addAction(QStringLiteral("Paralelní port"), this, [this] { PortClick(); });
    Port1->setObjectName(QStringLiteral("Port1"));
    Port1->setCheckable(true);
    Port1->setChecked(true);
    Device1 = menu->addAction(QStringLiteral("Zařízení..."), this, [this] { DeviceClick(); });
    Device1->setObjectName(QStringLiteral("Device1"));
    Device1->setCheckable(true);
    group->addAction(Port1);
    group->addAction(Device1);
}

void SourceControls::Start(const std::filesystem::path& iniFile, const AnalyzerSettings& settings)
{
    m_iniFile = iniFile;
    m_settings = settings;
    std::string message;
    // Any message that StartUpSource writes is shown only after the resulting source is in use.
    const SourceSettings source = StartUpSource(m_source, LoadSourceSettings(iniFile), &message);
    Use(source);
    if (!message.empty())
        m_prompts.Message(message);
}

void SourceControls::Use(const SourceSettings& source)
{
    m_current = source;
    // MainUnit receives a pointer to m_source only when a device is chosen, and null when the port
    // is chosen.
    m_main.UseDevice(source.UseDevice ? &m_source : nullptr, source.Device);
    Port1->setChecked(!source.UseDevice);
    Device1->setChecked(source.UseDevice);
    const QString name = source.UseDevice ? QString::fromStdString(DeviceSpecText(source.Device.Spec)) : QString();
    Device1->setText(source.UseDevice ? QStringLiteral("Zařízení (%1)...").arg(name) : QStringLiteral("Zařízení..."));
}

void SourceControls::PortClick()
{
    // Starting from m_current keeps the last device's data in the saved settings.
    SourceSettings s = m_current;
    s.UseDevice = false;
    Use(s);
    if (!m_iniFile.empty())
        SaveSourceSettings(m_iniFile, s);
}

void SourceControls::DeviceClick()
{
    DeviceDialogUnit unit(m_source);
    std::optional<DeviceChoice> choice;
    // When RunDialog is set, it supplies the choice in place of the device form.
    if (RunDialog) {
        choice = RunDialog(unit);
    } else {
        TDeviceForm form(unit, m_backend, m_settings, &m_window);
        // The form scans for devices before it is shown.
        form.ScanClick();
        if (form.exec() == QDialog::Accepted)
            choice = form.Choice;
    }
    if (!choice) {
        // Clicking the action has already moved the group's check to Device1, so Use puts the
        // checks back to match the current source.
        Use(m_current); // the checks as they were
        return;
    }
    SourceSettings s;
    s.UseDevice = true;
    s.Device = *choice;
    Use(s);
    if (!m_iniFile.empty())
        SaveSourceSettings(m_iniFile, s);
}

void SourceControls::SetCapturing(bool capturing)
{
    // Both actions are disabled while a capture runs, so the source cannot change during it.
    Port1->setEnabled(!capturing);
    Device1->setEnabled(!capturing);
}

} // namespace pravex
