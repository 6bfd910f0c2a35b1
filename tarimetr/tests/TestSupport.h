#pragma once

#include <tarimetr/ExportFile.h>
#include <tarimetr/HttpClient.h>
#include <tarimetr/LocalTime.h>
#include <tarimetr/LogFile.h>
#include <tarimetr/RunningConnection.h>
#include <tarimetr/TarimetrPrompts.h>
#include <tarimetr/TrayToolTip.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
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
    std::deque<std::optional<std::string>> files; ///< answers of the file dialogs; none left: cancelled
    std::vector<FileChoice> fileRequests;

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
    std::optional<std::string> ChooseFile(const FileChoice& request) override
    {
        fileRequests.push_back(request);
        std::optional<std::string> answer;
        if (!files.empty()) {
            answer.swap(files.front());
            files.pop_front();
        }
        return answer;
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

/// State files in memory; writes fail while `fail` is set, reads while `readError` is set.
class MemoryStateFile : public StateFile
{
public:
    std::map<std::string, std::string> files;
    int writes = 0;
    bool fail = false;
    std::string readError;

    StateFileContent Read(const std::string& path) override
    {
        StateFileContent content;
        if (!readError.empty()) {
            content.status = StateFileContent::Status::Failed;
            content.error = readError;
        } else if (const auto it = files.find(path); it != files.end()) {
            content.status = StateFileContent::Status::Read;
            content.bytes = it->second;
        }
        return content;
    }
    bool Replace(const std::string& path, std::string_view bytes) override
    {
        if (fail) {
            return false;
        }
        ++writes;
        files[path] = std::string(bytes);
        return true;
    }
    void Remove(const std::string& path) override { files.erase(path); }
};

/// Exported files in memory, each there only once committed; every step fails while `fail` is set.
class MemoryExportFile : public ExportFile
{
public:
    std::map<std::string, std::string> files;
    bool fail = false;

    bool Open(const std::string& path) override
    {
        m_path = path;
        m_bytes.clear();
        return !fail;
    }
    bool Write(std::string_view bytes) override
    {
        m_bytes += bytes;
        return !fail;
    }
    bool Commit() override
    {
        if (fail) {
            return false;
        }
        files[m_path] = m_bytes;
        return true;
    }

private:
    std::string m_path;
    std::string m_bytes;
};

/// A tray that keeps its tooltip and the notifications shown; without `available` it shows none.
class RecordingTrayHost : public TrayIconHost
{
public:
    std::string toolTip;
    int modifications = 0;
    bool shown = false;
    bool available = true;
    std::vector<std::pair<std::string, std::string>> messages; ///< title, text

    void AddIcon(const std::string& tip) override
    {
        toolTip = tip;
        shown = true;
    }
    void ModifyIcon(const std::string& tip) override
    {
        toolTip = tip;
        ++modifications;
    }
    void DeleteIcon() override { shown = false; }
    bool ShowMessage(const std::string& title, const std::string& text) override
    {
        if (!available) {
            return false;
        }
        messages.emplace_back(title, text);
        return true;
    }
};

} // namespace tarimetr::test
