#include <pravex/DecodeControls.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>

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
    Decoders1->setEnabled(runner != nullptr);

    Status = new QLabel(window.statusBar());
    Status->setObjectName(QStringLiteral("DecodeStatus"));
    Progress = new QProgressBar(window.statusBar());
    Progress->setObjectName(QStringLiteral("DecodeProgress"));
    Progress->setRange(0, 100);
    Progress->setMaximumWidth(100);
    Progress->setTextVisible(false);
    window.statusBar()->addPermanentWidget(Status);
    window.statusBar()->addPermanentWidget(Progress);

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
    Status->setToolTip(QString::fromStdString(v.Detail));
    Status->setVisible(!v.Status.empty());
    Progress->setValue(v.Progress);
    Progress->setVisible(v.Running);
    CancelDecoding1->setEnabled(v.Running);
}

} // namespace pravex
