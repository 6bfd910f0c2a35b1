#include <qtgui/QtSound.h>

#include <QAudioDevice>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace qtgui {

QtSound::QtSound() = default;
QtSound::~QtSound() = default;

bool QtSound::Play(const std::string& path)
{
    const QString file = QString::fromStdString(path);
    if (path.empty() || !QFileInfo(file).isFile())
        return false;
    if (QMediaDevices::audioOutputs().isEmpty())
        return false;
    // One effect for the program: a new sound replaces the one still playing, as the system's
    // asynchronous play does.
    if (!m_effect)
        m_effect = std::make_unique<QSoundEffect>();
    m_effect->stop();
    m_effect->setSource(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
    m_effect->play();
    return true;
}

} // namespace qtgui
