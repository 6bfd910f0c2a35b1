/*
 * Edits a stack of decoders for a recording. The left side lists installed decoders filtered by
 * text, and the right side lists the stack from the bottom up, with channel and option fields for
 * the selected entry. All state lives in the DecodersUnit that Load creates, and every edit goes
 * straight into it. Until Load runs, the lists stay empty and Stack returns nothing. On O.K., done
 * runs the unit's Problem check and then the optional m_check; any problem keeps the dialog open
 * and shows it in red.
 */
#include <pravex/TDecodersForm.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pravex {

namespace {

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Returns the widget it names, so construction and naming fit in one expression.
template <typename W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

void ClearForm(QFormLayout* form)
{
    // removeRow deletes the row's label and field, and with them any connections whose sender is a
    // deleted combo or edit.
    while (form->rowCount() > 0)
        form->removeRow(0);
}

} // namespace

TDecodersForm::TDecodersForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DecodersForm"));
    setWindowTitle(QStringLiteral("Dekodéry"));

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Nainstalované dekodéry:")));
    m_filter = Named(new QLineEdit, "FilterEdit");
    m_filter->setPlaceholderText(QStringLiteral("Hledat (zkratka nebo název)"));
    m_filter->setClearButtonEnabled(true);
    left->addWidget(m_filter);
    m_decoders = Named(new QListWidget, "DecoderList");
    left->addWidget(m_decoders, 1);
    m_add = Named(new QPushButton(QStringLiteral("&Přidat")), "AddBt");
    m_add->setToolTip(QStringLiteral("Přidá vybraný dekodér navrch"));
    left->addWidget(m_add);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Dekodéry záznamu (odspodu):")));
    m_stack = Named(new QListWidget, "StackList");
    // The stack list is capped at 80 pixels so the options box below gets the room.
    m_stack->setMaximumHeight(80);
    right->addWidget(m_stack);
    m_remove = Named(new QPushButton(QStringLiteral("&Odebrat")), "RemoveBt");
    right->addWidget(m_remove);
    m_channelsBox = Named(new QGroupBox(QStringLiteral("Kanály")), "ChannelsBox");
    m_channels = new QFormLayout(m_channelsBox);
    right->addWidget(m_channelsBox);
    m_optionsBox = Named(new QGroupBox(QStringLiteral("Volby")), "OptionsBox");
    // Some decoders have a score of options: they scroll.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    // Long option names and value lists wrap and shorten rather than hide the fields behind a scroll.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* fields = new QWidget;
    m_options = new QFormLayout(fields);
    scroll->setWidget(fields);
    (new QVBoxLayout(m_optionsBox))->addWidget(scroll);
    right->addWidget(m_optionsBox, 1);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    // The problem label stays hidden until ShowProblem gets a non-empty text.
    m_problem = Named(new QLabel, "ProblemLabel");
    m_problem->setWordWrap(true);
    QPalette red = m_problem->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    m_problem->setPalette(red);
    m_problem->hide();

    auto* buttons = new QDialogButtonBox;
    auto* ok = Named(buttons->addButton(QStringLiteral("O.K."), QDialogButtonBox::AcceptRole), "OKBt");
    auto* cancel = Named(buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole), "StornoBt");
    // Enter belongs to the filter (it adds the decoder picked) and to the option fields.
    for (QPushButton* b : {ok, cancel, m_add, m_remove})
        b->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* all = new QVBoxLayout(this);
    all->addLayout(columns, 1);
    all->addWidget(m_problem);
    all->addWidget(buttons);
    resize(760, 560);

    connect(m_filter, &QLineEdit::textChanged, this, [this] { FilterChange(); });
    // Enter in the filter adds the decoder currently picked, which FilterChange sets to the first
    // match.
    connect(m_filter, &QLineEdit::returnPressed, this, [this] { AddBtClick(); });
    connect(m_decoders, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    connect(m_decoders, &QListWidget::itemDoubleClicked, this, [this] { AddBtClick(); });
    connect(m_add, &QPushButton::clicked, this, [this] { AddBtClick(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { RemoveBtClick(); });
    // Changing the stack selection rebuilds the channel and option fields for the new entry.
    connect(m_stack, &QListWidget::currentRowChanged, this, [this] { StackClick(); });
}

TDecodersForm::~TDecodersForm() = default;

void TDecodersForm::Load(std::vector<DecoderInfo> installed, std::vector<LineChoice> lines,
                         std::vector<DecoderRequest> stack, const std::string& listError)
{
    // Replaces any earlier unit, so the form can be loaded again for another recording.
    m_unit = std::make_unique<DecodersUnit>(std::move(installed), std::move(lines), std::move(stack));
    m_listError = listError;
    m_filter->clear();
    ShowProblem(listError);
    // Called explicitly because clearing an already empty filter emits no textChanged.
    FilterChange();
    // Selects the bottom entry; with an empty stack, row 0 does not exist and nothing is selected.
    FillStack(0);
}

std::vector<DecoderRequest> TDecodersForm::Stack() const
{
    // An empty stack before Load.
    return m_unit ? m_unit->Stack() : std::vector<DecoderRequest>{};
}

void TDecodersForm::FilterChange()
{
    m_decoders->clear();
    if (!m_unit)
        return;
    for (const DecoderInfo* d : m_unit->Filtered(m_filter->text().toStdString())) {
        // The list shows "Id – LongName", and the bare Id is kept in UserRole for Add and CanAdd.
        auto* item = new QListWidgetItem(Q(d->Id + " – " + d->LongName), m_decoders);
        item->setData(Qt::UserRole, Q(d->Id));
        item->setToolTip(Q(d->Description));
    }
    // Picking the first match lets Enter in the filter add it at once.
    if (m_decoders->count() > 0)
        m_decoders->setCurrentRow(0);
    UpdateButtons();
}

void TDecodersForm::AddBtClick()
{
    const QListWidgetItem* item = m_decoders->currentItem();
    // Nothing changes when no unit is loaded, no decoder is picked or the unit refuses the Add.
    if (!m_unit || !item || !m_unit->Add(item->data(Qt::UserRole).toString().toStdString()))
        return;
    // The new decoder goes on top, which is the last row; for example a stack of 2 grows to 3 and
    // row 2 is selected.
    FillStack(static_cast<int>(m_unit->Stack().size()) - 1);
}

void TDecodersForm::RemoveBtClick()
{
    const int row = m_stack->currentRow();
    if (!m_unit || row < 0)
        return;
    m_unit->Remove(static_cast<std::size_t>(row));
    // Keeps the same row selected, or the new last one; removing row 2 of 3 selects min(2, 1) = 1,
    // and removing the only entry gives -1, which selects nothing.
    FillStack(std::min(row, static_cast<int>(m_unit->Stack().size()) - 1));
}

void TDecodersForm::StackClick()
{
    FillEntry();
    UpdateButtons();
}

void TDecodersForm::FillStack(int select)
{
    // Blocking signals keeps clear and setCurrentRow from running StackClick at every step; it is
    // called once at the end instead.
    const QSignalBlocker block(m_stack);
    m_stack->clear();
    if (m_unit) {
        const auto& stack = m_unit->Stack();
        for (std::size_t i = 0; i < stack.size(); ++i) {
            const DecoderInfo* info = m_unit->Info(i);
            // A stack entry whose decoder is not installed has no info and shows only its Id with
            // a note.
            std::string text = info ? stack[i].Decoder + " – " + info->Name : stack[i].Decoder + " (není nainstalován)";
            // Entries that read the lines begin stacks; the others show what they read from.
            if (info && i > 0 && !ReadsLines(*info))
                text += " (nad " + stack[i - 1].Decoder + ")";
            // Numbers the entries from 1, so the bottom one is "1.".
            m_stack->addItem(QStringLiteral("%1. %2").arg(i + 1).arg(Q(text)));
        }
    }
    m_stack->setCurrentRow(select);
    StackClick();
}

void TDecodersForm::FillEntry()
{
    ClearForm(m_channels);
    ClearForm(m_options);
    const int row = m_stack->currentRow();
    // No selection, no unit or a decoder that is not installed leaves both boxes disabled and
    // empty.
    const DecoderInfo* info = m_unit && row >= 0 ? m_unit->Info(static_cast<std::size_t>(row)) : nullptr;
    m_channelsBox->setEnabled(info != nullptr);
    m_optionsBox->setEnabled(info != nullptr);
    if (!info)
        return;
    const auto index = static_cast<std::size_t>(row);
    // The first item, "—", carries empty data and stands for an unassigned channel; a stored value
    // that matches no line gives -1 from findData, and that shows as "—".
    const auto channelRow = [&](const DecoderChannel& channel, bool required) {
        auto* combo = new QComboBox;
        combo->setObjectName(Q("channel_" + channel.Id));
        combo->addItem(QStringLiteral("—"), QString());
        for (const LineChoice& line : m_unit->Lines())
            combo->addItem(Q(line.Text), Q(line.Value));
        const int current = combo->findData(Q(m_unit->Channel(index, channel.Id)));
        // The index is set before the connect below, so filling the combo does not write back to
        // the unit.
        combo->setCurrentIndex(std::max(current, 0));
        combo->setToolTip(Q(channel.Description));
        const std::string id = channel.Id;
        // index and id are captured by value because the combo outlives this call.
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, index, id] {
            m_unit->SetChannel(index, id, combo->currentData().toString().toStdString());
            RecheckProblem();
        });
        // Required channels are marked with " *".
        auto* label = new QLabel(Q(channel.Name + (required ? " *" : "") + ":"));
        label->setToolTip(required ? QStringLiteral("Povinný kanál") : QStringLiteral("Nepovinný kanál"));
        m_channels->addRow(label, combo);
    };
    for (const DecoderChannel& channel : info->Channels)
        channelRow(channel, true);
    for (const DecoderChannel& channel : info->OptionalChannels)
        channelRow(channel, false);
    // A decoder with no channels gets a note in place of the fields.
    if (m_channels->rowCount() == 0)
        m_channels->addRow(new QLabel(QStringLiteral("Čte z dekodéru pod sebou.")));
    for (const DecoderOption& option : info->Options) {
        const std::string id = option.Id;
        QWidget* field = nullptr;
        if (!option.Values.empty()) {
            auto* combo = new QComboBox;
            // At least 12 characters wide but no wider than needed, so long values do not push the
            // form past the box that has no horizontal scroll.
            combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            combo->setMinimumContentsLength(12);
            for (const std::string& value : option.Values)
                combo->addItem(Q(value));
            // A stored value that is not among the choices shows the first choice.
            combo->setCurrentIndex(std::max(combo->findText(Q(m_unit->Option(index, id))), 0));
            connect(combo, &QComboBox::currentTextChanged, this,
                    [this, index, id](const QString& text) { m_unit->SetOption(index, id, text.toStdString()); });
            field = combo;
        } else {
            auto* edit = new QLineEdit(Q(m_unit->Option(index, id)));
            // textEdited fires only on the user's edits, not on the text set when the field is
            // made.
            connect(edit, &QLineEdit::textEdited, this,
                    [this, index, id](const QString& text) { m_unit->SetOption(index, id, text.toStdString()); });
            field = edit;
        }
        field->setObjectName(Q("option_" + id));
        field->setToolTip(Q(option.Description));
        auto* label = new QLabel(Q(option.Description + ":"));
        label->setWordWrap(true);
        m_options->addRow(label, field);
    }
    if (m_options->rowCount() == 0)
        m_options->addRow(new QLabel(QStringLiteral("Dekodér nemá žádné volby.")));
}

void TDecodersForm::UpdateButtons()
{
    const QListWidgetItem* item = m_decoders->currentItem();
    // Add is enabled only while a listed decoder is picked and the unit allows adding it; Remove
    // only while a stack entry is selected.
    m_add->setEnabled(m_unit && item && m_unit->CanAdd(item->data(Qt::UserRole).toString().toStdString()));
    m_remove->setEnabled(m_stack->currentRow() >= 0);
}

void TDecodersForm::ShowProblem(const std::string& text)
{
    // A decoder's failure brings its traceback: the first two lines say what it is, the tip has it all.
    const QStringList lines = Q(text).split(QLatin1Char('\n'));
    // For example a five-line traceback shows its first two lines, with the whole text as a
    // tooltip; two lines or fewer get no tooltip, and an empty text hides the label.
    m_problem->setText(lines.mid(0, 2).join(QLatin1Char('\n')));
    m_problem->setToolTip(lines.size() > 2 ? Q(text) : QString());
    m_problem->setVisible(!text.empty());
}

void TDecodersForm::RecheckProblem()
{
    // A message shown at "O.K." goes once what it named is mended; the library's own check runs again
    // at the next "O.K.".
    if (m_problem->isVisible())
        ShowProblem(m_unit->Problem().value_or(std::string()));
}

void TDecodersForm::keyPressEvent(QKeyEvent* event)
{
    // Enter is no "O.K.": in the filter it adds the decoder picked, and a value typed into an option
    // is not taken for the end of the dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TDecodersForm::done(int result)
{
    // Cancelling skips every check.
    if (result == QDialog::Accepted && m_unit) {
        auto problem = m_unit->Problem();
        // m_check runs only when the unit finds no problem of its own and the stack is not empty.
        if (!problem && m_check && !m_unit->Stack().empty())
            problem = m_check(m_unit->Stack());
        if (problem) {
            ShowProblem(*problem);
            return;
        }
    }
    // Clears the message before closing so a reopened dialog starts without it.
    ShowProblem({});
    QDialog::done(result);
}

} // namespace pravex
