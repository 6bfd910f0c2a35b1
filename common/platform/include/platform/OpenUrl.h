#pragma once

#include <string>
#include <vector>

namespace platform {

/// Hands a web address or a mailto: link to the desktop's default handler.
class OpenUrl
{
public:
    virtual ~OpenUrl() = default;

    /// True when a handler was started; it does not wait for it.
    virtual bool Open(const std::string& url) = 0;
};

/// Records the addresses instead of opening them.
class RecordingOpenUrl final : public OpenUrl
{
public:
    std::vector<std::string> opened;
    bool result = true; ///< what Open() answers

    bool Open(const std::string& url) override
    {
        opened.push_back(url);
        return result;
    }
};

} // namespace platform
