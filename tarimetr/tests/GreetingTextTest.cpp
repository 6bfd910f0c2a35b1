/*
 * Checks that GreetingText returns the first rule matching a date, with cases chosen where two
 * rules meet: Easter Monday over April Fools' Day, Mother's Day over Liberation Day, and the New
 * Year greeting running from 27 December to 5 January.
 */
#include <tarimetr/GreetingText.h>

#include <gtest/gtest.h>

namespace tarimetr {
namespace {

// Sets only the date and weekday. The weekday counts from 1 for Monday to 7 for Sunday, so 1 April
// 2002 is 1 and 8 May 2005 is 7.
LocalDateTime Date(int year, int month, int day, int weekday)
{
    LocalDateTime d;
    d.year = year;
    d.month = month;
    d.day = day;
    d.weekday = weekday;
    return d;
}

TEST(GreetingText, FirstMatchingRuleWins)
{
    struct Case
    {
        LocalDateTime date;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{
             {Date(2003, 2, 13, 4), "Zítra je Valentýn!"},
             {Date(2003, 3, 12, 3), "ČR v NATO (1999)"},
             {Date(2002, 3, 27, 3), "Veselé Velikonoce!"}, // Wednesday before Easter 2002
             {Date(2002, 4, 1, 1), "Veselé Velikonoce!"},  // Easter Monday beats April Fools' Day
             {Date(2002, 3, 26, 2), "Přeji pěkný den!"},
             {Date(2003, 4, 1, 2), "Dnes nepočítám:-) Apríl..."},
             {Date(2005, 5, 8, 7), "Den matek"}, // 8 May on a Sunday
             {Date(2004, 5, 8, 6), "Den osvobození (1945)"},
             {Date(2003, 7, 5, 6), "Cyril a Metoděj"},
             {Date(2003, 12, 26, 5), "Příjemné Vánoce!"},
             {Date(2003, 12, 27, 6), "Šťastný nový rok!"},
             {Date(2004, 1, 5, 1), "Šťastný nový rok!"},
             {Date(2004, 1, 6, 2), "Přeji pěkný den!"},
         }) {
        // The date is printed with any failure, since the loop has no other trace.
        EXPECT_EQ(GreetingText(c.date), c.text) << c.date.year << "-" << c.date.month << "-" << c.date.day;
    }
}

} // namespace
} // namespace tarimetr
