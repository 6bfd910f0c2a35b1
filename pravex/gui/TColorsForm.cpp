/*
 * Edits the colour and name of each of eight traces, plus the background and cursor colours, on a
 * dialog placed by absolute pixel positions. The constructor builds every widget once, and
 * FormShow asks LayoutColorsForm how many rows to show and where the lower controls and buttons
 * go. FormShow then sizes the dialog and fills every row from LoadColorsForm. A click on a swatch
 * opens m_chooser, seeded with the colour picked last. On accept, done writes Values back through
 * ApplyColorsForm; BitBtn3 applies and saves, BitBtn1 reloads, and m_repaint runs after these and
 * after every close.
 */
#include <pravex/TColorsForm.h>

#include <pravex/IniFileUnit.h>
#include <pravex/TraceCanvas.h>
#include <pravex/TracePaint.h>

#include <QColorDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace pravex {

namespace {

// The design's width, and what its outer height holds beyond the client area (caption and frame).
constexpr int kClientWidth = 297;
constexpr int kFrameHeight = 27;

// A Width of zero or less keeps the widget's present size and only moves it, while a positive
// Width sets all four values; for example {16, 8, 0, 0} moves a label to (16, 8) and leaves its
// size alone.
void PlaceAt(QWidget* widget, const Place& place)
{
    if (place.Width > 0)
        widget->setGeometry(place.Left, place.Top, place.Width, place.Height);
    else
        widget->move(place.Left, place.Top);
}

QLabel* BoldLabel(QWidget* parent, const QString& text, const QString& name)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// A borderless frame filled with the palette's Dark colour; placed with a height of 1, as Bevel2
// at {8, 24, 177, 1}, it draws a thin separator line.
QFrame* Bevel(QWidget* parent, const QString& name)
{
    auto* bevel = new QFrame(parent);
    bevel->setObjectName(name);
    bevel->setFrameShape(QFrame::NoFrame);
    bevel->setAutoFillBackground(true);
    QPalette palette = bevel->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Dark));
    bevel->setPalette(palette);
    return bevel;
}

QPushButton* Button(QWidget* parent, const QString& text, const QString& name, bool bold)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    if (bold) {
        QFont font = button->font();
        font.setBold(true);
        button->setFont(font);
    }
    return button;
}

} // namespace

QColor ToQColor(TColor color)
{
    return QColor::fromRgb(static_cast<QRgb>(ToRgb(color)));
}

// Packs red into bits 0–7, green into bits 8–15 and blue into bits 16–23, so pure red (255, 0, 0)
// gives 0x0000FF and pure blue gives 0xFF0000; alpha is dropped.
TColor FromQColor(const QColor& color)
{
    return static_cast<TColor>(color.red()) | static_cast<TColor>(color.green()) << 8 |
           static_cast<TColor>(color.blue()) << 16;
}

// A raised panel that paints its background, so the Window colour that SetColor puts in the
// palette is what the user sees.
ColorSwatch::ColorSwatch(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
}

void ColorSwatch::SetColor(TColor color)
{
    // The TColor is kept in m_color as well as shown through the palette, so nothing has to
    // convert the QColor back.
    m_color = color;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    setPalette(palette);
}

void ColorSwatch::mouseReleaseEvent(QMouseEvent* event)
{
    // A click counts only when the left button is released inside the swatch, so pressing and then
    // dragging off cancels it; with no OnClick set, nothing happens. The base handler runs in
    // every case.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
        OnClick();
    QFrame::mouseReleaseEvent(event);
}

TColorsForm::TColorsForm(Analyzer& analyzer, std::function<void()> repaint, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_analyzer(analyzer), m_repaint(std::move(repaint)),
      m_chooser([](QWidget* owner, const QColor& initial) -> std::optional<QColor> {
          // QColorDialog::getColor returns an invalid QColor when cancelled, and this maps it to
          // nullopt, which SwatchClick treats as no choice.
          const QColor chosen = QColorDialog::getColor(initial, owner);
          return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
      })
{
    setObjectName(QStringLiteral("ColorsForm"));
    setWindowTitle(QStringLiteral("Barvy & názvy grafů"));
    // The design's pixel positions assume its small dialog font.
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);

    // The header labels and Bevel2 stay where they are placed here; only the rows and the lower
    // controls change position in FormShow.
    PlaceAt(BoldLabel(this, QStringLiteral("Graf"), QStringLiteral("Label1")), {16, 8, 0, 0});
    PlaceAt(BoldLabel(this, QStringLiteral("Název"), QStringLiteral("Label5")), {80, 8, 0, 0});
    PlaceAt(BoldLabel(this, QStringLiteral("Barva"), QStringLiteral("Label4")), {144, 8, 0, 0});
    PlaceAt(Bevel(this, QStringLiteral("Bevel2")), {8, 24, 177, 1});

    // All eight rows are built here whatever the layout, and FormShow hides the ones past
    // VisibleRows. Row labels are named Label6 to Label13, while the name boxes and swatches take
    // their number from LineOfRow, which can differ from the row index.
    for (int row = 0; row < 8; ++row) {
        const int line = LineOfRow(row);
        const auto r = static_cast<std::size_t>(row);
        // The row labels start empty; FormShow gives them their text from the layout.
        m_rowLabels[r] = BoldLabel(this, QString(), QStringLiteral("Label%1").arg(6 + row));
        PlaceAt(m_rowLabels[r], RowLabelPlace(row));
        m_names[r] = new QLineEdit(this);
        m_names[r]->setObjectName(QStringLiteral("b%1name").arg(line));
        m_names[r]->setMaxLength(kMaxNameLength);
        PlaceAt(m_names[r], NameBoxPlace(row));
        m_lines[r] = new ColorSwatch(this);
        m_lines[r]->setObjectName(QStringLiteral("b%1line").arg(line));
        PlaceAt(m_lines[r], SwatchPlace(row));
    }
    // The lower bevels, labels and swatches are created here without a position, because FormShow
    // places them below however many rows are visible.
    m_bevel1 = Bevel(this, QStringLiteral("Bevel1"));
    m_bevel4 = Bevel(this, QStringLiteral("Bevel4"));
    m_label2 = BoldLabel(this, QStringLiteral("Pozadí:"), QStringLiteral("Label2"));
    m_label3 = BoldLabel(this, QStringLiteral("Kurzory:"), QStringLiteral("Label3"));
    m_background = new ColorSwatch(this);
    m_background->setObjectName(QStringLiteral("Background"));
    m_cursCol = new ColorSwatch(this);
    m_cursCol->setObjectName(QStringLiteral("cursCol"));
    // Each lambda captures its own swatch pointer, so one SwatchClick serves all ten swatches.
    for (ColorSwatch* swatch : m_lines)
        swatch->OnClick = [this, swatch] { SwatchClick(swatch); };
    m_background->OnClick = [this] { SwatchClick(m_background); };
    m_cursCol->OnClick = [this] { SwatchClick(m_cursCol); };

    m_bitBtn1 = Button(this, QStringLiteral("Původní barvy"), QStringLiteral("BitBtn1"), false);
    m_bitBtn3 = Button(this, QStringLiteral("Uložit nastavení"), QStringLiteral("BitBtn3"), false);
    m_bitBtn2 = Button(this, QStringLiteral("Storno"), QStringLiteral("BitBtn2"), true);
    m_ok = Button(this, QStringLiteral("O.K."), QStringLiteral("OK"), true);
    // O.K. is the default button; turning autoDefault off on the other three keeps Enter from
    // pressing whichever of them has focus.
    m_ok->setDefault(true);
    for (QPushButton* button : {m_bitBtn1, m_bitBtn3, m_bitBtn2})
        button->setAutoDefault(false);
    connect(m_bitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(m_bitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(m_bitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    // Running FormShow here gives the dialog its size and values before it is first shown;
    // showEvent runs it again at each open.
    FormShow();
}

bool TColorsForm::Open()
{
    // Returns true only when the dialog ends accepted; done has already applied the values by
    // then.
    return exec() == QDialog::Accepted;
}

ColorsFormValues TColorsForm::Values() const
{
    ColorsFormValues values;
    // Reads all eight rows, hidden ones included, which FormShow filled too.
    for (std::size_t r = 0; r < 8; ++r) {
        values.LineColors[r] = m_lines[r]->Color();
        values.Names[r] = m_names[r]->text().toStdString();
    }
    values.Background = m_background->Color();
    values.Cursor = m_cursCol->Color();
    return values;
}

void TColorsForm::FormShow()
{
    // The number of lines shown decides how many rows are visible and where everything below them
    // goes.
    const ColorsLayout layout = LayoutColorsForm(ShownLines(m_analyzer));
    for (int row = 0; row < 8; ++row) {
        const auto r = static_cast<std::size_t>(row);
        const bool visible = row < layout.VisibleRows;
        m_rowLabels[r]->setText(QString::fromStdString(layout.RowLabels[r]));
        // Resizes each label to its new text, so a longer caption is not clipped.
        m_rowLabels[r]->adjustSize();
        m_rowLabels[r]->setVisible(visible);
        m_names[r]->setVisible(visible);
        m_lines[r]->setVisible(visible);
    }
    PlaceAt(m_bevel1, layout.Bevel1);
    PlaceAt(m_label2, layout.Label2);
    PlaceAt(m_background, layout.Background);
    PlaceAt(m_bevel4, layout.Bevel4);
    PlaceAt(m_label3, layout.Label3);
    PlaceAt(m_cursCol, layout.cursCol);
    PlaceAt(m_bitBtn1, layout.BitBtn1);
    PlaceAt(m_bitBtn3, layout.BitBtn3);
    PlaceAt(m_bitBtn2, layout.BitBtn2);
    PlaceAt(m_ok, layout.OK);
    // The width is always kClientWidth and the height is the layout's outer height minus
    // kFrameHeight; for example an OuterHeight of 300 gives a client height of 273.
    setFixedSize(kClientWidth, layout.OuterHeight - kFrameHeight);

    // Hidden rows are filled too, so that a confirmation keeps their values.
    const ColorsFormValues values = LoadColorsForm(m_analyzer);
    for (std::size_t r = 0; r < 8; ++r) {
        m_lines[r]->SetColor(values.LineColors[r]);
        m_names[r]->setText(QString::fromStdString(values.Names[r]));
    }
    m_background->SetColor(values.Background);
    m_cursCol->SetColor(values.Cursor);
}

void TColorsForm::SwatchClick(ColorSwatch* swatch)
{
    // The chooser opens at the colour picked last, not at the swatch's own colour.
    const std::optional<QColor> chosen = m_chooser(this, m_lastChosen);
    // Cancelling leaves both the swatch and m_lastChosen unchanged.
    if (!chosen || !chosen->isValid())
        return;
    m_lastChosen = *chosen;
    swatch->SetColor(FromQColor(*chosen));
}

void TColorsForm::BitBtn1Click()
{
    // Reloads through LoadColors, then FormShow refills every widget from the analyzer and Repaint
    // shows the result at once; the dialog stays open.
    LoadColors(m_analyzer);
    FormShow();
    Repaint();
}

void TColorsForm::BitBtn3Click()
{
    // Applies the form's values before SaveColors, so what is saved is what the form shows; the
    // dialog stays open.
    ApplyColorsForm(m_analyzer, Values());
    Repaint();
    SaveColors(m_analyzer);
}

void TColorsForm::Repaint()
{
    // An empty repaint callback is allowed and does nothing.
    if (m_repaint)
        m_repaint();
}

void TColorsForm::showEvent(QShowEvent* event)
{
    // Only non-spontaneous shows, which come from the application and not from the window system,
    // refill the form and centre it on the primary screen's free area; centring is skipped when
    // there is no primary screen.
    if (!event->spontaneous()) {
        FormShow();
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}

void TColorsForm::done(int result)
{
    // Values are applied before the dialog closes and only on accept. Repaint follows every close,
    // so a reject after BitBtn1 still shows the reloaded colours.
    if (result == QDialog::Accepted)
        ApplyColorsForm(m_analyzer, Values());
    QDialog::done(result);
    Repaint();
}

} // namespace pravex
