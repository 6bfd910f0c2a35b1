#include <rastrel/TfrmMain.h>
#include <rastrel/TracerDialogs.h>
#include <rastrel/TracerPort.h>

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("rastrel"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Port tracer: eight traces of one I/O port."));
    parser.addHelpOption();
    const QCommandLineOption portOption(
        QStringLiteral("port"),
        QStringLiteral(
            "Port to read: auto (default), sim, sim:NNN (ns a read), script:FILE, ppdev[:DEVICE] or direct."),
        QStringLiteral("selector"), QStringLiteral("auto"));
    parser.addOption(portOption);
    parser.process(app);

    QtTracerPrompts prompts;
    TfrmMain window(rastrel::OpenTracerPort(parser.value(portOption).toStdString(), prompts), prompts);
    prompts.SetParent(&window);
    window.show();
    return QApplication::exec();
}
