#pragma once

#include <pravex/TracePaint.h>
#include <pravex/unit4all.h>

#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

namespace pravex {

/// The overview strip under the plot: the whole capture as a bar, the lines' activity per column, and
/// the part in view highlighted. A press or a drag with the left button moves the view there.
class OverviewBar final : public QWidget
{
public:
    OverviewBar(Analyzer& analyzer, PlotView& view, QWidget* parent = nullptr);

    /// The left button went down or moved at column x of the strip.
    std::function<void(int x)> onMoveTo;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    /// The activity of the capture shown, computed again only for another capture or width.
    const std::vector<std::uint8_t>& Activity();

    Analyzer& m_analyzer;
    PlotView& m_view;
    std::vector<std::uint8_t> m_activity;
    std::uint64_t m_activitySerial = 0;
    std::int32_t m_activitySize = -1;
    int m_activityWidth = -1;
};

} // namespace pravex
