/*
 * Keeps the tray icon's tool tip in step with the meter. While a connection runs, the tip shows
 * countdown, duration and price; when stopped, it shows the log totals if `m_logging` is set, else
 * the idle text. Each setter stores its text and rebuilds the tip only when that text belongs to
 * the current mode. Nothing reaches the host after RemoveIcon until AddIcon is called again.
 */
#include <tarimetr/TrayIcon.h>

#include <utility>

namespace tarimetr {

void TrayIcon::AddIcon()
{
    // Reset to the idle text even during a run; the running tip returns with the next live setter.
    m_toolTip = kIdleToolTip;
    m_removed = false;
    m_host.AddIcon(m_toolTip);
}

void TrayIcon::RemoveIcon()
{
    m_removed = true;
    m_host.DeleteIcon();
}

void TrayIcon::Modify(std::string toolTip)
{
    m_toolTip = std::move(toolTip);
    m_host.ModifyIcon(m_toolTip);
}

void TrayIcon::SetRunning()
{
    m_isRunning = true;
    if (!m_removed) {
        // The fixed running text shows until the first live setter builds the full tip.
        Modify(kRunningToolTip);
    }
}

void TrayIcon::SetStopped()
{
    m_isRunning = false;
    if (!m_removed) {
        Modify(m_logging ? AnalysisToolTip() : std::string(kIdleToolTip));
    }
}

void TrayIcon::LiveChanged()
{
    if (!m_removed && m_isRunning) {
        Modify(RunningToolTip());
    }
}

void TrayIcon::TotalsChanged()
{
    if (!m_removed && !m_isRunning && m_logging) {
        Modify(AnalysisToolTip());
    }
}

void TrayIcon::SetLiveDuration(const std::string& text)
{
    m_duration = text;
    LiveChanged();
}

void TrayIcon::SetLiveCountdown(const std::string& text)
{
    m_countdown = text;
    LiveChanged();
}

void TrayIcon::SetLivePrice(const std::string& text)
{
    m_price = text;
    LiveChanged();
}

void TrayIcon::SetTotalTime(const std::string& text)
{
    m_totalTime = text;
    TotalsChanged();
}

void TrayIcon::SetChargedTime(const std::string& text)
{
    m_chargedTime = text;
    TotalsChanged();
}

void TrayIcon::SetTotalPrice(const std::string& text)
{
    m_totalPrice = text;
    TotalsChanged();
}

std::string TrayIcon::RunningToolTip() const
{
    // "Kč" is appended here, so the price text is set without a currency.
    return m_countdown + "\n" + m_duration + "\n" + m_price + "Kč";
}

std::string TrayIcon::AnalysisToolTip() const
{
    return m_totalTime + "\n" + m_chargedTime + "\n" + m_totalPrice;
}

} // namespace tarimetr
