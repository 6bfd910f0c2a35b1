/*
 * Builds the simulated-port main window from its members and starts it with its settings in a
 * temporary folder.
 */
#include "SimulatedWindow.h"

#include <utility>

namespace pravex {

SimulatedWindow::SimulatedWindow(DecodeRunner* runner, WorkspaceDialogs* dialogs, MainUnit::BufferAllocator allocator)
    : port(counter), main(analyzer, port, prompts, std::move(allocator)), form(analyzer, main, prompts, dialogs, runner)
{}

StartUpResult SimulatedWindow::Start(const std::function<void(Analyzer&)>& adjust, std::vector<std::string> arguments)
{
    StartUpOptions options;
    options.WinDir = folder.path().toStdString();
    options.KnownRate = 1000000.0;
    options.Arguments = std::move(arguments);
    // PortDevice is set to sim before the caller's adjust runs, so adjust can still change it.
    options.AdjustSettings = [adjust](Analyzer& a) {
        a.Settings.PortDevice = "sim";
        if (adjust)
            adjust(a);
    };
    return form.MainFormCreate(options);
}

} // namespace pravex
