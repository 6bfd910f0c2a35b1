#include <rastrel/TfrmMain.h>
#include <rastrel/TracerDialogs.h>
#include <rastrel/TracerPort.h>

#include <qtgui/AppStart.h>

#include <QApplication>
#include <QCommandLineParser>

#include <string>

namespace {

constexpr const char* kDescription = "Port tracer: eight traces of one I/O port.";
constexpr const char* kPortHelp =
    "Port to read: auto (default), sim, sim:NNN (ns a read), script:FILE, ppdev[:DEVICE] or direct.";

// --help and --version are answered before there is a window (or a display); the parser below
// reads --port.
std::string Usage()
{
    std::string usage = "usage: rastrel [--port SELECTOR]\n";
    usage += kDescription;
    usage += "\n  --port SELECTOR  ";
    usage += kPortHelp;
    usage += "\n  --help           this text\n  --version        the program's version";
    return usage;
}

} // namespace

int main(int argc, char* argv[])
{
    qtgui::AppStart start(argc, argv, QStringLiteral("rastrel"), QString(), {{}, Usage()});

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(kDescription));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QString::fromUtf8(kPortHelp),
                                        QStringLiteral("selector"), QStringLiteral("auto"));
    parser.addOption(portOption);
    parser.process(start.App());

    QtTracerPrompts prompts;
    TfrmMain window(rastrel::OpenTracerPort(parser.value(portOption).toStdString(), prompts), prompts);
    prompts.SetParent(&window);
    // SIGTERM, SIGINT and SIGHUP close the window as its close box does: a running capture is
    // stopped, and the port is released when the window goes.
    start.CloseOnSignal(window);
    window.show();
    return QApplication::exec();
}
