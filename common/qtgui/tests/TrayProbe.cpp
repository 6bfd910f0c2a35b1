// A small windowed program for the end-to-end test of AppStart and TrayIcon on a real X server:
// it reports on stdout what happens to its lock, its tray icon and its window.
#include <qtgui/AppStart.h>
#include <qtgui/TrayIcon.h>

#include <QMessageBox>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <iostream>

namespace {

class ProbeWindow : public QWidget
{
protected:
    void closeEvent(QCloseEvent* event) override
    {
        std::cout << "closed" << std::endl;
        QWidget::closeEvent(event);
    }
};

const char* Name(platform::SingleInstance::Result result)
{
    switch (result) {
    case platform::SingleInstance::Result::Acquired:
        return "Acquired";
    case platform::SingleInstance::Result::HeldByAnother:
        return "HeldByAnother";
    case platform::SingleInstance::Result::Failed:
        break;
    }
    return "Failed";
}

const char* Name(qtgui::TrayIcon::Activation activation)
{
    switch (activation) {
    case qtgui::TrayIcon::Activation::Trigger:
        return "Trigger";
    case qtgui::TrayIcon::Activation::Context:
        return "Context";
    case qtgui::TrayIcon::Activation::DoubleClick:
        return "DoubleClick";
    case qtgui::TrayIcon::Activation::MiddleClick:
        break;
    }
    return "MiddleClick";
}

} // namespace

int main(int argc, char** argv)
{
    qtgui::AppStart start(argc, argv, QStringLiteral("trayprobe"));
    const auto lock = start.LockSingleInstance();
    std::cout << "lock " << Name(lock) << std::endl;
    if (lock != platform::SingleInstance::Result::Acquired)
        return 3;

    ProbeWindow window;
    window.setWindowTitle(QStringLiteral("probe window"));
    window.resize(200, 100);
    window.show();
    start.CloseOnSignal(window);
    // A save may have to tell of a failure; with the display gone its message must not wait.
    start.OnDisplayGone([&window] {
        std::cout << "display gone" << std::endl;
        QMessageBox::warning(&window, QStringLiteral("probe"), QStringLiteral("cannot save"));
        std::cout << "saved" << std::endl;
    });

    qtgui::TrayIcon tray(QStringLiteral("trayprobe"));
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkGreen);
    tray.SetIcon(QIcon(pixmap));
    tray.SetToolTip(QStringLiteral("trayprobe"));
    QObject::connect(&tray, &qtgui::TrayIcon::Activated, [&tray](qtgui::TrayIcon::Activation activation) {
        std::cout << Name(activation) << std::endl;
        // As a program's "close" item does from the icon's own menu: the icon goes while its click
        // is still being handled.
        if (activation == qtgui::TrayIcon::Activation::Context) {
            tray.Hide();
            std::cout << "hidden" << std::endl;
        }
    });
    tray.Show();

    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (tray.IsVisible()) {
            std::cout << "shown" << std::endl;
            watch.stop();
        }
    });
    watch.start(100);

    const int result = QApplication::exec();
    std::cout << "exit " << result << std::endl;
    return result;
}
