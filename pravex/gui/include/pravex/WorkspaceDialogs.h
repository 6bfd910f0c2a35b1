#pragma once

namespace pravex {

/// The dialogs of the "Nastavení" and "O aplikaci..." menus, supplied by the composition root. Each is
/// made once and shown modally; every showing starts from the analyzer's state.
class WorkspaceDialogs
{
public:
    virtual ~WorkspaceDialogs() = default;
    /// "Obecné...": the settings dialog; true when closed with "O.K.".
    virtual bool OpenGeneral() = 0;
    /// The settings dialog opened because a buffer could not be had: the new size is stored and
    /// its caller allocates. True when closed with "O.K.".
    virtual bool OpenGeneralAfterFailedAllocation() = 0;
    /// "Barvy a názvy..." (and a double click on the traces).
    virtual bool OpenColors() = 0;
    /// "O aplikaci...".
    virtual void OpenAbout() = 0;
};

} // namespace pravex
