/*
 * Decides when to ask a web server for the newest version, asks it, and turns the answer into a
 * kVersion result code. IsVersionCheckDue is evaluated at start. CheckNewVersion sends the fixed
 * request through the HttpClient, and ParseVersionAnswer reads the version after the key.
 * HandleVersionResult then asks the user and records the check in the settings. A network failure
 * only pushes checkDelay further, so the check comes again later in the same run; the other shown
 * results end checking for this run.
 */
#include <tarimetr/VersionCheck.h>

#include <tarimetr/Messages.h>

#include <algorithm>

namespace tarimetr {

namespace {

constexpr char kVersionKey[] = "verzeTarimetr=";

} // namespace

bool IsVersionCheckDue(std::int64_t lastCheck, std::int64_t programStart)
{
    // Due only when more than a full interval lies between the last check and this start; a last
    // check stored in the future keeps it off.
    return lastCheck + kVersionCheckInterval < programStart;
}

VersionServer VersionServerFor(const TarimetrSettings& settings)
{
    VersionServer server;
    server.host = settings.webovyServer;
    server.port =
        static_cast<std::uint16_t>(settings.webovyPort >= 1 && settings.webovyPort <= 65535 ? settings.webovyPort : 80);
    return server;
}

int ParseVersionAnswer(const char* data, std::size_t size, std::optional<std::uint32_t> ownVersion)
{
    const char* end = data + size;
    const std::size_t keyLen = sizeof kVersionKey - 1;
    const char* key = std::search(data, end, kVersionKey, kVersionKey + keyLen);
    // At least 7 bytes must follow the key: four parts at offsets 0, 2, 4 and 6, with one byte
    // between each, so the reads below stay inside the answer.
    if (key == end || static_cast<std::size_t>(end - key) < keyLen + 7) {
        return kVersionKeyMissing;
    }
    const char* v = key + keyLen;
    // Each part is the character's code minus that of "0", taken as a byte.
    const auto part = [](char c) { return static_cast<unsigned>(static_cast<unsigned char>(c - '0')); };
    const std::uint32_t server = PackVersion(part(v[0]), part(v[2]), part(v[4]), part(v[6]));
    // The server's version is parsed first, so a missing key is reported even when the own version
    // is unknown.
    if (!ownVersion) {
        return kVersionOwnUnavailable;
    }
    return *ownVersion < server ? kVersionNewer : kVersionNotNewer;
}

int CheckNewVersion(HttpClient& http, const VersionServer& server, std::optional<std::uint32_t> ownVersion)
{
    const HttpAnswer answer =
        http.Exchange(server, std::string_view(kVersionRequest, sizeof kVersionRequest - 1), kVersionReceiveLimit);
    // An empty answer counts as a network failure, so the check is postponed rather than asked
    // about.
    if (answer.failure != HttpFailure::None || answer.bytes.empty()) {
        return kVersionNetworkFailure;
    }
    // One receive only: the key must lie in the first block.
    return ParseVersionAnswer(answer.bytes.data(), std::min(answer.bytes.size(), kVersionReceiveLimit), ownVersion);
}

bool HandleVersionResult(int result, VersionCheckState& state, TarimetrSettings& settings, std::int64_t programStart,
                         TarimetrPrompts& prompts)
{
    bool openDownloadPage = false;
    switch (result) {
    case kVersionNewer:
        openDownloadPage = prompts.AskYesNo(msg::kNewVersion, msg::kTitleQuestion);
        break;
    case kVersionNotNewer:
        break;
    case kVersionNetworkFailure:
        state.checkDelay += kVersionCheckDelayStep;
        return false;
    // Any other code, including a missing key or an unknown own version, offers a manual check
    // instead.
    default:
        openDownloadPage = prompts.AskYesNo(msg::kManualVersionCheck, msg::kTitleQuestion);
        break;
    }
    // Every result except a network failure ends checking for this run, and storing programStart
    // makes the next start wait a full interval.
    state.checkDue = false;
    settings.casPosledniKontrolyNoveVerze = programStart;
    return openDownloadPage;
}

} // namespace tarimetr
