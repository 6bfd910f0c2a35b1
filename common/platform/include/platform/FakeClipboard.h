#pragma once

#include <platform/Clipboard.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

/// A clipboard for tests: it records every write, keeps the notice contract of Clipboard, and
/// lets the test play another program (SimulateOutsideChange) or a clipboard that cannot be opened.
class FakeClipboard final : public Clipboard
{
public:
    /// The texts written by the code under test, in order (failed writes are not recorded).
    std::vector<std::string> writes;
    /// What the clipboard holds: nullopt when it holds no text.
    std::optional<std::string> content;
    /// Formats offered besides the text (mime type to bytes); a write replaces them all.
    std::map<std::string, std::string> formats;
    /// While true, ReadText() reports "not opened" and WriteText() fails.
    bool openFails = false;
    /// No program owns the clipboard.
    bool ownerless = false;
    /// While true, ReadOffer() waits for an answer that never comes.
    bool silentOwner = false;

    ClipboardText ReadText() override
    {
        if (openFails)
            return {};
        return {true, content.has_value(), content.value_or(std::string())};
    }

    std::optional<std::string> ReadFormat(const std::string& mimeType) override
    {
        const auto found = formats.find(mimeType);
        if (openFails || found == formats.end())
            return std::nullopt;
        return found->second;
    }

    void ReadOffer(OfferReady ready) override
    {
        if (silentOwner || openFails)
            return;
        ClipboardOffer offer;
        offer.ownerless = ownerless;
        const auto hint = formats.find("x-kde-passwordManagerHint");
        offer.passwordHint = hint != formats.end() && hint->second == "secret";
        if (!offer.passwordHint)
            offer.text = content;
        ready(offer);
    }

    bool WriteText(const std::string& utf8) override
    {
        if (openFails)
            return false;
        writes.push_back(utf8);
        content = utf8;
        ownerless = false;
        formats.clear();
        Notify();
        return true;
    }

    void StartMonitoring(ChangeNotice notice) override
    {
        m_notice = std::move(notice);
        Notify();
    }

    void StopMonitoring() override { m_notice = nullptr; }

    bool IsMonitoring() const override { return static_cast<bool>(m_notice); }

    /// Another program puts `text` (or, with nullopt, something that is not text) on the clipboard,
    /// with the other formats it offers.
    void SimulateOutsideChange(std::optional<std::string> text, std::map<std::string, std::string> otherFormats = {})
    {
        content = std::move(text);
        formats = std::move(otherFormats);
        ownerless = false;
        Notify();
    }

    /// The program that owns the clipboard exits, taking its contents with it.
    void SimulateOwnerExit()
    {
        content.reset();
        formats.clear();
        ownerless = true;
        Notify();
    }

private:
    void Notify()
    {
        if (m_notice) {
            // A copy, so that a notice may stop or restart monitoring.
            const ChangeNotice notice = m_notice;
            notice();
        }
    }

    ChangeNotice m_notice;
};

} // namespace platform
