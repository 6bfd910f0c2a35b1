#pragma once

#include <tarimetr/HttpClient.h>
#include <tarimetr/Settings.h>
#include <tarimetr/TarimetrPrompts.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tarimetr {

/// Seconds between two completed checks (91.25 days).
inline constexpr std::int64_t kVersionCheckInterval = 7884000;
/// A connection must have been timed this long before the first attempt; each failure adds as much.
inline constexpr std::uint32_t kVersionCheckDelayStep = 125;

/// Four single-digit parts, one byte each, the first part highest.
constexpr std::uint32_t PackVersion(unsigned p1, unsigned p2, unsigned p3, unsigned p4)
{
    return ((p1 & 0xFFu) << 24) | ((p2 & 0xFFu) << 16) | ((p3 & 0xFFu) << 8) | (p4 & 0xFFu);
}

/// This program's own version, 3.6.2.0.
inline constexpr std::uint32_t kOwnVersion = PackVersion(3, 6, 2, 0);

enum VersionResult : int {
    kVersionNewer = 1,
    kVersionNotNewer = 2,
    kVersionNetworkFailure = 3,
    kVersionKeyMissing = 4,
    kVersionOwnUnavailable = 5,
};

struct VersionCheckState
{
    bool checkDue = false;
    std::uint32_t checkDelay = kVersionCheckDelayStep;
};

/// Due when the last completed check is more than the interval before this run's start.
bool IsVersionCheckDue(std::int64_t lastCheck, std::int64_t programStart);

using VersionServer = HttpTarget;

/// The server named by the settings, with the default timeouts.
VersionServer VersionServerFor(const TarimetrSettings& settings);

/// The request sent to the server, 42 bytes.
inline constexpr char kVersionRequest[] = "GET /qvd/tarimetr/version.txt HTTP/1.0\r\n\r\n";

/// Judges the first block of the server's answer: the key "verzeTarimetr=" followed by four digits
/// at positions 0, 2, 4 and 6. An answer that ends before the seventh character names no version
/// and counts as one without the key.
int ParseVersionAnswer(const char* data, std::size_t size, std::optional<std::uint32_t> ownVersion = kOwnVersion);

/// The largest first block of the answer that is looked at.
inline constexpr std::size_t kVersionReceiveLimit = 1000;

/// One HTTP/1.0 request to the server through `http`; results 1 .. 5 (see VersionResult). Blocks at
/// most for name resolution plus the two timeouts. Every failure of the transport is result 3.
int CheckNewVersion(HttpClient& http, const VersionServer& server,
                    std::optional<std::uint32_t> ownVersion = kOwnVersion);

/// Asks the user where needed and keeps the books; true when the download page should be opened.
bool HandleVersionResult(int result, VersionCheckState& state, TarimetrSettings& settings, std::int64_t programStart,
                         TarimetrPrompts& prompts);

} // namespace tarimetr
