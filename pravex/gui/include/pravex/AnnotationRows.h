#pragma once

#include <pravex/AnnotationLayout.h>
#include <pravex/DecodeResult.h>
#include <pravex/unit4all.h>

#include <QColor>
#include <QWidget>

#include <memory>
#include <vector>

namespace pravex {

/// The decoded annotation rows under the traces: for the plot's current view, each row's label on a line
/// of its own at the left, then the row's boxes with the longest text that fits. The index is built once per result;
/// each layout takes only what is in view.
class AnnotationRows final : public QWidget
{
public:
    explicit AnnotationRows(const Analyzer& analyzer, QWidget* parent = nullptr);

    /// Shows a result (null: none). The window lays itself out again, as the height changes.
    void SetResult(std::shared_ptr<const DecodeResult> result);
    /// Lays the rows out for the plot's current view and repaints; called after every paint of the plot.
    void Relayout();
    const std::shared_ptr<const DecodeResult>& Result() const { return m_index.Result(); }

    /// A row: its label's line, then its boxes'.
    int RowHeight() const;
    /// The height of a row's label line.
    int LabelHeight() const;
    /// Where a row's label is drawn (the label's own line, above its boxes).
    QRect LabelRect(std::size_t row) const;
    /// The line a row's boxes are drawn in.
    QRect BoxLine(std::size_t row) const;
    /// The shown rows (those holding annotations) × RowHeight; 0 without a result that has such rows.
    int WantedHeight() const;
    /// The rows as the last Relayout() laid them out.
    const std::vector<AnnotationRowLayout>& LastLayout() const { return m_layout; }

    /// The fill of a box of the given colour index (an annotation class).
    static QColor BoxColor(int colorIndex);

    /// What a tip at (x, y) says: the whole longest text of a single annotation's box; empty elsewhere
    /// and over a merged box.
    QString TipAt(int x, int y) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    const Analyzer& m_analyzer;
    AnnotationIndex m_index;
    std::vector<AnnotationRowLayout> m_layout;
};

} // namespace pravex
