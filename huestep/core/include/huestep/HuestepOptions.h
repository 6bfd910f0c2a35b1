#pragma once

#include <huestep/Rgb.h>

#include <filesystem>

#include <profile/PrivateProfile.h>

namespace huestep {

/// What the options file sets at start.
struct StartOptions
{
    Rgb color1;
    Rgb color2;
    bool symmetrical = false;
    bool validHtml = true;
    bool stayOnTop = true;
};

/// The options file "QUENTARO.INI", section "huestep". The colours are written when chosen or
/// swapped, the three flags when the dialog closes; failures to write are ignored (the next
/// start simply sees the older values).
class HuestepOptions
{
public:
    static constexpr const char* kFileName = "QUENTARO.INI";

    /// `folder` stands in for the Windows folder: the per-user configuration folder.
    explicit HuestepOptions(const std::filesystem::path& folder);

    const std::filesystem::path& path() const { return m_profile.path(); }

    /// Every key with its default when missing; integers are read as leading digits, so "2x" is
    /// true and "yes" is false.
    StartOptions Load() const;

    /// Writes "c1" (`which` 1) or "c2" (`which` 2) as "#RRGGBB".
    void WriteColor(int which, Rgb color);

    /// Writes "sym", "validHTML" and "topmost" as "1" or "0".
    void WriteFlags(bool symmetrical, bool validHtml, bool stayOnTop);

private:
    profile::PrivateProfile m_profile;
};

} // namespace huestep
