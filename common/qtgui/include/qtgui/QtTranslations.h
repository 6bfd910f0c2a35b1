#pragma once

#include <QCoreApplication>
#include <QString>

namespace qtgui {

/// Installs Qt's own texts (the buttons, file and colour dialogs, message boxes) in `language`
/// ("cs") from Qt's translations folder, for a program whose own texts are in that language
/// whatever the user's locale. False, with nothing installed, when Qt has no such translation
/// here (the package with Qt's translations is missing): Qt's English texts stay.
bool InstallQtTranslations(QCoreApplication& app, const QString& language);

} // namespace qtgui
