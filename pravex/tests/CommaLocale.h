#pragma once

#include <testing/TempDir.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace pravex::test {

/// Switches the C library's number formatting to a locale whose decimal point is a comma, as a
/// desktop session in such a locale does for the whole program once the GUI toolkit starts; back
/// to "C" when destroyed. Ok() is false when no such locale is installed or can be built here.
class CommaLocale
{
public:
    CommaLocale()
    {
        for (const char* name : {"cs_CZ.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
            if (Use(name))
                return;
        }
        // None installed: build one into a private folder (needs localedef and the locale sources).
        const std::string command =
            "localedef -i cs_CZ -f UTF-8 '" + (m_dir / "cs_CZ.UTF-8").string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) == -1)
            return;
        ::setenv("LOCPATH", m_dir.path().c_str(), 1);
        Use("cs_CZ.UTF-8");
    }
    ~CommaLocale()
    {
        std::setlocale(LC_NUMERIC, "C");
        ::unsetenv("LOCPATH");
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool Ok() const { return m_ok; }

private:
    bool Use(const char* name)
    {
        if (!std::setlocale(LC_NUMERIC, name))
            return false;
        m_ok = std::string(std::localeconv()->decimal_point) == ",";
        if (!m_ok)
            std::setlocale(LC_NUMERIC, "C");
        return m_ok;
    }

    testsupport::TempDir m_dir;
    bool m_ok = false;
};

} // namespace pravex::test
