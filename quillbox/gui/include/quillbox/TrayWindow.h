#pragma once

#include <quillbox/ClipFolder.h>
#include <quillbox/Controller.h>
#include <quillbox/PlatformPorts.h>
#include <quillbox/SearchPopup.h>

#include <qtgui/TrayIcon.h>

#include <platform/Clipboard.h>
#include <platform/GlobalHotkeys.h>
#include <platform/PasteToFocusedWindow.h>

#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

class QAction;
class QTimer;
class QMenu;

namespace quillbox {

/// What the window reaches the desktop through; all must outlive the window.
struct TrayServices
{
    platform::Clipboard& clipboard;
    platform::GlobalHotkeys& hotkeys;
    platform::PasteToFocusedWindow& paste;
    ClipFolder& folder;
    std::function<void()> beep;
    std::ostream* errors = nullptr; ///< one-line notes for the user (std::cerr when null)
    /// False when no key can be grabbed at all (not on X11): then no key is "taken by another
    /// program", and the user has been told why already.
    bool keysPossible = true;
    /// The clipboard owner's window class (X11CopierClass on X11); null where nothing tells.
    std::function<std::string()> ownerClass = nullptr;
    /// Sets the PRIMARY selection; null where there is none.
    std::function<bool(const std::string&)> setPrimary = nullptr;
};

/// The hidden main window: it is never shown, owns the tray icon, takes the clipboard notices,
/// the hotkeys and the tray clicks, shows the menus the core builds and passes the choice back.
/// Closing it runs the shut-down sequence (the slot saved, the options written, the keys freed).
class TrayWindow final : public QWidget
{
public:
    explicit TrayWindow(TrayServices services);
    ~TrayWindow() override;

    /// The options, the keys, the store and the tray icon.
    void Start();
    /// The shut-down sequence; runs once, whoever asks first (close, quit, destruction).
    void Shutdown();
    /// Writes the slot and the options as they stand, without closing (the session is ending).
    void SaveNow();

    Controller& controller() { return m_controller; }
    SearchPopup& searchPopup() { return m_search; }
    QString TrayTip() const { return m_tip; }

    void OnTrayActivated(qtgui::TrayIcon::Activation activation);
    void OnHotkey(int id);
    void RunCommand(int command);
    /// Takes the commands of other copies (quillbox --clip 3) from `server`, which must outlive the
    /// window.
    void ServeCommands(CommandServer& server);
    /// One command line of another copy; returns the answer for it and does the rest afterwards.
    std::string OnCommandLine(const std::string& line);

    /// How a menu is shown and its choice awaited; tests replace it. Default: QMenu::exec(at).
    std::function<QAction*(QMenu& menu, QPoint at)> execMenu;
    /// How the about box is shown; tests replace it.
    std::function<void()> showAbout;
    /// How a clip is edited: the new text, or nothing when the editing was cancelled; tests replace
    /// it. Default: a ClipEditor.
    std::function<std::optional<std::string>(const std::string& what, const std::string& text)> editClip;
    /// Called with each new tray tip (a diagnostic trace).
    std::function<void(const std::string& tip)> tipChanged;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void SetTip(const std::string& tip);
    void ShowMenu(const Menu& menu, QPoint at);
    void RunMenuChoice(int command, const std::vector<std::uint64_t>& shownClips);
    void TellUnavailableKeys();
    /// A tray message, or a line on standard error without a tray.
    void TellUser(const std::string& message);
    void Act(WindowAction action);
    void ShowClipMenuAt(QPoint at);
    void TakeCaller(int fd);
    void EditChosenClip();

    TrayServices m_services;
    ClipboardOnPlatform m_clipboardPort;
    HotkeysOnPlatform m_hotkeyPort;
    DesktopOnPlatform m_desktopPort;
    Controller m_controller;
    qtgui::TrayIcon m_tray;
    SearchPopup m_search;
    QString m_tip;
    QTimer* m_pauseTimer = nullptr;
    bool m_started = false;
    bool m_shutDown = false;
};

} // namespace quillbox
