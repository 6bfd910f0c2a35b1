#include <rastrel/TfrmMain.h>
#include <rastrel/TracerDialogs.h>
#include <rastrel/TracerPort.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>

#include <portio/AnyPort.h>

namespace {

// The port the window reads: the one the selector names, or the simulated port at the speed of
// a real one when that cannot be built or claimed (the user is told why).
portio::AnyPort OpenPort(const QString& selector)
{
    std::string error;
    std::optional<portio::AnyPort> port = rastrel::MakeTracerPort(selector.toStdString(), 0x378, &error);
    if (port && portio::ClaimPort(*port)) {
        return std::move(*port);
    }
    if (port) {
        error = "cannot claim " + portio::DescribePort(*port);
    }
    QMessageBox::warning(nullptr, QStringLiteral("Rastrel"),
                         QStringLiteral("Port \"%1\": %2\nUsing the simulated port instead.")
                             .arg(selector, QString::fromStdString(error)));
    portio::AnyPort simulated{rastrel::RealSpeedSimulatedPort()};
    portio::ClaimPort(simulated);
    return simulated;
}

} // namespace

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

    QtTracerDialogs dialogs;
    TfrmMain window(OpenPort(parser.value(portOption)), dialogs);
    window.show();
    return QApplication::exec();
}
