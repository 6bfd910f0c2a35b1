#pragma once

#include <pravex/WorkspaceDialogs.h>

#include <pravex/TAboutForm.h>
#include <pravex/TColorsForm.h>
#include <pravex/TGeneralForm.h>

#include <functional>

namespace pravex {

/// The main window's three dialogs, made once at start-up and kept. Make it before the start-up
/// allocation (a failed one opens the settings dialog) and keep it no longer than `parent`, e.g. as
/// a member of the main window.
class PravexDialogs final : public WorkspaceDialogs
{
public:
    /// `effects` redoes the port, buffer and view after the settings dialog; `repaint` redraws the
    /// waveforms after the colours dialog. Both, and the analyzer, must outlive the dialogs.
    PravexDialogs(Analyzer& analyzer, GeneralCloseEffects& effects, std::function<void()> repaint,
                  QWidget* parent = nullptr);

    /// "Nastavení" → "Obecné...".
    bool OpenGeneral() override { return General.Open(); }
    /// AnalyzerPrompts::ShowSettingsDialog: the new size is stored, its caller allocates.
    bool OpenGeneralAfterFailedAllocation() override { return General.OpenAfterFailedAllocation(); }
    /// "Nastavení" → "Barvy a názvy..." and a double click on the traces.
    bool OpenColors() override { return Colors.Open(); }
    /// "O aplikaci...".
    void OpenAbout() override { About.Open(); }

    TGeneralForm General;
    TColorsForm Colors;
    TAboutForm About;
};

} // namespace pravex
