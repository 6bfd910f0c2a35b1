#include <qtgui/TrayIcon.h>

#include <QScopeGuard>

#include <iostream>

namespace qtgui {

TrayIcon::TrayIcon(QString program, QObject* parent, std::ostream* errors)
    : QObject(parent), m_program(std::move(program)), m_errors(errors ? errors : &std::cerr)
{
    m_poll.setInterval(kTrayPollMs);
    connect(&m_poll, &QTimer::timeout, this, &TrayIcon::TryShow);
    connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        ++m_inClick;
        const auto leave = qScopeGuard([this] { --m_inClick; });
        switch (reason) {
        case QSystemTrayIcon::Trigger:
            emit Activated(Activation::Trigger);
            break;
        case QSystemTrayIcon::Context:
            emit Activated(Activation::Context);
            break;
        case QSystemTrayIcon::DoubleClick:
            emit Activated(Activation::DoubleClick);
            break;
        case QSystemTrayIcon::MiddleClick:
            emit Activated(Activation::MiddleClick);
            break;
        case QSystemTrayIcon::Unknown:
            break;
        }
    });
}

void TrayIcon::SetIcon(const QIcon& icon)
{
    m_icon.setIcon(icon);
}

void TrayIcon::SetToolTip(const QString& text)
{
    m_icon.setToolTip(text);
}

void TrayIcon::SetContextMenu(QMenu* menu)
{
    m_icon.setContextMenu(menu);
}

bool TrayIcon::ShowMessage(const QString& title, const QString& text)
{
    if (!m_icon.isVisible())
        return false;
    m_icon.showMessage(title, text);
    return true;
}

void TrayIcon::Show()
{
    m_wanted = true;
    TryShow();
}

void TrayIcon::Hide()
{
    m_wanted = false;
    m_poll.stop();
    // Hiding takes away the window that is handling the click (a menu item "Close" opened from
    // the icon, a signal while that menu is open): it happens once the click is done.
    if (m_inClick > 0) {
        QTimer::singleShot(0, this, [this] {
            if (!m_wanted)
                m_icon.hide();
        });
        return;
    }
    m_icon.hide();
}

void TrayIcon::TryShow()
{
    if (!m_wanted)
        return;
    // Without a tray host Qt shows nothing and says nothing: the user must hear it from us.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        if (!m_told) {
            *m_errors << m_program.toStdString() << ": no system tray is available; " << m_note.toStdString()
                      << std::endl;
            m_told = true;
        }
        m_poll.start();
        return;
    }
    m_poll.stop();
    m_icon.show();
}

} // namespace qtgui
