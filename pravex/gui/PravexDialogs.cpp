/*
 * Builds the General, Colors and About dialogs on one parent. Colors receives repaint, and About
 * receives the version text.
 */
#include <pravex/PravexDialogs.h>

#include <utility>

namespace pravex {

PravexDialogs::PravexDialogs(Analyzer& analyzer, GeneralCloseEffects& effects, std::function<void()> repaint,
                             QWidget* parent)
    : General(analyzer, effects, parent), Colors(analyzer, std::move(repaint), parent),
      About(QString::fromLatin1(kPravexVersion), parent)
{}

} // namespace pravex
