#pragma once

#include <huestep/ClipboardAccess.h>

namespace huestep {

/// The system clipboard through QClipboard. Opening never fails here: a clipboard that no
/// program owns simply offers no text.
class QtClipboardAccess : public ClipboardAccess
{
public:
    ClipboardText ReadText() override;
    bool WriteText(const std::string& utf8) override;
};

} // namespace huestep
