#pragma once

#include <clocale>
#include <cstdlib>
#include <string>

namespace pravex::test {

/// Switches the C library's number formatting to a locale whose decimal point is a comma, as a
/// desktop session in such a locale does for the whole program once the GUI toolkit starts; back
/// to "C" when destroyed. Ok() is false when no such locale is installed or was built for the run.
class CommaLocale
{
public:
    CommaLocale()
    {
        for (const char* name : {"cs_CZ.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
            if (Use(name))
                return;
        }
        // None installed: the one the test run builds once into the build folder (localedef takes
        // seconds, too long to repeat in every test).
        ::setenv("LOCPATH", COMMA_LOCALE_DIR, 1);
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

    bool m_ok = false;
};

} // namespace pravex::test
