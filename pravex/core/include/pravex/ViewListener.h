#pragma once

namespace pravex {

/// What the window must do when the core changed what it shows. The window implements it; the core
/// calls it at the points where a blocking run or a paint must be seen now.
class ViewListener
{
public:
    virtual ~ViewListener() = default;

    /// Visible fields of the view changed (status bar, buttons): mirror them now.
    virtual void Refresh() {}
    /// The waveform surface should repaint.
    virtual void Repaint() {}
    /// The capture progress bar. Called on the thread that samples, which need not be the window's.
    virtual void ProgressChanged(bool /*visible*/, int /*position*/) {}
};

} // namespace pravex
