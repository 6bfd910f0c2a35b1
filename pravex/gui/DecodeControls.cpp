#include <pravex/DecodeControls.h>
#include <pravex/IniFileUnit.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>

#include <algorithm>

namespace pravex {

DecodeControls::DecodeControls(Analyzer& analyzer, DecodeRunner* runner, QMainWindow& window, QAction* before)
    : QObject(&window), Unit(analyzer, runner), m_analyzer(analyzer), m_runner(runner)
{
    Menu = new QMenu(QStringLiteral("Dekódování"), window.menuBar());
    window.menuBar()->insertMenu(before, Menu);
    Menu->setObjectName(QStringLiteral("Dekodovani"));
    Decoders1 = Menu->addAction(QStringLiteral("Dekodéry..."), this, [this] { Decoders1Click(); });
    Decoders1->setObjectName(QStringLiteral("Decoders1"));
    Decoders1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    CancelDecoding1 = Menu->addAction(QStringLiteral("Přerušit dekódování"), this, [this] { CancelDecoding1Click(); });
    CancelDecoding1->setObjectName(QStringLiteral("CancelDecoding1"));
    // Apart from what shows a result, added after this (a menu hides a separator at its end).
    Menu->addSeparator();
    Decoders1->setEnabled(runner != nullptr);

    // The status bar's three panels take its whole width, so the decoding status has a line of its
    // own: the window places it (Place) where the capture's progress bar shows during a capture.
    Status = new QLabel(&window);
    Status->setObjectName(QStringLiteral("DecodeStatus"));
    Status->hide();
    Progress = new QProgressBar(&window);
    Progress->setObjectName(QStringLiteral("DecodeProgress"));
    Progress->setRange(0, 100);
    Progress->setTextVisible(false);
    Progress->hide();

    if (runner) {
        Form = new TDecodersForm(&window);
        Form->SetCheck([this](const std::vector<DecoderRequest>& stack) {
            // The check waits for the runner's thread: what it decodes now is stopped first.
            CaptureStarting();
            return m_runner->Check(stack, m_analyzer.State.Graph);
        });
        // The runner reports on its own thread; this object takes the reports over on the window's.
        runner->SetHandlers(
            [this](std::uint64_t job, double share) {
                QMetaObject::invokeMethod(
                    this,
                    [this, job, share] {
                        Unit.Progress(job, share);
                        Mirror();
                    },
                    Qt::QueuedConnection);
            },
            [this](const DecodeOutcome& outcome) {
                QMetaObject::invokeMethod(
                    this,
                    [this, outcome] {
                        Unit.Finished(outcome);
                        Mirror();
                    },
                    Qt::QueuedConnection);
            });
    }
    Mirror();
}

DecodeControls::~DecodeControls()
{
    if (m_runner) {
        m_runner->SetHandlers({}, {});
        m_runner->Cancel();
    }
}

void DecodeControls::Decoders1Click()
{
    if (!Form)
        return;
    std::string error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto installed = m_runner->Decoders(&error);
    QApplication::restoreOverrideCursor();
    if (m_analyzer.Settings.Decoders.empty())
        if (auto problem = DecoderSetupProblem(m_analyzer.State))
            error = *problem + (error.empty() ? "" : "\n" + error);
    Form->Load(std::move(installed), CaptureLineChoices(m_analyzer), m_analyzer.Settings.Decoders, error);
    // A job stopped for the check is taken up again if the stack stays as it was.
    const bool wasRunning = Unit.View.Running;
    if (Form->exec() == QDialog::Accepted) {
        Unit.SetupChanged(Form->Stack());
    } else if (wasRunning && !Unit.View.Running) {
        Unit.CaptureChanged();
    }
    Mirror();
}

bool DecodeControls::CancelDecoding1Click()
{
    if (!Unit.View.Running)
        return false;
    Unit.CancelClick();
    Mirror();
    return true;
}

void DecodeControls::CaptureStarting()
{
    Unit.CaptureStarting();
    Mirror();
}

void DecodeControls::CaptureChanged()
{
    Unit.CaptureChanged();
    Mirror();
}

void DecodeControls::Mirror()
{
    const DecodeView& v = Unit.View;
    Status->setText(QString::fromStdString(v.Status));
    // A narrow window cuts the text short: the tip holds all of it (a failure: the whole message).
    Status->setToolTip(QString::fromStdString(v.Detail.empty() ? v.Status : v.Detail));
    Status->setVisible(!v.Status.empty());
    Progress->setValue(v.Progress);
    Progress->setVisible(v.Running);
    CancelDecoding1->setEnabled(v.Running);
}

void DecodeControls::Place(const QRect& line)
{
    const int bar = std::min(100, line.width() / 3);
    Progress->setGeometry(line.right() - bar + 1, line.top(), bar, line.height());
    Status->setGeometry(line.left(), line.top(), line.width() - bar - 8, line.height());
}

} // namespace pravex
