#include <qtgui/AppStart.h>

#include <platform/DisplaySession.h>

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>

#include <xcb/xcb.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace qtgui {

namespace {

constexpr std::array kCloseSignals{SIGTERM, SIGINT, SIGHUP};

// The write end of the self-pipe. A signal handler can reach nothing else, so this one value is
// process-wide; AppStart sets it up and takes it down.
volatile std::sig_atomic_t g_signalPipeWrite = -1;

std::array<struct sigaction, kCloseSignals.size()> g_previousActions{};

// The running start-up, for the message handler and the exit handler, which take no argument.
AppStart* g_start = nullptr;
bool g_displayGoneDone = false;

// How long the orderly close waits for the code that opened dialogs and menus to return to the main
// loop before it ends every loop regardless.
constexpr int kCloseUnwindMs = 1000;

/// Ends a dialog as if cancelled: reject() is where a dialog keeps its closing work, done() ends one
/// that refuses.
void EndDialog(QDialog* dialog)
{
    QPointer<QDialog> guard(dialog);
    dialog->reject();
    if (guard && dialog->isVisible())
        dialog->done(QDialog::Rejected);
}

/// Ends every modal dialog as it is shown, except the main window: nobody is left to answer it once
/// the program has been told to close, and the next start-up message would otherwise hold it.
class DialogEnder final : public QObject
{
public:
    explicit DialogEnder(const QPointer<QWidget>& mainWindow) : m_mainWindow(mainWindow) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            auto* dialog = qobject_cast<QDialog*>(watched);
            if (dialog != nullptr && dialog->isWindow() && dialog->isModal() && dialog != m_mainWindow) {
                // From its own loop, once exec() has started it.
                QTimer::singleShot(0, dialog, [dialog] {
                    if (dialog->isVisible())
                        EndDialog(dialog);
                });
            }
        }
        return false;
    }

private:
    const QPointer<QWidget>& m_mainWindow;
};

extern "C" void WriteSignalToPipe(int signal)
{
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signal);
    (void)!::write(g_signalPipeWrite, &byte, 1);
    errno = savedErrno;
}

} // namespace

std::optional<std::string> AppStart::InformationAnswer(int argc, char** argv, const std::string& program,
                                                       const AppInfo& info)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "--")
            break;
        if (argument == "--version")
            return program + " " + (info.version.empty() ? std::string(PROJECT_VERSION_STRING) : info.version) + "\n";
        if (argument == "--help" || argument == "-h") {
            if (info.usage.empty())
                return "usage: " + program + " [--help | --version]\n";
            std::string usage = info.usage;
            if (usage.back() != '\n')
                usage += '\n';
            return usage;
        }
    }
    return std::nullopt;
}

std::vector<std::string> AppStart::ApplicationArguments(int argc, char** argv, const platform::Environment& environment)
{
    std::vector<std::string> arguments(argv, argv + argc);
    if (platform::ShouldSelectX11(environment)) {
        const auto at = arguments.empty() ? arguments.end() : arguments.begin() + 1;
        arguments.insert(at, {"-platform", "xcb"});
    }
    return arguments;
}

AppStart::AppStart(int argc, char** argv, const QString& program, const QString& organisation, const AppInfo& info)
    : m_folders(program.toStdString(), m_environment), m_arguments(ApplicationArguments(argc, argv, m_environment))
{
    // Past a file-size limit (ulimit -f) a write must fail with EFBIG and reach the program's
    // error message, instead of the kernel killing the process in the middle of a file.
    std::signal(SIGXFSZ, SIG_IGN);

    // Answered before the QApplication exists, which would need (and without one, fail for want of)
    // a display.
    if (const auto answer = InformationAnswer(argc, argv, program.toStdString(), info)) {
        std::fwrite(answer->data(), 1, answer->size(), stdout);
        std::exit(std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE);
    }

    for (std::string& argument : m_arguments)
        m_argv.push_back(argument.data());
    m_argc = static_cast<int>(m_argv.size());
    m_argv.push_back(nullptr);

    // The handlers go in before the QApplication, so that a signal during its start is not fatal;
    // it is acted on once the event loop runs.
    if (g_signalPipeWrite == -1 && ::pipe2(m_signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        g_signalPipeWrite = m_signalPipe[1];
        struct sigaction action = {};
        action.sa_handler = WriteSignalToPipe;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (std::size_t i = 0; i < kCloseSignals.size(); ++i)
            ::sigaction(kCloseSignals[i], &action, &g_previousActions[i]);
    }

    m_app = std::make_unique<QApplication>(m_argc, m_argv.data());
    QCoreApplication::setApplicationName(program);
    QCoreApplication::setOrganizationName(organisation);

    if (m_signalPipe[0] >= 0) {
        m_signalNotifier = std::make_unique<QSocketNotifier>(m_signalPipe[0], QSocketNotifier::Read);
        QObject::connect(m_signalNotifier.get(), &QSocketNotifier::activated, m_app.get(), [this] { OnSignal(); });
    }
    m_closeStep = std::make_unique<QTimer>();
    m_closeStep->setSingleShot(true);
    m_closeStep->setInterval(10);
    QObject::connect(m_closeStep.get(), &QTimer::timeout, m_app.get(), [this] { ContinueClosing(); });

    // Qt's xcb platform warns, then calls exit(1), when the X connection breaks (its own event
    // processing and Xlib's I/O error handler alike). The warning comes first, with everything still
    // alive and no exit handler running yet, so that is where the program's save runs.
    if (g_start == nullptr) {
        g_start = this;
        m_previousMessageHandler = qInstallMessageHandler(WatchMessages);
    }
}

AppStart::~AppStart()
{
    if (g_start == this) {
        qInstallMessageHandler(m_previousMessageHandler);
        g_start = nullptr;
    }
    m_closeStep.reset();
    EndDialogsAsTheyOpen(false);
    if (m_signalPipe[1] >= 0) {
        for (std::size_t i = 0; i < kCloseSignals.size(); ++i)
            ::sigaction(kCloseSignals[i], &g_previousActions[i], nullptr);
        g_signalPipeWrite = -1;
    }
    m_signalNotifier.reset();
    for (int& fd : m_signalPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    m_instance.reset();
    m_app.reset();
}

platform::SingleInstance::Result AppStart::LockSingleInstance()
{
    if (!m_instance)
        m_instance = std::make_unique<platform::SingleInstance>(m_folders, m_environment);
    return m_instance->Acquire();
}

std::string AppStart::LockError() const
{
    return m_instance ? m_instance->Error() : std::string();
}

void AppStart::CloseOnSignal(QWidget& window)
{
    m_mainWindow = &window;
    // Registered just before its loop starts: that loop is one level deeper than here.
    m_mainLoopLevel = QThread::currentThread()->loopLevel() + 1;
    if (m_closePending) {
        m_closePending = false;
        QTimer::singleShot(0, m_app.get(), [this] { OnSignal(); });
    }
}

void AppStart::EndDialogsAsTheyOpen(bool on)
{
    if (on && !m_dialogEnder && m_app) {
        m_dialogEnder = std::make_unique<DialogEnder>(m_mainWindow);
        m_app->installEventFilter(m_dialogEnder.get());
    } else if (!on && m_dialogEnder) {
        if (m_app)
            m_app->removeEventFilter(m_dialogEnder.get());
        m_dialogEnder.reset();
    }
}

void AppStart::OnDisplayGone(std::function<void()> save)
{
    m_displayGone = std::move(save);
}

bool AppStart::DisplayBroken()
{
    auto* x11 = qApp != nullptr ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    return connection != nullptr && xcb_connection_has_error(connection) != 0;
}

void AppStart::RunDisplayGone()
{
    if (g_displayGoneDone || g_start == nullptr || !g_start->m_displayGone)
        return;
    if (QThread::currentThread() != g_start->m_app->thread() || !DisplayBroken())
        return;
    // Once only: the save may itself warn.
    g_displayGoneDone = true;
    // Nobody can answer a question any more: every loop, and any the save would start (a message box
    // about a failed write), returns at once instead of waiting on a display that is not there.
    QCoreApplication::exit(1);
    g_start->m_displayGone();
}

void AppStart::WatchMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        RunDisplayGone();
    if (g_start != nullptr && g_start->m_previousMessageHandler != nullptr)
        g_start->m_previousMessageHandler(type, context, text);
}

void AppStart::OnSignal()
{
    unsigned char drained[16];
    while (::read(m_signalPipe[0], drained, sizeof drained) > 0) {
    }
    if (!m_closeStep->isActive())
        m_closeStarted.start();
    EndDialogsAsTheyOpen(true);
    ContinueClosing();
}

void AppStart::ContinueClosing()
{
    // Innermost first: a menu opened from a dialog, a message box over the main window. Each ends as
    // if cancelled; its loop returns once control gets back to it. A window that will not go is
    // skipped rather than tried for ever.
    bool left = false;
    for (int tries = 0; tries < 32; ++tries) {
        QWidget* popup = QApplication::activePopupWidget();
        if (popup == nullptr)
            break;
        popup->close();
        if (popup == QApplication::activePopupWidget()) {
            popup->hide();
            if (popup == QApplication::activePopupWidget()) {
                left = true;
                break;
            }
        }
    }
    for (int tries = 0; tries < 32; ++tries) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == m_mainWindow)
            break;
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            EndDialog(dialog);
        } else {
            modal->close();
        }
        if (modal == QApplication::activeModalWidget()) {
            modal->hide();
            if (modal == QApplication::activeModalWidget()) {
                left = true;
                break;
            }
        }
    }

    // The main window's shut-down waits until the code that opened the dialogs and menus has
    // returned to the main loop: it may take away what that code still stands on (a tray icon
    // whose click opened the menu, say).
    const bool unwound = !m_mainWindow || QThread::currentThread()->loopLevel() <= m_mainLoopLevel;
    const bool overdue = m_closeStarted.isValid() && m_closeStarted.elapsed() >= kCloseUnwindMs;
    if ((!left && unwound) || overdue) {
        m_closeStep->stop();
        m_closeStarted.invalidate();
        CloseMainWindow();
        if (overdue)
            QCoreApplication::exit(0); // ends every loop still running, whatever opened it
        return;
    }
    m_closeStep->start();
}

void AppStart::CloseMainWindow()
{
    if (!m_mainWindow)
        m_closePending = true;
    if (QWidget* window = m_mainWindow.data()) {
        if (auto* dialog = qobject_cast<QDialog*>(window))
            EndDialog(dialog);
        else
            window->close();
        // The close has been done; a dialog of the shut-down after it is the program's own business.
        EndDialogsAsTheyOpen(false);
    }
    // Also ends a window that refused to close.
    QCoreApplication::quit();
}

} // namespace qtgui
