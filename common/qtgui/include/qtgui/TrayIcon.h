#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>

#include <ostream>

class QMenu;

namespace qtgui {

/// The program's icon in the notification area. Where the desktop has no tray, Show() says so in
/// one line on the error stream and the program goes on without the icon; a tray that appears
/// later is noticed within a few seconds and the icon shows up then.
class TrayIcon final : public QObject
{
    Q_OBJECT

public:
    enum class Activation {
        Trigger, ///< left click
        Context, ///< right click
        DoubleClick,
        MiddleClick,
    };

    /// `program` starts the line about a missing tray; `errors` receives it (std::cerr by default).
    explicit TrayIcon(QString program, QObject* parent = nullptr, std::ostream* errors = nullptr);

    /// What the line about a missing tray says after "no system tray is available; " (by default
    /// that the window stays usable without its tray icon).
    void SetMissingTrayNote(const QString& note) { m_note = note; }

    void SetIcon(const QIcon& icon);
    void SetToolTip(const QString& text);
    /// The menu a right click opens (not owned; nullptr for none).
    void SetContextMenu(QMenu* menu);

    /// A balloon message from the icon; false when there is no tray to show it.
    bool ShowMessage(const QString& title, const QString& text);

    /// Shows the icon now or, without a tray, as soon as one appears.
    void Show();
    /// Takes the icon away; asked while its own click is being handled, once that is over.
    void Hide();

    /// The icon is in a tray now.
    bool IsVisible() const { return m_icon.isVisible(); }

    /// How often a missing tray is looked for again.
    static constexpr int kTrayPollMs = 3000;

signals:
    void Activated(qtgui::TrayIcon::Activation activation);

private:
    void TryShow();

    QString m_program;
    QString m_note = QStringLiteral("the window stays usable without its tray icon");
    std::ostream* m_errors;
    QSystemTrayIcon m_icon;
    QTimer m_poll;
    bool m_wanted = false;
    bool m_told = false;
    int m_inClick = 0; ///< Activated handlers running (a menu they open runs inside them)
};

} // namespace qtgui
