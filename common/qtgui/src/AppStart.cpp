#include <qtgui/AppStart.h>

#include <platform/DisplaySession.h>

#include <QDialog>
#include <QTimer>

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
}

AppStart::~AppStart()
{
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
        m_instance =
            std::make_unique<platform::SingleInstance>(platform::SingleInstance::LockFileFor(m_folders, m_environment));
    return m_instance->Acquire();
}

std::string AppStart::LockError() const
{
    return m_instance ? m_instance->Error() : std::string();
}

void AppStart::CloseOnSignal(QWidget& window)
{
    m_mainWindow = &window;
    if (m_closePending) {
        m_closePending = false;
        QTimer::singleShot(0, m_app.get(), [this] { OnSignal(); });
    }
}

void AppStart::OnSignal()
{
    unsigned char drained[16];
    while (::read(m_signalPipe[0], drained, sizeof drained) > 0) {
    }
    if (!m_mainWindow)
        m_closePending = true;
    if (QWidget* window = m_mainWindow.data()) {
        if (auto* dialog = qobject_cast<QDialog*>(window)) {
            // reject() is where a dialog keeps its closing work; done() ends one that refuses.
            dialog->reject();
            if (m_mainWindow && dialog->isVisible())
                dialog->done(QDialog::Rejected);
        } else {
            window->close();
        }
    }
    // Also ends a window that refused to close, and any modal loop running on top of it.
    QCoreApplication::quit();
}

} // namespace qtgui
