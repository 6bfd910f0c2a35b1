#pragma once

#include <tarimetr/AnalysisPanel.h>
#include <tarimetr/HttpClient.h>
#include <tarimetr/LogFile.h>
#include <tarimetr/QtPrompts.h>
#include <tarimetr/Settings.h>
#include <tarimetr/Stopwatch.h>
#include <tarimetr/TrayIcon.h>

#include <platform/OpenUrl.h>
#include <platform/Sound.h>

#include <qtgui/DialogUnits.h>

#include <QDialog>
#include <QTimer>

#include <future>
#include <optional>

class QCheckBox;
class QIcon;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarimetr {

/// The program's icon, drawn (the window's picture and the tray's).
QIcon TarimetrIcon();

/// What the window works on; everything outlives the window.
struct MainDialogParts
{
    TarimetrSettings& settings;
    Stopwatch& stopwatch;
    AnalysisPanel& analysis;
    TrayIcon& tray;
    const Clock& clock;
    TarimetrPrompts& prompts;
    FileChooser& files;
    LogFile& log;
    HttpClient& http;
    platform::Sound& sound;
    platform::OpenUrl& urls;
};

/// The main window HLAVNIDIALOG: a borderless strip on top of all windows at the top edge of the
/// screen that unfolds into the settings and the log analysis. Controls carry their dialog ids as
/// object names ("c1001").
class MainDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MainDialog(MainDialogParts parts, QWidget* parent = nullptr);
    ~MainDialog() override;

    int compactHeight() const { return m_compactHeight; }
    int noLogHeight() const { return m_noLogHeight; }
    int fullHeight() const { return m_fullHeight; }
    int openHeight() const { return m_openHeight; }
    bool unfolded() const { return m_unfolded; }

    /// The dialog rectangle of a control in pixels of the window's font.
    const qtgui::DialogUnits& Units() const { return m_units; }

    /// One tick of the stopwatch (the window's timer calls it every 250 ms while a connection runs).
    void Tick();
    /// A left click on the tray icon and every alert: on top again, neither moved nor sized.
    void BringToTop();

    /// True while a version check runs off the window's thread.
    bool VersionCheckPending() const { return m_versionCheck.valid(); }

    static constexpr int kTickMs = 250;

public slots:
    /// The close box, Esc, "X" and a termination signal: a running connection is stopped first.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void BuildControls();
    void InitMainWindow();

    void StartStopClicked();
    void StartConnection();
    void StopConnection();
    void ShowReadOuts();
    void ShowRunningState();

    void ToggleUnfold();
    void ResizeForLogging(bool on);
    void ToggleLogging();
    void ToggleAlert();
    bool ChooseAlertSound();
    void SetAlertPeriodLabels(std::uint32_t minutes);
    std::uint32_t ReadAlertPeriod();
    std::uint32_t ReadNumber(const QLineEdit* edit) const;

    void OpenTariffDialog();
    void OpenBillingPeriodDialog();
    void OpenWebPage(const char* path);
    void OpenMailLink();

    // The analysis panel.
    void PostAnalyse();
    void Analyse();
    void ShowTotals();
    void ReadListPositions();
    void RefillYearList();
    void SelectMonthInLists();
    void LoadLogAndShow();
    void ReloadLog();
    void HandleLoadFailureAtStart();

    void StartVersionCheck();
    void FinishVersionCheck();

    MainDialogParts m_parts;
    qtgui::DialogUnits m_units;
    QTimer m_tick;
    std::future<int> m_versionCheck;
    bool m_versionBusy = false; ///< from the start of a check until its result has been handled

    int m_compactHeight = 0;
    int m_noLogHeight = 0;
    int m_fullHeight = 0;
    int m_openHeight = 0;
    bool m_unfolded = false;
    bool m_dragging = false;
    QPoint m_dragOffset;
    bool m_analysePosted = false;

    QCheckBox* m_holiday = nullptr;      // 1012
    QLabel* m_countdown = nullptr;       // 1016
    QLabel* m_elapsed = nullptr;         // 1009
    QLabel* m_price = nullptr;           // 1010
    QPushButton* m_startStop = nullptr;  // 1001
    QPushButton* m_tariff = nullptr;     // 1024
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
    QString m_greeting;
};

} // namespace tarimetr
