#pragma once

#include <tarimetr/HttpClient.h>
#include <tarimetr/LocalTime.h>
#include <tarimetr/LogFile.h>
#include <tarimetr/TarimetrPrompts.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

namespace tarimetr::test {

/// Tests run in Prague time, where the program's users live.
inline void UsePragueTime()
{
    setenv("TZ", "Europe/Prague", 1);
    tzset();
}

/// Seconds since the epoch of a Prague wall-clock time.
inline std::int64_t PragueTime(int year, int month, int day, int hour, int minute, int second)
{
    UsePragueTime();
    return MomentOfLocalTime(year, month, day, hour, minute, second).value();
}

class FakeClock : public Clock
{
public:
    explicit FakeClock(std::int64_t now) : now(now) {}
    std::int64_t Now() const override { return now; }
    std::int64_t now;
};

/// Records every message and answers questions from a script (No when it runs out).
class RecordingPrompts : public TarimetrPrompts
{
public:
    struct Shown
    {
        std::string text;
        std::string title;
        MessageIcon icon;
    };
    std::vector<Shown> shown;
    std::deque<bool> answers;

    void ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) override
    {
        shown.push_back({text, title, icon});
    }
    bool AskYesNo(const std::string& text, const std::string& title) override
    {
        shown.push_back({text, title, MessageIcon::Question});
        if (answers.empty()) {
            return false;
        }
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
};

/// Records every append; fails them all while `fail` is set.
class FakeLogFile : public LogFile
{
public:
    struct Appended
    {
        std::string path;
        std::string header;
        std::string bytes;
    };
    std::vector<Appended> appends;
    bool fail = false;

    bool Append(const std::string& path, std::string_view header, std::string_view bytes) override
    {
        appends.push_back({path, std::string(header), std::string(bytes)});
        return !fail;
    }
};

/// Gives a prepared answer and records what was asked.
class FakeHttpClient : public HttpClient
{
public:
    HttpAnswer answer;
    std::vector<std::string> requests;
    HttpTarget target;
    std::size_t limit = 0;

    HttpAnswer Exchange(const HttpTarget& t, std::string_view request, std::size_t l) override
    {
        target = t;
        limit = l;
        requests.emplace_back(request);
        return answer;
    }
};

} // namespace tarimetr::test
