// huestep: one dialog that turns a line of text into gradient-coloured HTML on the clipboard.
#include <huestep/HuestepController.h>
#include <huestep/HuestepDialog.h>
#include <huestep/HuestepOptions.h>
#include <huestep/QtClipboardAccess.h>
#include <huestep/QtHuestepPrompts.h>

#include <QApplication>
#include <QStandardPaths>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QStringLiteral("huestep"));

    // The per-user configuration folder stands in for the Windows folder of the options file.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    huestep::HuestepOptions options(folder.toStdString());
    huestep::QtClipboardAccess clipboard;
    huestep::QtHuestepPrompts prompts;
    huestep::HuestepController controller(options, clipboard, prompts);
    huestep::HuestepDialog dialog(controller);
    prompts.setParentWidget(&dialog);
    dialog.exec();
    return 0;
}
