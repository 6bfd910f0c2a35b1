#pragma once

#include <platform/OpenUrl.h>

namespace qtgui {

/// Opens web addresses and mailto: links with the desktop's handler (QDesktopServices).
class QtOpenUrl final : public platform::OpenUrl
{
public:
    bool Open(const std::string& url) override;
};

} // namespace qtgui
