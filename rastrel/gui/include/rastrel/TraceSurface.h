#pragma once

#include <QWidget>

#include <functional>

/// The window's own drawing surface (its client area). It paints opaquely: nothing clears it
/// before a paint, so the incremental redraw can overdraw what the last paint left there.
class TraceSurface final : public QWidget
{
public:
    explicit TraceSurface(QWidget* parent = nullptr);

    std::function<void(QPaintEvent*)> onPaint;
    std::function<void(QMouseEvent*)> onMouseRelease;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
