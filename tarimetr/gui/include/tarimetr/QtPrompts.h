#pragma once

#include <tarimetr/TarimetrPrompts.h>

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <string>

namespace tarimetr {

/// The core's message boxes and questions as Qt message boxes; owned by `parent` when one is set.
class QtPrompts final : public TarimetrPrompts
{
public:
    void SetParent(QWidget* parent) { m_parent = parent; }

    void ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) override;
    bool AskYesNo(const std::string& text, const std::string& title) override;

private:
    QPointer<QWidget> m_parent;
};

/// What the open-file dialog is asked for.
struct FileRequest
{
    QString title;
    QStringList filters; ///< "Name (*.ext)"
    QString initial;     ///< the current path
    bool mustExist = true;
};

/// The open-file dialog; tests answer from a script.
class FileChooser
{
public:
    virtual ~FileChooser() = default;
    /// The chosen path, or nothing when the user cancelled.
    virtual std::optional<QString> ChooseFile(QWidget* parent, const FileRequest& request) = 0;
};

class QtFileChooser final : public FileChooser
{
public:
    std::optional<QString> ChooseFile(QWidget* parent, const FileRequest& request) override;
};

} // namespace tarimetr
