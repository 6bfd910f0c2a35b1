#pragma once

#include <QWidget>

#include <functional>

namespace qtgui {

/// A window's own drawing surface that paints opaquely: nothing clears it before a paint, so an
/// incremental redraw can overdraw what the last paint left there. The owner supplies the handlers.
class OpaqueSurface final : public QWidget
{
public:
    explicit OpaqueSurface(QWidget* parent = nullptr);

    std::function<void(QPaintEvent*)> onPaint;
    std::function<void(QMouseEvent*)> onMouseRelease;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace qtgui
