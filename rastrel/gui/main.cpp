#include <rastrel/TfrmMain.h>
#include <rastrel/TracerDialogs.h>
#include <rastrel/TracerPort.h>

#include <qtgui/AppStart.h>

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char* argv[])
{
    qtgui::AppStart start(argc, argv, QStringLiteral("rastrel"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Port tracer: eight traces of one I/O port."));
    parser.addHelpOption();
    const QCommandLineOption portOption(
        QStringLiteral("port"),
        QStringLiteral(
            "Port to read: auto (default), sim, sim:NNN (ns a read), script:FILE, ppdev[:DEVICE] or direct."),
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
