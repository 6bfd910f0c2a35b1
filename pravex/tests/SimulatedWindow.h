// The main window on the simulated port, with everything it stands on, for the window's tests.
#pragma once

#include <pravex/MainUnit.h>
#include <pravex/PortUnit.h>
#include <pravex/QtAnalyzerPrompts.h>
#include <pravex/TMainForm.h>

#include <QTemporaryDir>

#include <functional>
#include <string>
#include <vector>

namespace pravex {

class DecodeRunner;

/// Owns the window and what it refers to, declared so that the window goes first and its settings
/// folder last. A decode runner given to it must outlive it.
struct SimulatedWindow
{
    explicit SimulatedWindow(DecodeRunner* runner = nullptr, WorkspaceDialogs* dialogs = nullptr,
                             MainUnit::BufferAllocator allocator = ResizeSampleBuffer);

    /// Starts the window (not shown) with its settings in `folder`, at a known rate of 1 MHz, on the
    /// simulated port; `adjust` then changes the settings read (buffer size, input, window size...).
    StartUpResult Start(const std::function<void(Analyzer&)>& adjust = {}, std::vector<std::string> arguments = {});

    QTemporaryDir folder;
    Analyzer analyzer;
    SteadyCounter counter;
    PortUnit port;
    QtAnalyzerPrompts prompts;
    MainUnit main;
    TMainForm form;
};

} // namespace pravex
