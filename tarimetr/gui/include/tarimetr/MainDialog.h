#pragma once

#include <tarimetr/HttpClient.h>
#include <tarimetr/MainWindowUnit.h>

#include <qtgui/DialogUnits.h>

#include <QDialog>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QIcon;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSocketNotifier;

namespace tarimetr {

/// The program's icon, drawn (the window's picture and the tray's).
QIcon TarimetrIcon();

struct VersionCheckJob;
struct LogReadJob;
class HistoryUnit;
class HistoryWindow;

/// The main window HLAVNIDIALOG: a borderless strip on top of all windows at the top edge of the
/// screen that unfolds into the settings and the log analysis. Controls carry their dialog ids as
/// object names ("c1001"). Every decision is the unit's; the window lays out, mirrors the unit's
/// view, drags, runs the tick timer and runs the version check off its thread.
class MainDialog : public QDialog
{
    Q_OBJECT

public:
    /// `http` is shared with a version check that may outlive the window.
    /// `history`, when given, is the unit of "Historie spojení".
    MainDialog(MainWindowUnit& unit, std::shared_ptr<HttpClient> http, HistoryUnit* history = nullptr,
               QWidget* parent = nullptr);
    ~MainDialog() override;

    int compactHeight() const { return m_compactHeight; }
    int noLogHeight() const { return m_noLogHeight; }
    int fullHeight() const { return m_fullHeight; }
    bool unfolded() const { return m_unit.view.unfolded; }

    /// The dialog rectangle of a control in pixels of the window's font.
    const qtgui::DialogUnits& Units() const { return m_units; }

    /// One tick of the stopwatch (the window's timer calls it every 250 ms while a connection runs).
    void Tick();
    /// A left click on the tray icon and every alert: on top again, neither moved nor sized.
    void BringToTop();

    /// The tray icon's menu; its entries follow the unit each time it opens.
    QMenu* TrayMenu() const { return m_trayMenu; }
    void TrayLeftClick() { Apply(m_unit.OnTrayLeftClick()); }

    /// "Historie spojení" once it has been opened.
    HistoryWindow* History() const { return m_historyWindow; }

    /// True while a version check runs off the window's thread.
    bool VersionCheckPending() const { return m_versionJob != nullptr; }
    /// Feeds the unit with the link notices of `monitor` whenever the kernel has some; it must
    /// outlive the window.
    void WatchLinks(LinkMonitor& monitor);
    /// A link notice, as the kernel's would come.
    void LinkNoticed(const LinkNotice& notice) { Apply(m_unit.OnLinkNotice(notice)); }

    /// True while the log is read off the window's thread.
    bool LogReadPending() const { return m_logRead != nullptr; }

    static constexpr int kTickMs = 250;

public slots:
    /// The close box, "X" and a termination signal: a running connection is stopped first.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BuildControls();
    void MeasureHeights();
    /// Mirrors the view, then does what the unit asked.
    void Apply(const WindowActions& actions);
    void Mirror();
    int HeightOf(WindowHeight height) const;
    void FillTrayMenu();
    void StartVersionCheck(const VersionServer& server);
    void StartLogRead(const AnalysisPanel::ReadRequest& request);
    /// Stops a reading of the log and waits for its thread (a few milliseconds).
    void StopLogRead();

    MainWindowUnit& m_unit;
    std::shared_ptr<HttpClient> m_http;
    HistoryUnit* m_history = nullptr;
    HistoryWindow* m_historyWindow = nullptr;
    std::shared_ptr<VersionCheckJob> m_versionJob;
    std::unique_ptr<LogReadJob> m_logRead;
    qtgui::DialogUnits m_units;
    QTimer m_tick;
    QMenu* m_trayMenu = nullptr;
    QSocketNotifier* m_links = nullptr;

    int m_compactHeight = 0;
    int m_noLogHeight = 0;
    int m_fullHeight = 0;
    bool m_dragging = false;
    QPoint m_dragOffset;
    std::vector<std::string> m_shownYears;

    QCheckBox* m_holiday = nullptr;      // 1012
    QLabel* m_countdown = nullptr;       // 1016
    QLabel* m_elapsed = nullptr;         // 1009
    QLabel* m_price = nullptr;           // 1010
    QPushButton* m_startStop = nullptr;  // 1001
    QWidget* m_budgetBar = nullptr;      // the budget spent, under the price
    QPushButton* m_tariff = nullptr;     // 1024
    QWidget* m_banner = nullptr;         // 1026
    QCheckBox* m_alert = nullptr;        // 1023
    QLabel* m_alertBefore = nullptr;     // 1038
    QLineEdit* m_alertPeriod = nullptr;  // 1025
    QLabel* m_alertAfter = nullptr;      // 1037
    QCheckBox* m_checkVersion = nullptr; // 1004
    QCheckBox* m_logging = nullptr;      // 1000
    QComboBox* m_years = nullptr;        // 1002
    QComboBox* m_months = nullptr;       // 1003
    QComboBox* m_weekdays = nullptr;     // 1006
    QComboBox* m_bands = nullptr;        // 1008
    QLabel* m_totalTime = nullptr;       // 1019
    QLabel* m_chargedTime = nullptr;     // 1022
    QLabel* m_totalPrice = nullptr;      // 1011
    QCheckBox* m_short = nullptr;        // 1020
    QLineEdit* m_shortLimit = nullptr;   // 1021
};

} // namespace tarimetr
