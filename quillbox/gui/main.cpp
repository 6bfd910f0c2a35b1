// quillbox: ten slots of twelve clipboard texts, in the tray.
#include <quillbox/Controller.h>
#include <quillbox/DiskFolder.h>
#include <quillbox/TrayWindow.h>

#include <qtgui/AppStart.h>
#include <qtgui/QtClipboard.h>
#include <qtgui/X11GlobalHotkeys.h>
#include <qtgui/X11Paste.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>

#include <chrono>
#include <filesystem>
#include <iostream>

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

} // namespace

int main(int argc, char** argv)
{
    qtgui::AppStart start(argc, argv, QStringLiteral("quillbox"), QString(),
                          {{},
                           "usage: quillbox [--log-tips]\n"
                           "Ten slots of twelve clipboard texts, in the tray.\n"
                           "  --log-tips  write every tray tip to standard output with the time it was set\n"
                           "  --help      this text\n"
                           "  --version   the program's version"});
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

    quillbox::DiskFolder folder(FilesFolder(start.Folders()));
    qtgui::QtClipboard clipboard;
    qtgui::X11GlobalHotkeys hotkeys;
    qtgui::X11Paste paste;
    if (!hotkeys.Available())
        std::cerr << "quillbox: not on an X11 display; the hotkeys and slot keys are off" << std::endl;

    quillbox::TrayWindow window(
        {clipboard, hotkeys, paste, folder, [] { QApplication::beep(); }, nullptr, hotkeys.Available()});
    if (parser.isSet(logTips)) {
        window.tipChanged = [](const std::string& tip) {
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            std::cout << "tip " << std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() << ' ' << tip
                      << std::endl;
        };
    }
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
