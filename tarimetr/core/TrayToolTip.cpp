/*
 * Keeps the tray tool tip in step with the meter, with an optional budget line. While running, the
 * tip is countdown, duration and price; when stopped, it is the log totals (with `m_logging`) or
 * the idle text. Setters store their text and refresh only the tip of the current mode. RemoveIcon
 * stops all host updates until AddIcon is called.
 */
#include <tarimetr/TrayToolTip.h>

#include <utility>

namespace tarimetr {

void TrayToolTip::AddIcon()
{
    // Reset to the idle text even during a run; the running tip returns with the next live setter.
    m_toolTip = kIdleToolTip;
    m_removed = false;
    m_host.AddIcon(m_toolTip);
}

void TrayToolTip::RemoveIcon()
{
    m_removed = true;
    m_host.DeleteIcon();
}

void TrayToolTip::Modify(std::string toolTip)
{
    m_toolTip = std::move(toolTip);
    m_host.ModifyIcon(m_toolTip);
}

void TrayToolTip::SetRunning()
{
    m_isRunning = true;
    if (!m_removed) {
        Modify(kRunningToolTip);
    }
}

void TrayToolTip::SetStopped()
{
    m_isRunning = false;
    if (!m_removed) {
        Modify(m_logging ? AnalysisToolTip() : std::string(kIdleToolTip));
    }
}

void TrayToolTip::LiveChanged()
{
    if (!m_removed && m_isRunning) {
        Modify(RunningToolTip());
    }
}

void TrayToolTip::TotalsChanged()
{
    if (!m_removed && !m_isRunning && m_logging) {
        Modify(AnalysisToolTip());
    }
}

void TrayToolTip::SetLiveDuration(const std::string& text)
{
    m_duration = text;
    LiveChanged();
}

void TrayToolTip::SetLiveCountdown(const std::string& text)
{
    m_countdown = text;
    LiveChanged();
}

void TrayToolTip::SetLivePrice(const std::string& text)
{
    m_price = text;
    LiveChanged();
}

void TrayToolTip::SetTotalTime(const std::string& text)
{
    m_totalTime = text;
    TotalsChanged();
}

void TrayToolTip::SetChargedTime(const std::string& text)
{
    m_chargedTime = text;
    TotalsChanged();
}

void TrayToolTip::SetTotalPrice(const std::string& text)
{
    m_totalPrice = text;
    TotalsChanged();
}

void TrayToolTip::SetBudget(const std::string& text)
{
    m_budget = text;
    // The budget belongs to both tips, so it refreshes whichever mode is current; when stopped, it
    // still changes nothing unless logging is on.
    if (m_isRunning) {
        LiveChanged();
    } else {
        TotalsChanged();
    }
}

std::string TrayToolTip::RunningToolTip() const
{
    // An empty budget adds no line, so without a budget the tip has exactly three lines.
    return m_countdown + "\n" + m_duration + "\n" + m_price + "Kč" + (m_budget.empty() ? "" : "\n" + m_budget);
}

std::string TrayToolTip::AnalysisToolTip() const
{
    // The totals texts are joined as given, with no currency added, unlike the running tip.
    return m_totalTime + "\n" + m_chargedTime + "\n" + m_totalPrice + (m_budget.empty() ? "" : "\n" + m_budget);
}

} // namespace tarimetr
