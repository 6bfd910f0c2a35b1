/*
 * Shows four tabs of settings (port, sampling, view and trigger) whose controls map to the fields
 * of GeneralFormValues. At every non-spontaneous show, FormShow fills them through LoadGeneralForm
 * from m_analyzer.Settings. Values reads them back, and FormClose passes them with the result to
 * CloseGeneralForm, keeping the returned actions only on accept. Run sets m_inModalLoop around
 * exec and calls FormClose afterwards, while done calls it only outside exec, so each close
 * reaches FormClose once. The trigger sources that are enabled follow the input mode already in
 * force.
 */
#include <pravex/TGeneralForm.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pravex {

namespace {

// These two arrays and kShiftNames with kShiftCaptions are read by index up to the size of
// kBufferSizes or kShiftSteps, so each must have at least that many entries.
const char* const kBufferNames[] = {"buffer1e5", "buffer2e5", "buffer5e5", "buffer1e6",
                                    "buffer2e6", "buffer5e6", "buffer1e7"};
const char* const kBufferCaptions[] = {"100.000",   "200.000",   "500.000",   "1.000.000",
                                       "2.000.000", "5.000.000", "10.000.000"};
const char* const kShiftNames[] = {"Posuv5", "Posuv10", "Posuv25", "Posuv50"};
const char* const kShiftCaptions[] = {"5%", "10%", "25%", "50%"};

template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

/// Checks the button of `id` in an exclusive group, or none when there is no such button.
void CheckInGroup(QButtonGroup* group, std::optional<int> id)
{
    QAbstractButton* button = id ? group->button(*id) : nullptr;
    if (button != nullptr) {
        button->setChecked(true);
        return;
    }
    // An exclusive group will not uncheck its last checked button, so exclusivity is lifted for a
    // moment to clear them all.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

std::optional<int> CheckedInGroup(const QButtonGroup* group)
{
    const int id = group->checkedId();
    // checkedId is -1 when no button is checked, and that becomes nullopt.
    return id < 0 ? std::nullopt : std::optional<int>(id);
}

/// A small picture of a falling or rising edge, drawn beside its box.
QLabel* EdgePicture(bool falling, const char* name)
{
    QPixmap picture(26, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::black, 1));
    // The y axis grows downward, so the high level at y = 2 is near the top; both edges switch at
    // x = 12.
    const int high = 2;
    const int low = 13;
    const int first = falling ? high : low;
    const int second = falling ? low : high;
    painter.drawLine(1, first, 12, first);
    painter.drawLine(12, first, 12, second);
    painter.drawLine(12, second, 24, second);
    // The arrow on the edge says which way it goes.
    const int tip = falling ? 10 : 5;
    const int dir = falling ? -1 : 1;
    // For a falling edge the strokes run from y = 10 up to y = 8, a head pointing down; for a
    // rising edge they run from y = 5 down to y = 7, pointing up.
    painter.drawLine(12, tip, 10, tip + 2 * dir);
    painter.drawLine(12, tip, 14, tip + 2 * dir);
    painter.end();
    auto* label = Named(new QLabel, name);
    label->setPixmap(picture);
    return label;
}

} // namespace

TSpinEdit::TSpinEdit(const SpinRange& range, QWidget* parent) : QSpinBox(parent), m_range(range)
{
    setRange(range.Min, range.Max);
    setSingleStep(range.Step);
    // A MaxDigits of zero or less leaves the text length unlimited.
    if (range.MaxDigits > 0)
        lineEdit()->setMaxLength(range.MaxDigits);
}

void TSpinEdit::fixup(QString& input) const
{
    // Qt calls fixup on text it cannot accept, and this replaces that text with the value
    // SpinValueFromText derives from it under the same range.
    input = QString::number(SpinValueFromText(input.toStdString(), m_range));
}

TGeneralForm::TGeneralForm(Analyzer& analyzer, GeneralCloseEffects& effects, QWidget* parent)
    : QDialog(parent), m_analyzer(analyzer), m_effects(effects)
{
    setObjectName(QStringLiteral("GeneralForm"));
    setWindowTitle(QStringLiteral("Obecná nastavení..."));

    // The tab order must match GeneralTab, because BitBtn2Click casts the current index to it.
    m_tabs = Named(new QTabWidget, "PageControl1");
    m_tabs->addTab(MakePortTab(), QStringLiteral("Port"));
    m_tabs->addTab(MakeSamplingTab(), QStringLiteral("Vzorkování"));
    m_tabs->addTab(MakeViewTab(), QStringLiteral("Zobrazení"));
    m_tabs->addTab(MakeTriggerTab(), QStringLiteral("Trigger"));
    m_tabs->setCurrentIndex(static_cast<int>(kFirstGeneralTab));

    auto* defaults = Named(new QPushButton(QStringLiteral("Výchozi")), "BitBtn2");
    auto* cancel = Named(new QPushButton(QStringLiteral("Storno")), "StornoBt");
    auto* ok = Named(new QPushButton(QStringLiteral("O.K.")), "OKBt");
    ok->setDefault(true);
    connect(defaults, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QVBoxLayout;
    // A space as tall as the tab bar lines the first button up with the top of the pages.
    buttons->addSpacing(m_tabs->tabBar()->sizeHint().height());
    buttons->addWidget(defaults);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);
    // The dialog is fixed at its natural size.
    setFixedSize(sizeHint());
}

QWidget* TGeneralForm::MakePortTab()
{
    auto* page = Named(new QWidget, "PortTab");
    auto* port = Named(new QGroupBox(QStringLiteral("Port")), "PortGroup");
    // Radio buttons that share a parent are exclusive by default, so no button group is needed for
    // these pairs.
    m_lpt1r = Named(new QRadioButton(QStringLiteral("LPT 1")), "lpt1r");
    m_lpt2r = Named(new QRadioButton(QStringLiteral("LPT 2")), "lpt2r");
    auto* portLayout = new QVBoxLayout(port);
    portLayout->addWidget(m_lpt1r);
    portLayout->addWidget(m_lpt2r);

    auto* input = Named(new QGroupBox(QStringLiteral("Vstup")), "InputGroup");
    m_dataLinks = Named(new QRadioButton(QStringLiteral("Datové linky (8)")), "DataLinks");
    m_statusLinks = Named(new QRadioButton(QStringLiteral("Stavové linky (5)")), "StatusLinks");
    auto* inputLayout = new QVBoxLayout(input);
    inputLayout->addWidget(m_dataLinks);
    inputLayout->addWidget(m_statusLinks);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(port);
    layout->addWidget(input);
    layout->addStretch(1);
    return page;
}

QWidget* TGeneralForm::MakeSamplingTab()
{
    auto* page = Named(new QWidget, "SamplingTab");
    auto* sizes = Named(new QGroupBox(QStringLiteral("Velikost bufferu")), "BufferGroup");
    auto* sizesLayout = new QVBoxLayout(sizes);
    m_buffers = new QButtonGroup(this);
    for (int i = 0; i < static_cast<int>(kBufferSizes.size()); ++i) {
        auto* button = Named(new QRadioButton(QString::fromLatin1(kBufferCaptions[i])), kBufferNames[i]);
        // A button's id is its index in kBufferSizes, which Values and SetValues both rely on.
        m_buffers->addButton(button, i);
        sizesLayout->addWidget(button);
    }

    auto* delay = Named(new QGroupBox(QStringLiteral("Zpoždění")), "DelayGroup");
    m_spinEdit3 = Named(new TSpinEdit(kDelayRange), "SpinEdit3");
    auto* delayLayout = new QVBoxLayout(delay);
    delayLayout->addWidget(m_spinEdit3);
    delayLayout->addStretch(1);

    auto* layout = new QHBoxLayout(page);
    layout->addWidget(sizes, 1, Qt::AlignTop);
    layout->addWidget(delay, 1, Qt::AlignTop);
    return page;
}

QWidget* TGeneralForm::MakeViewTab()
{
    auto* page = Named(new QWidget, "ViewTab");
    auto* shift = Named(new QGroupBox(QStringLiteral("Posuv")), "ShiftGroup");
    auto* shiftLayout = new QVBoxLayout(shift);
    m_shifts = new QButtonGroup(this);
    for (int i = 0; i < static_cast<int>(kShiftSteps.size()); ++i) {
        auto* button = Named(new QRadioButton(QString::fromLatin1(kShiftCaptions[i])), kShiftNames[i]);
        m_shifts->addButton(button, i);
        shiftLayout->addWidget(button);
    }

    auto* multiply = Named(new QGroupBox(QStringLiteral("Násobnost kreslení")), "MultiplyGroup");
    m_spinEdit1 = Named(new TSpinEdit(kMultiplyRange), "SpinEdit1");
    (new QVBoxLayout(multiply))->addWidget(m_spinEdit1);

    auto* marks = Named(new QGroupBox(QStringLiteral("Počet čas. značek")), "TimeMarksGroup");
    m_spinEdit2 = Named(new TSpinEdit(kTimeMarksRange), "SpinEdit2");
    (new QVBoxLayout(marks))->addWidget(m_spinEdit2);

    m_showProgressBarCB = Named(new QCheckBox(QStringLiteral("Zobrazovat průběh vzorkování")), "ShowProgressBarCB");
    auto* note = Named(new QLabel(QStringLiteral("( může zkreslit vlastní vzorkování ! )")), "ProgressNote");

    auto* spins = new QVBoxLayout;
    spins->addWidget(multiply);
    spins->addWidget(marks);
    auto* top = new QHBoxLayout;
    top->addWidget(shift, 1);
    top->addLayout(spins, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(m_showProgressBarCB);
    layout->addWidget(note);
    layout->addStretch(1);
    return page;
}

QWidget* TGeneralForm::MakeTriggerTab()
{
    auto* page = Named(new QWidget, "TriggerTab");
    m_triggeron = Named(new QCheckBox(QStringLiteral("Trigger zapnout")), "triggeron");
    connect(m_triggeron, &QCheckBox::toggled, this, [this] { triggeronClick(); });

    auto* sources = Named(new QGroupBox(QStringLiteral("Zdroj triggeru")), "SourceGroup");
    auto* sourcesLayout = new QGridLayout(sources);
    m_sources = new QButtonGroup(this);
    for (int line = 7; line >= 0; --line) {
        const QByteArray name = "Triggerd" + QByteArray::number(line);
        auto* button = Named(new QRadioButton(QString::fromStdString(DataLineName(line))), name.constData());
        m_sources->addButton(button, line);
        // m_sourceButtons is indexed by line, which FormShow and triggeronClick both use.
        m_sourceButtons[static_cast<std::size_t>(line)] = button;
        const int index = 7 - line;
        sourcesLayout->addWidget(button, index % 5, index / 5);
    }
    auto* any = Named(new QRadioButton(QStringLiteral("cokoliv")), "TriggerAll");
    // triggeronClick walks ids 0 through kAnySource, so every id in that range needs a button
    // here.
    m_sources->addButton(any, kAnySource);
    m_sourceButtons[kAnySource] = any;
    sourcesLayout->addWidget(any, 3, 1);

    auto* edges = Named(new QGroupBox(QStringLiteral("Typ triggeru")), "EdgeGroup");
    m_fall = Named(new QCheckBox, "fall");
    m_rise = Named(new QCheckBox, "rise");
    // Only the user's clicks run the rule; loading the controls must not.
    connect(m_fall, &QCheckBox::clicked, this, [this] { fallClick(); });
    connect(m_rise, &QCheckBox::clicked, this, [this] { riseClick(); });
    auto* edgesLayout = new QGridLayout(edges);
    edgesLayout->addWidget(m_fall, 0, 0);
    edgesLayout->addWidget(EdgePicture(true, "fallPicture"), 0, 1);
    edgesLayout->addWidget(m_rise, 1, 0);
    edgesLayout->addWidget(EdgePicture(false, "risePicture"), 1, 1);
    // The empty stretching column keeps the boxes and pictures to the left.
    edgesLayout->setColumnStretch(2, 1);

    m_pretrigger = Named(new TSpinEdit(kPreTriggerRange), "pretrigger");
    m_timeout = Named(new TSpinEdit(kTimeOutRange), "timeout");
    auto* limits = new QGridLayout;
    limits->addWidget(Named(new QLabel(QStringLiteral("Pre-trigger:")), "PreTriggerLabel"), 0, 0);
    limits->addWidget(m_pretrigger, 0, 1);
    limits->addWidget(Named(new QLabel(QStringLiteral("% velikosti bufferu")), "PreTriggerUnit"), 0, 2);
    limits->addWidget(Named(new QLabel(QStringLiteral("Časové omezení [s] :")), "TimeOutLabel"), 1, 0);
    limits->addWidget(m_timeout, 1, 1);
    limits->setColumnStretch(3, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(edges);
    right->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(sources, 1);
    middle->addLayout(right, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_triggeron);
    layout->addLayout(middle);
    layout->addLayout(limits);
    layout->addStretch(1);
    return page;
}

bool TGeneralForm::Open()
{
    // Passes reallocate = true to CloseGeneralForm, where OpenAfterFailedAllocation passes false.
    return Run(true);
}

bool TGeneralForm::OpenAfterFailedAllocation()
{
    return Run(false);
}

bool TGeneralForm::Run(bool reallocate)
{
    // The flag tells done that Run will call FormClose itself once exec returns.
    m_inModalLoop = true;
    const int result = exec();
    m_inModalLoop = false;
    FormClose(result, reallocate);
    return result == QDialog::Accepted;
}

GeneralFormValues TGeneralForm::Values()
{
    // interpretText commits text typed but not yet confirmed, so value() below sees it; this is
    // why Values is not const.
    for (TSpinEdit* spin : {m_spinEdit3, m_spinEdit1, m_spinEdit2, m_pretrigger, m_timeout})
        spin->interpretText();
    GeneralFormValues v;
    v.Lpt2 = m_lpt2r->isChecked();
    v.Input = m_dataLinks->isChecked() ? InputMode::DataLines : InputMode::StatusLines;
    const auto size = CheckedInGroup(m_buffers);
    // With no buffer button checked, the size is left empty.
    v.BufferSize = size ? std::optional<std::int32_t>(kBufferSizes[static_cast<std::size_t>(*size)]) : std::nullopt;
    v.SampleDelay = m_spinEdit3->value();
    v.ShiftIndex = CheckedInGroup(m_shifts);
    v.DrawMultiply = m_spinEdit1->value();
    v.TimeMarks = m_spinEdit2->value();
    v.ShowProgress = m_showProgressBarCB->isChecked();
    v.TriggerOn = m_triggeron->isChecked();
    const auto source = CheckedInGroup(m_sources);
    v.TriggerSource = source ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(*source)) : std::nullopt;
    v.Fall = m_fall->isChecked();
    v.Rise = m_rise->isChecked();
    v.PreTrigger = m_pretrigger->value();
    v.TimeOut = m_timeout->value();
    return v;
}

void TGeneralForm::SetValues(const GeneralFormValues& v)
{
    (v.Lpt2 ? m_lpt2r : m_lpt1r)->setChecked(true);
    (v.Input == InputMode::DataLines ? m_dataLinks : m_statusLinks)->setChecked(true);

    // A size that matches no entry of kBufferSizes leaves every buffer button unchecked.
    std::optional<int> size;
    for (std::size_t i = 0; i < kBufferSizes.size(); ++i)
        if (v.BufferSize == kBufferSizes[i])
            size = static_cast<int>(i);
    CheckInGroup(m_buffers, size);
    m_spinEdit3->setValue(v.SampleDelay);
    CheckInGroup(m_shifts, v.ShiftIndex);
    m_spinEdit1->setValue(v.DrawMultiply);
    m_spinEdit2->setValue(v.TimeMarks);
    m_showProgressBarCB->setChecked(v.ShowProgress);

    m_triggeron->setChecked(v.TriggerOn);
    CheckInGroup(m_sources, v.TriggerSource ? std::optional<int>(*v.TriggerSource) : std::nullopt);
    m_fall->setChecked(v.Fall);
    m_rise->setChecked(v.Rise);
    m_pretrigger->setValue(v.PreTrigger);
    m_timeout->setValue(v.TimeOut);
    // setChecked emits toggled only on a change, so this call brings the enabled states in line
    // with the loaded TriggerOn in every case.
    triggeronClick();
}

void TGeneralForm::FormShow()
{
    const InputMode input = m_analyzer.Settings.Input;
    const auto captions = TriggerSourceCaptions(input);
    // Only the first five sources, d7 down to d3, take captions from the input mode; i = 0 sets
    // the d7 button.
    for (int i = 0; i < 5; ++i)
        m_sourceButtons[static_cast<std::size_t>(7 - i)]->setText(
            QString::fromStdString(captions[static_cast<std::size_t>(i)]));
    SetValues(LoadGeneralForm(m_analyzer.Settings));
}

void TGeneralForm::triggeronClick()
{
    // The lines d2..d0 follow the input mode in force, not the (unconfirmed) "Vstup" buttons.
    const bool on = m_triggeron->isChecked();
    const InputMode input = m_analyzer.Settings.Input;
    for (int source = 0; source <= kAnySource; ++source)
        m_sourceButtons[static_cast<std::size_t>(source)]->setEnabled(SourceEnabled(input, on, source));
    for (QWidget* w : std::initializer_list<QWidget*>{m_fall, m_rise, m_pretrigger, m_timeout})
        w->setEnabled(on);
}

void TGeneralForm::fallClick()
{
    // Only the other box is written back; the one clicked keeps the state the user gave it.
    const Edges edges = FallClicked(m_fall->isChecked(), m_rise->isChecked());
    m_rise->setChecked(edges.Rise);
}

void TGeneralForm::riseClick()
{
    const Edges edges = RiseClicked(m_fall->isChecked(), m_rise->isChecked());
    m_fall->setChecked(edges.Fall);
}

void TGeneralForm::BitBtn2Click()
{
    // Defaults replace only the current tab; the other tabs keep their present values, confirmed
    // or not.
    SetValues(DefaultsForTab(Values(), static_cast<GeneralTab>(m_tabs->currentIndex())));
}

void TGeneralForm::showEvent(QShowEvent* event)
{
    // Only non-spontaneous shows reload the settings, so a window restored by the system keeps
    // what the user has typed.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TGeneralForm::done(int result)
{
    QDialog::done(result);
    // Outside exec, for example when the dialog was opened with show(), nothing else would run
    // FormClose.
    if (!m_inModalLoop)
        FormClose(result, true);
}

void TGeneralForm::FormClose(int result, bool reallocate)
{
    // CloseGeneralForm runs at every close, rejects included, and is told whether the dialog was
    // accepted.
    const GeneralCloseActions actions =
        CloseGeneralForm(m_analyzer.Settings, Values(), result == QDialog::Accepted, m_effects, reallocate);
    // After a reject, m_lastActions keeps the actions of the last accept.
    if (result == QDialog::Accepted)
        m_lastActions = actions;
}

} // namespace pravex
