#include <qtgui/QtTranslations.h>

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace qtgui {

bool InstallQtTranslations(QCoreApplication& app, const QString& language)
{
    // "qt_<language>" gathers the catalogues of every Qt module (qtbase, qtmultimedia, ...).
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(language), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

} // namespace qtgui
