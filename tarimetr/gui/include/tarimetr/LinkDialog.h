#pragma once

#include <QDialog>

#include <string>

class QCheckBox;
class QLineEdit;

namespace tarimetr {

/// "Linka": start and stop the stopwatch with the link, and the interfaces that make the link. It
/// only gathers the choice; the unit decides what it does.
class LinkDialog : public QDialog
{
    Q_OBJECT

public:
    LinkDialog(bool on, const std::string& interfaces, QWidget* parent = nullptr);

    bool On() const;
    std::string Interfaces() const;

private:
    QCheckBox* m_on = nullptr;
    QLineEdit* m_interfaces = nullptr;
};

} // namespace tarimetr
