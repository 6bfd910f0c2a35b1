// huestep: one dialog that turns a line of text into gradient-coloured HTML on the clipboard.
#include <huestep/HuestepController.h>
#include <huestep/HuestepDialog.h>
#include <huestep/HuestepOptions.h>
#include <huestep/QtHuestepPrompts.h>
#include <qtgui/AppStart.h>
#include <qtgui/QtClipboard.h>

namespace {

constexpr const char* kUsage =
    "usage: huestep [--help | --version]\n"
    "One dialog that turns the clipboard's text into HTML with a colour gradient and puts it back\n"
    "on the clipboard. Options: $XDG_CONFIG_HOME/huestep/QUENTARO.INI (~/.config/huestep).\n"
    "huestep-cli prints the same HTML on the command line.";

} // namespace

int main(int argc, char** argv)
{
    qtgui::AppStart start(argc, argv, QStringLiteral("huestep"), QString(), {{}, kUsage});
    // The per-user configuration folder stands in for the Windows folder of the options file.
    huestep::HuestepOptions options(start.Folders().ConfigFolder());
    qtgui::QtClipboard clipboard;
    huestep::QtHuestepPrompts prompts;
    huestep::HuestepController controller(options, clipboard, prompts);
    huestep::HuestepDialog dialog(controller);
    prompts.setParentWidget(&dialog);
    // A termination signal ends the dialog as its close box does, so the flags are stored.
    start.CloseOnSignal(dialog);
    // So does the X server going away, which ends the process from inside the loop.
    start.OnDisplayGone([&dialog] { dialog.reject(); });
    dialog.exec();
    start.OnDisplayGone(nullptr);
    return 0;
}
