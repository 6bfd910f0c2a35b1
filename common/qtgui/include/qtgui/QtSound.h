#pragma once

#include <platform/Sound.h>

#include <memory>

class QSoundEffect;

namespace qtgui {

/// platform::Sound on QSoundEffect (Qt Multimedia). Without an audio output nothing is started,
/// since the effect would then report itself as playing forever; a file it cannot decode is silent.
class QtSound final : public platform::Sound
{
public:
    QtSound();
    ~QtSound() override;

    bool Play(const std::string& path) override;

private:
    std::unique_ptr<QSoundEffect> m_effect;
};

} // namespace qtgui
