// pravex: the eight-channel logic analyzer's window.
#include <pravex/GeneralUnit.h>
#include <pravex/MainUnit.h>
#include <pravex/PravexDialogs.h>
#include <pravex/PravexForms.h>
#include <pravex/QtAnalyzerPrompts.h>
#include <pravex/TMainForm.h>
#include <pravex/TracePlot.h>

#include <qtgui/AppStart.h>
#include <qtgui/QtTranslations.h>

#include <QCommandLineParser>

int main(int argc, char** argv)
{
    qtgui::AppStart start(
        argc, argv, QStringLiteral("pravex"), QString(),
        {{},
         "usage: pravex [--port SELECTOR] [FILE.pvx|FILE.sr|FILE.vcd]\n"
         "Eight-channel logic analyzer for the parallel port; FILE is a capture, a sigrok session or a VCD to open.\n"
         "  --port SELECTOR  port for this run: auto, sim, script:FILE, ppdev[:DEVICE] or direct\n"
         "                   (the settings file's choice stays as it is)\n"
         "  --help           this text\n"
         "  --version        the program's version"});
    // The window speaks Czech, so Qt's own dialogs (open, save, colours) do too.
    qtgui::InstallQtTranslations(start.App(), QStringLiteral("cs"));
    QCommandLineParser parser;
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port for this run."),
                                        QStringLiteral("selector"));
    parser.addOption(portOption);
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A capture to open."));
    parser.process(start.App());
    pravex::TLoadingForm splash;
    splash.ShowAndPaint();

    pravex::Analyzer analyzer;
    pravex::SteadyCounter counter;
    pravex::PortUnit port(counter);
    pravex::QtAnalyzerPrompts prompts;
    pravex::MainUnit main(analyzer, port, prompts);

    // The dialogs exist before the start-up (a failed allocation there opens the settings); what
    // they do to the window afterwards reaches it through `window`.
    pravex::TMainForm* window = nullptr;
    const auto repaint = [&window] { window->PaintBox1->Invalidate(); };
    pravex::MainUnitCloseEffects effects(
        main, port, [&window] { window->ResetBtClick(); }, repaint);
    pravex::PravexDialogs dialogs(analyzer, effects, repaint);
    // Its thread starts the decoder library and loads the decoders while the window comes up.
    pravex::DecodeRunner decoder;
    pravex::TMainForm form(analyzer, main, prompts, &dialogs, &decoder);
    window = &form;

    pravex::StartUpOptions options;
    options.WinDir = start.Folders().ConfigFolder();
    for (const QString& argument : parser.positionalArguments())
        options.Arguments.push_back(argument.toStdString());
    if (parser.isSet(portOption))
        options.PortDevice = parser.value(portOption).toStdString();
    if (form.MainFormCreate(options) != pravex::StartUpResult::Run)
        return 1;
    start.CloseOnSignal(form);
    // The X server going away ends the process from inside the loop: the window's close writes
    // the settings then.
    start.OnDisplayGone([&form] { form.close(); });
    form.show();
    splash.close();
    return start.App().exec();
}
