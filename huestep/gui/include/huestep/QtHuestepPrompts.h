#pragma once

#include <huestep/HuestepPrompts.h>

#include <QPointer>
#include <QWidget>

namespace huestep {

/// The prompts as modal Qt dialogs over the huestep dialog.
class QtHuestepPrompts : public HuestepPrompts
{
public:
    void setParentWidget(QWidget* parent) { m_parent = parent; }

    void ShowError(const std::string& text) override;
    std::optional<Rgb> ChooseColor(Rgb initial) override;
    void ShowAbout(const std::string& caption, const std::string& text) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace huestep
