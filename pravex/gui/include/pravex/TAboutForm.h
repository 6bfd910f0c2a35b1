#pragma once

#include <QDialog>
#include <QString>

namespace pravex {

/// The version the about box and the main window's caption name.
inline constexpr const char* kPravexVersion = "2.0beta";

/// The about box: the program's name, its version and what it is. Made once and kept.
class TAboutForm : public QDialog
{
public:
    explicit TAboutForm(const QString& version = QString::fromLatin1(kPravexVersion), QWidget* parent = nullptr);
    /// "O aplikaci...": modal; showing it does nothing else.
    void Open();
};

} // namespace pravex
