/*
 * Paints a strip that summarises the whole capture buffer. It draws one activity bar per pixel
 * column and lays a translucent box over the part the plot now shows. Activity caches the
 * per-column change masks from StripActivity. It rebuilds them only when the capture serial, the
 * buffer size or the widget width changes. A left press or drag hands the x position to onMoveTo,
 * if it is set.
 */
#include <pravex/OverviewBar.h>
#include <pravex/OverviewStrip.h>

#include <QMouseEvent>
#include <QPainter>

#include <bit>

namespace pravex {

OverviewBar::OverviewBar(Analyzer& analyzer, PlotView& view, QWidget* parent)
    : QWidget(parent), m_analyzer(analyzer), m_view(view)
{
    setObjectName(QStringLiteral("Overview1"));
    // paintEvent fills the whole rectangle first, so Qt need not clear the background before each
    // paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Přehled záznamu: kliknutím nebo tažením posunete zobrazení"));
}

const std::vector<std::uint8_t>& OverviewBar::Activity()
{
    const AnalyzerState& state = m_analyzer.State;
    const std::int32_t size = m_analyzer.Settings.BufferSize;
    // On any other paint the cached vector is reused. Changes is brought up to date with Follow
    // before StripActivity reads it.
    if (m_activitySerial != state.CaptureSerial || m_activitySize != size || m_activityWidth != width()) {
        m_view.Changes.Follow(m_analyzer);
        m_activity = StripActivity(m_view.Changes, size, width());
        m_activitySerial = state.CaptureSerial;
        m_activitySize = size;
        m_activityWidth = width();
    }
    return m_activity;
}

void OverviewBar::paintEvent(QPaintEvent* /*event*/)
{
    const AnalyzerState& state = m_analyzer.State;
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgb(ToRgb(state.Graph.Background)));

    // A column's bar grows with the number of shown lines that change in it.
    const std::uint8_t shown = ShownLines(m_analyzer) == InputMode::DataLines ? 0xFF : 0xF8;
    // The mask 0xF8 keeps only the top five bits, so lines is 5; with 0xFF, lines is 8.
    const int lines = std::popcount(shown);
    painter.setPen(QColor(112, 112, 112));
    const auto& activity = Activity();
    for (int x = 0; x < static_cast<int>(activity.size()); ++x) {
        const int count = std::popcount(static_cast<std::uint8_t>(activity[static_cast<std::size_t>(x)] & shown));
        if (count > 0)
            painter.drawLine(x, h - 2, x, h - 2 - std::max(1, (h - 4) * count / lines));
    }

    const StripSpan span = ViewInStrip(state.ViewFirst, state.ViewLast, m_analyzer.Settings.BufferSize, w);
    // The span holds inclusive pixel columns, hence the + 1 in the width.
    const QRect inView(span.First, 0, span.Last - span.First + 1, h);
    painter.fillRect(inView, QColor(0, 96, 255, 64));
    painter.setPen(QColor(0, 64, 192));
    painter.drawRect(inView.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void OverviewBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && onMoveTo)
        onMoveTo(qRound(event->position().x()));
}

void OverviewBar::mouseMoveEvent(QMouseEvent* event)
{
    if ((event->buttons() & Qt::LeftButton) && onMoveTo)
        onMoveTo(qRound(event->position().x()));
}

} // namespace pravex
