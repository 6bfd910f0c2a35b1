// tarimetr: the connection-cost stopwatch. One copy per user and display; the settings are read
// before the window and written after it.
#include <tarimetr/AlertWave.h>
#include <tarimetr/DefaultFiles.h>
#include <tarimetr/HistoryUnit.h>
#include <tarimetr/MainDialog.h>
#include <tarimetr/MainWindowUnit.h>
#include <tarimetr/NetlinkLinkMonitor.h>
#include <tarimetr/PosixExportFile.h>
#include <tarimetr/PosixHttpClient.h>
#include <tarimetr/PosixLogFile.h>
#include <tarimetr/PosixStateFile.h>
#include <tarimetr/QSettingsStore.h>
#include <tarimetr/QtPrompts.h>
#include <tarimetr/QtTrayIconHost.h>
#include <tarimetr/StartUp.h>

#include <qtgui/AppStart.h>
#include <qtgui/QtOpenUrl.h>
#include <qtgui/QtSound.h>
#include <qtgui/QtTranslations.h>
#include <qtgui/TrayIcon.h>

#include <iostream>

namespace {

/// The one-copy mark held by the application start for as long as the program runs.
class AppStartLock final : public tarimetr::InstanceLock
{
public:
    explicit AppStartLock(qtgui::AppStart& start) : m_start(start) {}
    Claim Acquire() override
    {
        const Claim claim = m_start.LockSingleInstance();
        // The box only says that it failed; the reason goes where an administrator looks.
        if (claim == Claim::Failed)
            std::cerr << "tarimetr: cannot take the one-copy lock: " << m_start.LockError() << std::endl;
        return claim;
    }

private:
    qtgui::AppStart& m_start;
};

constexpr const char* kUsage =
    "usage: tarimetr [--help | --version]\n"
    "The connection-cost stopwatch: a strip on top of all windows and an icon in the tray.\n"
    "Settings: $XDG_CONFIG_HOME/Halvendor/Tarimetr.conf (~/.config); the connection log protokol.txt\n"
    "in ~/.local/share/tarimetr, or beside the program in a writable folder holding a file 'portable'.\n"
    "tarimetr-cli prices connections and analyses the log on the command line.";

} // namespace

int main(int argc, char** argv)
{
    using namespace tarimetr;
    qtgui::AppStart start(argc, argv, QStringLiteral("tarimetr"), QString(), {{}, kUsage});
    // The window speaks Czech, so Qt's own dialogs (file choosers, buttons) do too.
    qtgui::InstallQtTranslations(start.App(), QStringLiteral("cs"));
    // The strip is a tool window; closing a message box before it exists must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);

    SystemClock clock;
    AppStartLock lock(start);
    QSettingsStore store;
    QtPrompts prompts;
    WaveAlertTone tone;
    const ProgramStart program = StartProgram(
        clock, lock, store, [&] { return DefaultFilePaths(start.Folders(), tone); }, prompts);
    if (program.exitCode)
        return *program.exitCode;

    TarimetrSettings settings = program.settings;
    qtgui::TrayIcon trayIcon(QStringLiteral("tarimetr"));
    QtTrayIconHost trayHost(trayIcon);
    TrayToolTip tray(trayHost);
    tray.SetLogging(settings.protokolovat != 0);

    {
        Stopwatch stopwatch(settings, clock, program.programStart);
        AnalysisPanel analysis(settings, prompts);
        PosixLogFile log;
        qtgui::QtSound sound;
        qtgui::QtOpenUrl urls;
        PosixStateFile stateFile;
        const std::string runningPath = RunningConnectionPath(start.Folders());
        RunningConnectionStore running(stateFile, runningPath);
        PosixExportFile exports;
        MainWindowUnit unit({settings, stopwatch, analysis, tray, clock, prompts, log, sound, urls,
                             runningPath.empty() ? nullptr : &running, &exports});
        HistoryUnit history(analysis, settings, prompts, exports);
        NetlinkLinkMonitor links; // outlives the window, which watches its socket
        MainDialog window(unit, std::make_shared<PosixHttpClient>(), &history);
        prompts.SetParent(&window);
        trayIcon.SetContextMenu(window.TrayMenu());
        QObject::connect(&trayIcon, &qtgui::TrayIcon::Activated, &window,
                         [&window](qtgui::TrayIcon::Activation activation) {
                             if (activation == qtgui::TrayIcon::Activation::Trigger)
                                 window.TrayLeftClick();
                         });
        // Start and stop with the link: the kernel tells of each change of an interface.
        if (links.Open())
            window.WatchLinks(links);
        else
            std::cerr << "tarimetr: no link notices (" << links.Error() << ")\n";
        start.CloseOnSignal(window);
        // The X server going away ends the process from inside the loop: the close box's work (a
        // running connection into the log) and the settings are done from here then.
        start.OnDisplayGone([&] {
            window.reject();
            SaveSettings(store, settings);
        });
        window.show();
        window.exec();
        trayIcon.SetContextMenu(nullptr);
        start.OnDisplayGone(nullptr);
        prompts.SetParent(nullptr);
    }

    SaveSettings(store, settings);
    tray.RemoveIcon();
    return 0;
}
