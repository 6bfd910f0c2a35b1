#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace quillbox {

/// The small editor of Ctrl+E in the picker: the clip's text, saved with "Save" (or Ctrl+S,
/// Ctrl+Return) as that clip, or left as it was with "Cancel" (or Esc).
class ClipEditor final : public QDialog
{
public:
    ClipEditor(const QString& what, const QString& text, QWidget* parent = nullptr);

    QString Text() const;

private:
    QPlainTextEdit* m_text;
};

} // namespace quillbox
