/*
 * Runs the hidden window that connects the Qt tray, the menus, the search popup and the command
 * socket to the core Controller. The constructor wires the platform services into the three ports
 * and the ports into the controller. It then points the tray, hotkey, popup and pause-timer
 * callbacks at window methods. Each entry point checks m_shutDown and turns the controller's
 * answer into a WindowAction, which Act carries out. Start must run before Shutdown or SaveNow
 * does anything, and Shutdown runs only once.
 */
#include <quillbox/TrayWindow.h>

#include <quillbox/ClipEditor.h>
#include <quillbox/QtMenus.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSocketNotifier>
#include <QTime>
#include <QTimer>

#include <memory>

#include <unistd.h>

#include <iostream>

namespace quillbox {

namespace {

/// A clipboard board with a sheet on it, drawn so that no image file has to travel with the program.
QIcon TrayPicture()
{
    QIcon icon;
    // Each size is drawn on the same 16-unit grid: at 24 pixels the unit is 1.5, so the board
    // spans from 3 to 21 pixels across.
    for (const int size : {16, 22, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal unit = size / 16.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x8a, 0x5a, 0x2b));
        painter.drawRoundedRect(QRectF(2 * unit, 1.5 * unit, 12 * unit, 14 * unit), unit, unit);
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(3.5 * unit, 3.5 * unit, 9 * unit, 10.5 * unit));
        painter.setBrush(QColor(0x50, 0x50, 0x50));
        painter.drawRect(QRectF(5.5 * unit, 0.5 * unit, 5 * unit, 2.5 * unit));
        painter.setPen(QPen(QColor(0x30, 0x60, 0xb0), unit));
        for (int line = 0; line < 3; ++line)
            painter.drawLine(QPointF(5 * unit, (6.5 + 2.5 * line) * unit),
                             QPointF(11 * unit, (6.5 + 2.5 * line) * unit));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

// Members are built in declaration order. The ports take references from m_services and the
// controller takes the ports, so the member order in the header must be kept. The lambdas run only
// after construction has finished.
TrayWindow::TrayWindow(TrayServices services)
    : m_services(std::move(services)),
      m_clipboardPort(
          m_services.clipboard, [this] { m_controller.store.OnClipboardChanged(); },
          [this](const ClipboardOffer& offer) { m_controller.store.OnClipboardOffer(offer); }),
      m_hotkeyPort(m_services.hotkeys),
      m_desktopPort(
          m_services.paste, [this] { m_services.beep(); }, [this](const std::string& tip) { SetTip(tip); },
          [this](const std::string& message) { TellUser(message); }),
      m_controller(m_clipboardPort, m_desktopPort, m_hotkeyPort, m_services.folder),
      m_tray(QStringLiteral("quillbox"), this, m_services.errors),
      m_search(m_controller.picker, [this](const PickerRow& row) {
          // A row chosen during the shut-down is dropped.
          if (!m_shutDown)
              m_controller.PickerChosen(row);
      })
{
    setWindowTitle(QString::fromUtf8(Controller::kWindowTitle));
    // QMenu::exec runs its own event loop and returns the triggered action, or null when the menu
    // is dismissed.
    execMenu = [](QMenu& menu, QPoint at) { return menu.exec(at); };
    showAbout = [this] {
        QMessageBox box(QMessageBox::Information, QString::fromUtf8(Controller::kAboutTitle),
                        QString::fromUtf8(Controller::kAboutText), QMessageBox::Ok);
        box.exec();
    };
    m_tray.SetMissingTrayNote(
        QStringLiteral("the hotkeys, the slot keys and the clip capture work without the tray icon"));
    m_tray.SetIcon(TrayPicture());
    connect(&m_tray, &qtgui::TrayIcon::Activated, this,
            [this](qtgui::TrayIcon::Activation activation) { OnTrayActivated(activation); });
    m_services.hotkeys.SetActivated([this](int id) { OnHotkey(id); });
    // The dialog is modal through exec(); show() and activateWindow() first bring it to the front
    // so that it gets the keys.
    editClip = [](const std::string& what, const std::string& text) -> std::optional<std::string> {
        ClipEditor editor(QString::fromStdString(what), QString::fromStdString(text));
        editor.show();
        editor.activateWindow();
        if (editor.exec() != QDialog::Accepted)
            return std::nullopt;
        return editor.Text().toStdString();
    };
    m_search.removeChosen = [this] {
        if (m_shutDown)
            return;
        m_controller.PickerDelete();
        m_search.Mirror();
    };
    m_search.pinChosen = [this] {
        if (m_shutDown)
            return;
        m_controller.PickerTogglePin();
        m_search.Mirror();
    };
    // The editor takes the focus, which a popup cannot give up while it grabs the keys: the
    // picker closes, and opens again once the text is saved or the editing cancelled.
    m_search.editChosen = [this] { QTimer::singleShot(0, this, [this] { EditChosenClip(); }); };
    // When these functions are null, the port's OwnerClass returns an empty string and SetPrimary
    // returns false.
    m_clipboardPort.ownerClass = m_services.ownerClass;
    m_clipboardPort.setPrimary = m_services.setPrimary;
    m_pauseTimer = new QTimer(this);
    m_pauseTimer->setSingleShot(true);
    // When the single-shot timer fires, the pause ends by running the resume command, just as if
    // it had been chosen from a menu.
    connect(m_pauseTimer, &QTimer::timeout, this, [this] { RunCommand(kCmdResumeCapture); });
}

TrayWindow::~TrayWindow()
{
    // The callback is cleared after the shut-down so that no hotkey reaches a destroyed window.
    Shutdown();
    m_services.hotkeys.SetActivated(nullptr);
}

void TrayWindow::Start()
{
    // A second call to Start is ignored.
    if (m_started)
        return;
    m_started = true;
    SetTip(Controller::kWindowTitle);
    m_tray.Show();
    m_controller.Start();
    // Reports any unavailable-keys notice the controller holds once it has started.
    TellUnavailableKeys();
}

void TrayWindow::Shutdown()
{
    // Does nothing before Start, and a second call does nothing either.
    if (!m_started || m_shutDown)
        return;
    m_shutDown = true;
    // The popup is closed first; its hideEvent closes the picker while the controller is still
    // running.
    m_search.close();
    m_controller.Shutdown();
    m_tray.Hide();
}

void TrayWindow::SaveNow()
{
    if (!m_started || m_shutDown)
        return;
    // Only the current slot is saved here.
    m_controller.store.SaveSlot(m_controller.store.currentSlot);
    WriteOptions(m_services.folder, m_controller.CurrentOptions());
}

void TrayWindow::closeEvent(QCloseEvent* event)
{
    Shutdown();
    event->accept();
    // Closing the hidden window also ends the application's event loop.
    QCoreApplication::quit();
}

void TrayWindow::SetTip(const std::string& tip)
{
    m_tip = QString::fromStdString(tip);
    m_tray.SetToolTip(m_tip);
    if (tipChanged)
        tipChanged(tip);
}

void TrayWindow::ShowMenu(const Menu& menu, QPoint at)
{
    const std::unique_ptr<QMenu> shown = BuildQMenu(menu);
    // Clips may be captured while the menu is open; the choice is of the clip that was shown.
    const std::vector<std::uint64_t> clips = m_controller.ShownClips();
    // execMenu blocks in the menu's own loop; anything, including a shut-down, can happen before
    // it returns.
    const int command = CommandOf(execMenu(*shown, at));
    if (command != kCmdNothing)
        RunMenuChoice(command, clips);
}

void TrayWindow::RunMenuChoice(int command, const std::vector<std::uint64_t>& shownClips)
{
    // Guards against a shut-down that happened while the menu was open.
    if (m_shutDown)
        return;
    Act(m_controller.OnMenuChoice(command, shownClips));
    TellUnavailableKeys();
}

void TrayWindow::OnTrayActivated(qtgui::TrayIcon::Activation activation)
{
    if (m_shutDown)
        return;
    if (activation == qtgui::TrayIcon::Activation::Trigger) {
        // Trigger shows the clip menu only when the controller offers one; Context always shows
        // the main menu.
        if (const std::optional<Menu> menu = m_controller.TrayClipMenu())
            ShowMenu(*menu, QCursor::pos());
    } else if (activation == qtgui::TrayIcon::Activation::Context) {
        ShowMenu(m_controller.MainMenu(), QCursor::pos());
    }
}

void TrayWindow::OnHotkey(int id)
{
    if (!m_shutDown)
        Act(m_controller.OnHotkey(id));
}

void TrayWindow::RunCommand(int command)
{
    if (m_shutDown)
        return;
    Act(m_controller.OnCommand(command));
    TellUnavailableKeys();
}

void TrayWindow::ServeCommands(CommandServer& server)
{
    if (server.Descriptor() < 0)
        return;
    // The window owns the notifier; server is captured by reference, so it must outlive the
    // window.
    auto* notifier = new QSocketNotifier(server.Descriptor(), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, &server] {
        // Accepts until Accept returns a negative value, so every caller queued when the socket
        // became readable is taken.
        for (int fd = server.Accept(); fd >= 0; fd = server.Accept())
            TakeCaller(fd);
    });
}

void TrayWindow::TakeCaller(int fd)
{
    // Each caller is read as its bytes come, never waited for: a caller that sends nothing is
    // dropped after a short while and the window goes on meanwhile.
    constexpr int kCallerBoundMs = 2000;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    auto reader = std::make_shared<CommandReader>();
    // finish disables and deletes the notifier and closes the descriptor. It runs when a full line
    // or the end arrives, or when the time bound expires.
    const auto finish = [notifier, fd] {
        notifier->setEnabled(false);
        notifier->deleteLater();
        ::close(fd);
    };
    // Waiting keeps the caller open for more bytes; a Line gets a reply and is then closed, and
    // Ended is closed without a reply.
    connect(notifier, &QSocketNotifier::activated, this, [this, reader, fd, finish] {
        switch (reader->ReadFrom(fd)) {
        case CommandReader::State::Waiting:
            return;
        case CommandReader::State::Line:
            SendReply(fd, OnCommandLine(reader->Text()));
            break;
        case CommandReader::State::Ended:
            break;
        }
        finish();
    });
    // The timer's context is the notifier, so once finish has deleted the notifier the timer no
    // longer fires, and fd is closed only once.
    QTimer::singleShot(kCallerBoundMs, notifier, finish);
}

std::string TrayWindow::OnCommandLine(const std::string& line)
{
    // Callers during the shut-down get an error reply, and no command is run.
    if (m_shutDown)
        return "error quillbox is closing";
    const std::optional<InstanceCommand> command = ParseCommand(line);
    if (!command)
        return "error the command is not understood";
    const CommandAnswer answer = m_controller.OnInstanceCommand(*command);
    // A menu or the picker runs a loop of its own: the caller has its answer before that.
    if (answer.action != WindowAction::None) {
        // Deferred to the event loop so the reply goes out before a menu or the picker blocks; the
        // action is dropped if a shut-down comes first.
        QTimer::singleShot(0, this, [this, action = answer.action] {
            if (!m_shutDown)
                Act(action);
        });
    }
    return answer.reply;
}

void TrayWindow::EditChosenClip()
{
    // Posted from the popup's Ctrl+E, so the picker may have closed, or the window shut down, in
    // between.
    if (m_shutDown || !m_search.isVisible())
        return;
    // Taken before the popup closes, because closing the popup closes the picker and releases its
    // rows.
    const std::optional<std::pair<PickerRow, std::string>> clip = m_controller.PickerEditText();
    if (!clip)
        return;
    m_search.close();
    // For example, slot 2 and clip 5 give "Slot 2, clip 5" as the text passed to the editor.
    const std::string what = "Slot " + std::to_string(clip->first.slot) + ", clip " + std::to_string(clip->first.k);
    const std::optional<std::string> edited = editClip(what, clip->second);
    // editClip runs a modal loop; a shut-down during that loop ends the edit here without saving.
    if (m_shutDown)
        return;
    // A cancelled edit saves nothing and shows no message; only a save that PickerSaveEdit refuses
    // is reported.
    if (edited && !m_controller.PickerSaveEdit(clip->first, *edited))
        TellUser("The clip changed while it was being edited; the edited text was not saved.");
    // Runs the search command afterwards, whether the text was saved, refused or the editing
    // cancelled.
    Act(m_controller.OnCommand(kCmdSearch));
}

void TrayWindow::ShowClipMenuAt(QPoint at)
{
    const std::optional<Menu> menu = m_controller.HotkeyClipMenu();
    if (!menu)
        return;
    const std::unique_ptr<QMenu> shown = BuildQMenu(*menu);
    // The shown clips are taken before exec, as in ShowMenu, so that the choice refers to the
    // clips on display.
    const std::vector<std::uint64_t> clips = m_controller.ShownClips();
    const int command = CommandOf(execMenu(*shown, at));
    if (command != kCmdNothing)
        RunMenuChoice(command, clips);
}

void TrayWindow::Act(WindowAction action)
{
    switch (action) {
    case WindowAction::None:
        break;
    case WindowAction::ShowAbout:
        showAbout();
        break;
    case WindowAction::Close:
        // Posted, not done here: the menu and the tray icon's click are still on the stack, and
        // the shut-down takes the icon away.
        QTimer::singleShot(0, this, [this] { close(); });
        break;
    case WindowAction::ShowSearchPicker:
        m_search.PopUp(QCursor::pos());
        break;
    case WindowAction::ShowHotkeyClipMenu:
        if (const std::optional<Menu> menu = m_controller.HotkeyClipMenu()) {
            const std::unique_ptr<QMenu> shown = BuildQMenu(*menu);
            const QScreen* screen = QGuiApplication::primaryScreen();
            // Without a screen the rectangle is empty, and the position then depends on the menu
            // size alone.
            const QRect area = screen != nullptr ? screen->geometry() : QRect();
            const std::vector<std::uint64_t> clips = m_controller.ShownClips();
            // sizeHint is used because the menu has no size until it is shown; it places the
            // menu's right edge on the screen's right edge.
            const int command = CommandOf(execMenu(*shown, HotkeyMenuPosition(area, shown->sizeHint())));
            if (command != kCmdNothing)
                RunMenuChoice(command, clips);
        }
        break;
    case WindowAction::PauseCapture: {
        // For example, with kPauseMinutes at 15, ms is 900000, so a pause started at 14:50 is
        // labelled "15:05", and the timer then resumes capture.
        const int ms = Controller::kPauseMinutes * 60 * 1000;
        m_controller.store.PauseCapture(
            QTime::currentTime().addMSecs(ms).toString(QStringLiteral("HH:mm")).toStdString());
        m_pauseTimer->start(ms);
        break;
    }
    case WindowAction::ShowClipMenuAtMouse:
        ShowClipMenuAt(QCursor::pos());
        break;
    }
}

void TrayWindow::TellUnavailableKeys()
{
    const std::optional<std::string> notice = m_controller.keys.TakeUnavailableNotice();
    // The notice is taken, and so cleared, even when it is not shown because no key can be
    // grabbed.
    if (notice && m_services.keysPossible)
        TellUser(*notice);
}

void TrayWindow::TellUser(const std::string& message)
{
    // When ShowMessage returns false no tray message was shown, so the line goes to the configured
    // stream or to std::cerr.
    if (!m_tray.ShowMessage(QString::fromUtf8(Controller::kWindowTitle), QString::fromStdString(message))) {
        std::ostream& errors = m_services.errors != nullptr ? *m_services.errors : std::cerr;
        errors << "quillbox: " << message << std::endl;
    }
}

} // namespace quillbox
