/*
 * Table-driven tests of the version check. CheckNewVersion sends one fixed request through a fake
 * HTTP client and maps a transport failure or the answer bytes to a result code.
 * HandleVersionResult turns that code into at most one question, a yes/no result, and updates to
 * the check state and to the last-check time in the settings.
 */
#include "TestSupport.h"
#include <tarimetr/Messages.h>
#include <tarimetr/VersionCheck.h>

#include <gtest/gtest.h>

namespace tarimetr {
namespace {

TEST(CheckNewVersion, JudgesTheTransportsAnswer)
{
    struct Case
    {
        const char* name;
        HttpFailure failure;
        std::string bytes;
        int result;
    };
    for (const Case& c : std::vector<Case>{
             {"newer", HttpFailure::None, "HTTP/1.0 200 OK\r\n\r\nverzeTarimetr=3.6.2.1\r\n", kVersionNewer},
             {"same", HttpFailure::None, "verzeTarimetr=3.6.2.0", kVersionNotNewer},
             {"no key", HttpFailure::None, "HTTP/1.0 404 Not Found\r\n\r\n", kVersionKeyMissing},
             {"resolve", HttpFailure::Resolve, "", kVersionNetworkFailure},
             {"connect", HttpFailure::Connect, "", kVersionNetworkFailure},
             {"send", HttpFailure::Send, "", kVersionNetworkFailure},
             {"receive", HttpFailure::Receive, "", kVersionNetworkFailure},
             // A failure wins over whatever bytes came with it.
             {"failure with bytes", HttpFailure::Receive, "verzeTarimetr=9.9.9.9", kVersionNetworkFailure},
         }) {
        SCOPED_TRACE(c.name);
        test::FakeHttpClient http;
        http.answer = {c.failure, c.bytes};
        // Only the host, port and the fourth value, taken as the receive timeout, are checked; the
        // third value is passed but not asserted.
        EXPECT_EQ(CheckNewVersion(http, VersionServer{"versions.example", 8080, 1000, 2000}), c.result);
        ASSERT_EQ(http.requests.size(), 1u);
        EXPECT_EQ(http.requests[0], kVersionRequest);
        EXPECT_EQ(http.target.host, "versions.example");
        EXPECT_EQ(http.target.port, 8080);
        EXPECT_EQ(http.target.receiveTimeoutMs, 2000);
        EXPECT_EQ(http.limit, kVersionReceiveLimit);
    }
}

TEST(HandleVersionResult, QuestionsAndBookkeeping)
{
    struct Case
    {
        int result;
        bool answer;
        const char* question; // nullptr: nothing asked
        bool open;
        bool stillDue;
        std::uint32_t delay;
    };
    // Only a network failure leaves the check due, doubles the delay from 125 to 250 and keeps the
    // old check time 5; every other result clears it, keeps 125 and stamps 99999. The result
    // follows the user's answer only when a question is shown.
    for (const Case& c : std::vector<Case>{
             {kVersionNewer, true, msg::kNewVersion, true, false, 125},
             {kVersionNewer, false, msg::kNewVersion, false, false, 125},
             {kVersionNotNewer, true, nullptr, false, false, 125},
             {kVersionNetworkFailure, true, nullptr, false, true, 250},
             {kVersionKeyMissing, true, msg::kManualVersionCheck, true, false, 125},
             {kVersionOwnUnavailable, false, msg::kManualVersionCheck, false, false, 125},
         }) {
        SCOPED_TRACE(c.result);
        TarimetrSettings settings;
        settings.casPosledniKontrolyNoveVerze = 5;
        // Starts due with delay 125, so a doubling shows as 250.
        VersionCheckState state{true, 125};
        test::RecordingPrompts prompts;
        // One scripted answer, left unused by cases that ask nothing.
        prompts.answers = {c.answer};
        EXPECT_EQ(HandleVersionResult(c.result, state, settings, 99999, prompts), c.open);
        EXPECT_EQ(state.checkDue, c.stillDue);
        EXPECT_EQ(state.checkDelay, c.delay);
        EXPECT_EQ(settings.casPosledniKontrolyNoveVerze, c.stillDue ? 5 : 99999);
        if (c.question == nullptr) {
            EXPECT_TRUE(prompts.shown.empty());
        } else {
            ASSERT_EQ(prompts.shown.size(), 1u);
            EXPECT_EQ(prompts.shown[0].text, c.question);
            EXPECT_EQ(prompts.shown[0].title, msg::kTitleQuestion);
        }
    }
}

} // namespace
} // namespace tarimetr
