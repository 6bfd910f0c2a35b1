#pragma once

#include <platform/AppFolders.h>
#include <platform/Environment.h>
#include <platform/SingleInstance.h>

#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qtgui {

/// What a program says to --help and --version.
struct AppInfo
{
    std::string version; ///< empty: the project's version
    std::string usage;   ///< the --help text; empty: a short generic one
};

/// The start of every windowed program, made first thing in main():
/// - --help (or -h) and --version are answered on stdout, and the process ends with status 0,
///   before anything needs a display;
/// - under Wayland it selects X11 through XWayland before the QApplication exists (the programs
///   need X11 for global keys, window positions and XOR drawing), unless QT_QPA_PLATFORM says
///   otherwise;
/// - it makes the QApplication and gives it the program's names;
/// - it knows the program's folders and, when asked, takes the single-instance lock, held until
///   the object ends;
/// - SIGTERM, SIGINT and SIGHUP close the registered main window (a dialog is rejected) and end
///   the event loops, so the program's own shut-down runs instead of the process dying.
/// One object per process.
class AppStart
{
public:
    AppStart(int argc, char** argv, const QString& program, const QString& organisation = QString(),
             const AppInfo& info = AppInfo());
    ~AppStart();
    AppStart(const AppStart&) = delete;
    AppStart& operator=(const AppStart&) = delete;

    QApplication& App() { return *m_app; }
    const platform::AppFolders& Folders() const { return m_folders; }

    /// Takes the lock of this program on this display. Acquired: this is the only copy.
    platform::SingleInstance::Result LockSingleInstance();
    /// Why LockSingleInstance() failed, in one line.
    std::string LockError() const;

    /// The window that a termination signal closes (close(), or reject() for a dialog; a dialog
    /// that stays open is ended with done(Rejected)). Not owned; may be destroyed before this.
    /// A signal that came before the window was registered (say, while a start-up message was
    /// open) closes it as soon as the event loop runs.
    void CloseOnSignal(QWidget& window);

    /// The text that answers --help, -h or --version among the arguments (the first of them wins;
    /// nothing after "--" counts), or nothing when the program should start.
    static std::optional<std::string> InformationAnswer(int argc, char** argv, const std::string& program,
                                                        const AppInfo& info);

    /// The arguments the QApplication is made with: argv, plus "-platform xcb" after the program
    /// name when the session calls for X11 (see platform::ShouldSelectX11).
    static std::vector<std::string> ApplicationArguments(int argc, char** argv,
                                                         const platform::Environment& environment);

private:
    void OnSignal();

    platform::SystemEnvironment m_environment;
    platform::AppFolders m_folders;
    std::vector<std::string> m_arguments;
    std::vector<char*> m_argv;
    int m_argc = 0;
    std::unique_ptr<QApplication> m_app;
    std::unique_ptr<platform::SingleInstance> m_instance;
    std::unique_ptr<QSocketNotifier> m_signalNotifier;
    int m_signalPipe[2] = {-1, -1};
    QPointer<QWidget> m_mainWindow;
    bool m_closePending = false; ///< a signal came before there was a window to close
};

} // namespace qtgui
