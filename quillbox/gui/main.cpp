// quillbox: ten slots of twelve clipboard texts, in the tray.
#include <quillbox/CommandLink.h>
#include <quillbox/Controller.h>
#include <quillbox/DiskFolder.h>
#include <quillbox/TrayWindow.h>
#include <quillbox/X11CopierClass.h>

#include <quillbox/WaylandClipboard.h>
#include <quillbox/WaylandPaste.h>
#include <quillbox/WaylandSession.h>

#include <qtgui/AppStart.h>
#include <qtgui/QtClipboard.h>
#include <qtgui/X11GlobalHotkeys.h>
#include <qtgui/X11Paste.h>

#include <platform/AppFolders.h>
#include <platform/DisplaySession.h>
#include <platform/Environment.h>

#include <QApplication>
#include <QClipboard>
#include <QCommandLineParser>
#include <QMessageBox>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

/// Beside the program in a writable portable folder (platform::AppFolders), else the user's data
/// folder, made (owner only) when missing; an existing one is left as the user set it.
std::filesystem::path FilesFolder(const platform::AppFolders& folders)
{
    const std::filesystem::path dir = folders.FilesFolder();
    if (dir != folders.ProgramFolder())
        quillbox::DiskFolder::MakeFolder(dir);
    return dir;
}

/// On a Wayland desktop quillbox is a client of the compositor itself, not of XWayland: only there
/// does it see every copy and reach every window. Qt falls back to X11 when the Wayland plugin is
/// missing. A platform the user chose stays.
void PreferWayland()
{
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    if (wayland != nullptr && *wayland != '\0' && (chosen == nullptr || *chosen == '\0'))
        setenv("QT_QPA_PLATFORM", "wayland;xcb", 1);
}

/// The desktop services for the platform Qt runs on: on Wayland the data-control clipboard and the
/// virtual keyboard where the compositor offers them, else Qt's clipboard and X11's keys.
struct DesktopServices
{
    std::unique_ptr<quillbox::WaylandSession> wayland;
    std::unique_ptr<quillbox::WaylandClipboard> waylandClipboard;
    std::unique_ptr<quillbox::WaylandPaste> waylandPaste;
    std::unique_ptr<qtgui::QtClipboard> qtClipboard;
    std::unique_ptr<qtgui::X11Paste> x11Paste;
    platform::Clipboard* clipboard = nullptr;
    platform::PasteToFocusedWindow* paste = nullptr;

    DesktopServices()
    {
        if (QGuiApplication::platformName() == QLatin1String("wayland")) {
            wayland = std::make_unique<quillbox::WaylandSession>();
            waylandClipboard = std::make_unique<quillbox::WaylandClipboard>(*wayland);
            waylandPaste = std::make_unique<quillbox::WaylandPaste>(*wayland);
            paste = waylandPaste.get();
            if (waylandClipboard->Available()) {
                clipboard = waylandClipboard.get();
            } else {
                std::cerr << "quillbox: this Wayland compositor offers no clipboard-manager protocol (data "
                             "control); quillbox sees only what Qt's clipboard gives, the copies made while one of "
                             "its windows has the focus"
                          << std::endl;
                waylandClipboard.reset();
            }
            if (!waylandPaste->Available())
                std::cerr << "quillbox: this Wayland compositor offers no virtual keyboard; a paste only puts the clip "
                             "on the clipboard, for Ctrl+V"
                          << std::endl;
        } else {
            x11Paste = std::make_unique<qtgui::X11Paste>();
            paste = x11Paste.get();
        }
        if (clipboard == nullptr) {
            qtClipboard = std::make_unique<qtgui::QtClipboard>();
            clipboard = qtClipboard.get();
        }
    }
};

const qtgui::AppInfo kInfo{{},
                           "usage: quillbox [--log-tips]\n"
                           "       quillbox --clip N | --slot N | --menu | --picker\n"
                           "Ten slots of twelve clipboard texts, in the tray.\n"
                           "  --log-tips  write every tray tip to standard output with the time it was set\n"
                           "  --clip N    the running copy pastes clip N (1-12) of its slot, as its F-key does\n"
                           "  --slot N    the running copy switches to slot N (0-9)\n"
                           "  --menu      the running copy shows its clip menu at the mouse\n"
                           "  --picker    the running copy shows its search picker at the mouse\n"
                           "  --help      this text\n"
                           "  --version   the program's version"};

/// Where the running copy of this user on this display takes commands.
std::filesystem::path CommandSocket(const platform::Environment& environment)
{
    const platform::AppFolders folders("quillbox", environment);
    return quillbox::FindCommandSocket(folders.RuntimeCandidates(), platform::DisplayName(environment));
}

} // namespace

int main(int argc, char** argv)
{
    // A command for the running copy needs no display of its own: it is sent before anything starts.
    if (!qtgui::AppStart::InformationAnswer(argc, argv, "quillbox", kInfo)) {
        const quillbox::CommandLineRequest request =
            quillbox::ParseCommandArguments(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
        if (!request.error.empty()) {
            std::cerr << "quillbox: " << request.error << "\n" << kInfo.usage << std::endl;
            return 2;
        }
        if (request.command) {
            const platform::SystemEnvironment environment;
            const quillbox::CommandOutcome outcome =
                quillbox::SendCommand(CommandSocket(environment), *request.command, std::chrono::seconds(5));
            if (!outcome.message.empty())
                std::cerr << outcome.message << std::endl;
            return outcome.exitCode;
        }
    }

    PreferWayland();
    qtgui::AppStart start(argc, argv, QStringLiteral("quillbox"), QString(), kInfo);
    QApplication& app = start.App();
    // The menus and boxes are the only windows ever shown; closing one must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Ten slots of twelve clipboard texts, in the tray."));
    parser.addHelpOption();
    const QCommandLineOption logTips(QStringLiteral("log-tips"),
                                     QStringLiteral("Write every tray tip to standard output with the time "
                                                    "(nanoseconds since 1970) it was set."));
    parser.addOption(logTips);
    parser.process(app);

    switch (start.LockSingleInstance()) {
    case platform::SingleInstance::Result::Acquired:
        break;
    case platform::SingleInstance::Result::HeldByAnother:
        QMessageBox::information(nullptr, QString::fromUtf8(quillbox::Controller::kWindowTitle),
                                 QString::fromUtf8(quillbox::Controller::kAlreadyRunning));
        return 0;
    case platform::SingleInstance::Result::Failed:
        // Better two copies than none: go on, and say why the guard is off.
        std::cerr << "quillbox: cannot tell whether another copy runs: " << start.LockError() << std::endl;
        break;
    }

    quillbox::CommandServer commands;
    // Beside the lock: the first runtime folder that can be used, as the lock chose it.
    const std::filesystem::path runtime =
        platform::AppFolders::ChooseRuntimeFolder(start.Folders().RuntimeCandidates());
    if (!commands.Listen(quillbox::CommandSocketPath(runtime, platform::DisplayName(platform::SystemEnvironment()))))
        std::cerr << "quillbox: the commands --clip, --slot, --menu and --picker do not reach this copy: "
                  << commands.Error() << std::endl;

    quillbox::DiskFolder folder(FilesFolder(start.Folders()));
    DesktopServices desktop;
    qtgui::X11GlobalHotkeys hotkeys;
    if (!hotkeys.Available())
        std::cerr << "quillbox: not on an X11 display; the hotkeys and slot keys are off" << std::endl;

    quillbox::TrayServices services{*desktop.clipboard,           hotkeys, *desktop.paste,     folder,
                                    [] { QApplication::beep(); }, nullptr, hotkeys.Available()};
    if (hotkeys.Available())
        services.ownerClass = quillbox::X11CopierClass;
    if (QGuiApplication::clipboard()->supportsSelection()) {
        services.setPrimary = [](const std::string& text) {
            QGuiApplication::clipboard()->setText(QString::fromStdString(text), QClipboard::Selection);
            return true;
        };
    }
    quillbox::TrayWindow window(std::move(services));
    if (parser.isSet(logTips)) {
        window.tipChanged = [](const std::string& tip) {
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            std::cout << "tip " << std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() << ' ' << tip
                      << std::endl;
        };
    }
    window.ServeCommands(commands);
    start.CloseOnSignal(window);
    // A session that ends quits the application: the same shut-down as "Close Quillbox".
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, [&window] { window.Shutdown(); });
    // Asked to save before a logout that may yet be cancelled: write, but keep running.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window, [&window] { window.SaveNow(); });
    // The X server going away, which is how many X sessions end, ends the process from inside the
    // loop: the slot and the options are written from here then.
    start.OnDisplayGone([&window] { window.SaveNow(); });
    window.Start();

    const int code = QApplication::exec();
    start.OnDisplayGone(nullptr);
    window.Shutdown();
    return code;
}
