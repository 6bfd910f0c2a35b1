/*
 * Opens a URL with the desktop's handler, refusing strings that fail to parse or have no scheme.
 */
#include <qtgui/QtOpenUrl.h>

#include <QDesktopServices>
#include <QUrl>

namespace qtgui {

bool QtOpenUrl::Open(const std::string& url)
{
    const QUrl parsed(QString::fromStdString(url));
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return false;
    return QDesktopServices::openUrl(parsed);
}

} // namespace qtgui
