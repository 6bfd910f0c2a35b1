#pragma once

#include <platform/AppFolders.h>
#include <platform/Environment.h>
#include <platform/SingleInstance.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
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
/// - SIGXFSZ is ignored, so a write past the file-size limit (ulimit -f) fails with EFBIG and the
///   program's own error path runs instead of the kernel killing it mid-write;
/// - SIGTERM, SIGINT and SIGHUP first end every open popup menu and modal dialog (message boxes and
///   file dialogs too) as if cancelled, then, once the code that opened them has returned to the main
///   loop, close the registered main window (a dialog is rejected) and end the event loops, so the
///   program's own shut-down runs instead of the process dying; until the main window has been closed,
///   a modal dialog opened after the signal (the next of several start-up messages, say) ends at once,
///   as cancelled;
/// - OnDisplayGone() gives the program's save for the X server going away.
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

    /// Runs `save` once if the X server goes away under the program. Qt's xcb platform then ends the
    /// process with exit(1) from inside the event loop, right after warning that the connection
    /// broke: no loop returns and nothing after exec() runs, so this is the one chance to write what
    /// the program writes at its normal end. `save` runs on the main thread, typically the main
    /// window's own close; a dialog it opens returns at once, as cancelled. Clear it (nullptr) before
    /// what it uses goes.
    void OnDisplayGone(std::function<void()> save);

    /// True when the program is on X11 and its connection to the server has broken.
    static bool DisplayBroken();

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
    /// One step of the orderly close: ends popups and modals, and closes the main window once the
    /// loops they ran in have returned.
    void ContinueClosing();
    void CloseMainWindow();
    /// From a close signal until the main window has been closed, modal dialogs end as they open.
    void EndDialogsAsTheyOpen(bool on);
    static void RunDisplayGone();
    static void WatchMessages(QtMsgType type, const QMessageLogContext& context, const QString& text);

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
    int m_mainLoopLevel = 1;     ///< the nesting of event loops at which the main window's loop runs
    bool m_closePending = false; ///< a signal came before there was a window to close
    std::unique_ptr<QTimer> m_closeStep;
    std::unique_ptr<QObject> m_dialogEnder;
    QElapsedTimer m_closeStarted;
    std::function<void()> m_displayGone;
    QtMessageHandler m_previousMessageHandler = nullptr;
};

} // namespace qtgui
