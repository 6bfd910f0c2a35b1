/*
 * Draws the decoded annotation rows as a widget. SetResult indexes a result, Relayout turns the
 * index and the analyzer's current view into boxes for each row, measuring text in the widget
 * font, and paintEvent draws each row as a label line above a strip of rounded boxes. The row
 * geometry depends only on font heights, so LabelRect, BoxLine, WantedHeight and TipAt agree on
 * where row r lies. A tooltip shows the first text of a box that holds a single annotation. The
 * boxes are kept in m_layout, so Relayout must run again whenever the view changes.
 */
#include <pravex/AnnotationRows.h>

#include <pravex/TraceCanvas.h>

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QToolTip>

#include <array>
#include <string_view>

namespace pravex {

namespace {

/// Light fills that keep black text readable and tell neighbouring classes apart.
constexpr std::array<QRgb, 10> kPalette = {0xFFF5B041, 0xFF85C1E9, 0xFF82E0AA, 0xFFF1948A, 0xFFBB8FCE,
                                           0xFFF7DC6F, 0xFF76D7C4, 0xFFE59866, 0xFFAEB6BF, 0xFFD7BDE2};

} // namespace

AnnotationRows::AnnotationRows(const Analyzer& analyzer, QWidget* parent) : QWidget(parent), m_analyzer(analyzer)
{
    setObjectName(QStringLiteral("AnnotationRows"));
    // paintEvent fills the whole rectangle itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
}

void AnnotationRows::SetResult(std::shared_ptr<const DecodeResult> result)
{
    // Laying out again right away keeps m_layout from pointing into the replaced result's
    // annotations.
    m_index = AnnotationIndex(std::move(result));
    Relayout();
}

void AnnotationRows::Relayout()
{
    const QFontMetrics metrics(font());
    // The width callback runs only inside LayoutAnnotationRows, so the local metrics outlive every
    // use.
    m_layout = LayoutAnnotationRows(m_index, AnnotationViewOf(m_analyzer.State), [&metrics](std::string_view text) {
        return metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    });
    update();
}

namespace {

/// The label's face: smaller than the boxes' text, so that its line takes little room.
QFont LabelFont(const QFont& font)
{
    QFont small = font;
    // 80% of the widget font's point size, bold.
    small.setPointSizeF(font.pointSizeF() * 0.8);
    small.setBold(true);
    return small;
}

} // namespace

int AnnotationRows::LabelHeight() const
{
    // One extra pixel separates the label from the boxes below.
    return QFontMetrics(LabelFont(font())).height() + 1;
}

int AnnotationRows::RowHeight() const
{
    // Label line, one line of box text, and 6 px, enough for the box's 2 px top inset and its h -
    // 5 height.
    return LabelHeight() + QFontMetrics(font()).height() + 6;
}

QRect AnnotationRows::LabelRect(std::size_t row) const
{
    const QString label = row < m_layout.size() ? QString::fromStdString(m_layout[row].Label) : QString();
    // The label's own width plus 4 px; a row beyond the layout gets an empty label 4 px wide.
    const int width = QFontMetrics(LabelFont(font())).horizontalAdvance(label) + 4;
    return QRect(2, static_cast<int>(row) * RowHeight(), width, LabelHeight());
}

QRect AnnotationRows::BoxLine(std::size_t row) const
{
    const int top = static_cast<int>(row) * RowHeight() + LabelHeight();
    return QRect(0, top, width(), RowHeight() - LabelHeight());
}

int AnnotationRows::WantedHeight() const
{
    // Each shown row of the index takes one RowHeight.
    return static_cast<int>(m_index.ShownRows().size()) * RowHeight();
}

QColor AnnotationRows::BoxColor(int colorIndex)
{
    const auto n = static_cast<int>(kPalette.size());
    // The double modulo wraps negative indices too: -1 gives ((-1 % 10) + 10) % 10 = 9.
    return QColor::fromRgb(kPalette[static_cast<std::size_t>(((colorIndex % n) + n) % n)]);
}

QString AnnotationRows::TipAt(int x, int y) const
{
    const int h = RowHeight();
    if (y < 0 || h <= 0 || !Result())
        return {};
    // Integer division maps y to a row, so a pointer over a row's label line still counts as that
    // row.
    const auto r = static_cast<std::size_t>(y / h);
    if (r >= m_layout.size())
        return {};
    for (const AnnotationBox& box : m_layout[r].Boxes) {
        // Only boxes holding exactly one annotation give a tip, and Left and Right are both
        // inclusive; the first matching box wins.
        if (x < box.Left || x > box.Right || box.Count != 1)
            continue;
        const AnnotationRef a = Result()->Annotations[box.Annotation];
        if (!a.Texts.empty())
            return QString::fromUtf8(a.Texts.front().data(), static_cast<qsizetype>(a.Texts.front().size()));
    }
    return {};
}

bool AnnotationRows::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = TipAt(help->pos().x(), help->pos().y());
    // Returning true in both branches keeps QWidget from handling the tooltip itself; an empty tip
    // hides any tip already shown.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), tip, this);
    }
    return true;
}

void AnnotationRows::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QColor face = QColor::fromRgb(ToRgb(clBtnFace));
    painter.fillRect(rect(), face);
    const QFont labelFont = LabelFont(font());
    painter.setRenderHint(QPainter::Antialiasing);
    for (std::size_t r = 0; r < m_layout.size(); ++r) {
        // The label has a line of its own above the boxes, so that it hides none of them.
        painter.setFont(labelFont);
        painter.setPen(Qt::black);
        painter.drawText(LabelRect(r), Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(m_layout[r].Label));
        painter.setFont(font());
        const QRect line = BoxLine(r);
        const int top = line.top();
        const int h = line.height();
        // The strip runs from x 30 up to PlotRight inclusive, in the graph's background colour,
        // one pixel short of the row's bottom; the part left of 30 keeps the button face.
        painter.fillRect(QRect(30, top, std::max(0, m_analyzer.State.PlotRight - 29), h - 1),
                         QColor::fromRgb(ToRgb(m_analyzer.State.Graph.Background)));
        for (const AnnotationBox& box : m_layout[r].Boxes) {
            // Box spans Left to Right inclusive, inset 2 px from the top of its line.
            const QRectF area(box.Left, top + 2, box.Right - box.Left + 1, h - 5);
            const QColor fill = BoxColor(box.ColorIndex);
            painter.setPen(QPen(fill.darker(160), 1));
            painter.setBrush(fill);
            // The radius is capped at half the width for narrow boxes, and the half-pixel inset
            // keeps the 1 px outline inside the area.
            const qreal radius = std::min<qreal>(4.0, area.width() / 2.0);
            painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
            if (!box.Text.empty()) {
                painter.setPen(Qt::black);
                painter.drawText(area, Qt::AlignCenter, QString::fromStdString(box.Text));
            }
        }
    }
}

} // namespace pravex
