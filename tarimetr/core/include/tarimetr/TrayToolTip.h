#pragma once

#include <string>

namespace tarimetr {

/// The notification area as the icon's owner sees it.
class TrayIconHost
{
public:
    virtual ~TrayIconHost() = default;
    virtual void AddIcon(const std::string& toolTip) = 0;
    virtual void ModifyIcon(const std::string& toolTip) = 0;
    virtual void DeleteIcon() = 0;
    /// A desktop notification from the icon; false when there is no tray to show it.
    virtual bool ShowMessage(const std::string& title, const std::string& text) = 0;
};

/// The icon's state and tooltip: "Tarimetr" while idle, the live read-outs while a connection is
/// timed, the analysis totals after it when logging is on. Before AddIcon and after RemoveIcon the
/// setters only keep their texts.
class TrayToolTip
{
public:
    explicit TrayToolTip(TrayIconHost& host) : m_host(host) {}

    void AddIcon();
    void RemoveIcon();
    void SetRunning();
    void SetStopped();
    /// Takes effect at the next update of the tooltip.
    void SetLogging(bool on) { m_logging = on; }

    void SetLiveDuration(const std::string& text);
    void SetLiveCountdown(const std::string& text);
    void SetLivePrice(const std::string& text);
    void SetTotalTime(const std::string& text);
    void SetChargedTime(const std::string& text);
    void SetTotalPrice(const std::string& text);
    /// The budget line below the read-outs or totals; empty: none.
    void SetBudget(const std::string& text);

    /// A notification from the icon; false when it cannot be shown (no icon, no tray).
    bool Notify(const std::string& title, const std::string& text)
    {
        return !m_removed && m_host.ShowMessage(title, text);
    }

    bool removed() const { return m_removed; }
    bool isRunning() const { return m_isRunning; }
    bool logging() const { return m_logging; }
    const std::string& toolTip() const { return m_toolTip; }

    static constexpr const char* kIdleToolTip = "Tarimetr";
    static constexpr const char* kRunningToolTip = "Tarimetr - bězí";

private:
    void Modify(std::string toolTip);
    void LiveChanged();
    void TotalsChanged();
    std::string RunningToolTip() const;
    std::string AnalysisToolTip() const;

    TrayIconHost& m_host;
    bool m_removed = true;
    bool m_isRunning = false;
    bool m_logging = false;
    std::string m_duration, m_countdown, m_price;
    std::string m_totalTime, m_chargedTime, m_totalPrice;
    std::string m_budget;
    std::string m_toolTip;
};

} // namespace tarimetr
