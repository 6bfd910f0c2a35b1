#pragma once

#include <pravex/DecoderLibrary.h>
#include <pravex/unit4all.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pravex {

/// A line a channel may be mapped to: the value kept in the stack ("d0", "Busy"), the user's name for
/// the line and the caption ("d0 (SDA)").
struct LineChoice
{
    std::string Value;
    std::string Name;
    std::string Text;
    bool operator==(const LineChoice&) const = default;
};

/// The capture's lines: d0..d7, or the five status lines for a status-line capture; with their names.
std::vector<LineChoice> CaptureLineChoices(const Analyzer& analyzer);

/// Whether `candidate` may go on top of a stack whose top decoder is `top` (null: an empty stack, so
/// the candidate must take the logic lines).
bool CanStack(const DecoderInfo* top, const DecoderInfo& candidate);

/// The decisions of the decoders dialog ("Dekodéry..."): the installed decoders, the stack being edited,
/// each entry's channels and options.
class DecodersUnit
{
public:
    DecodersUnit(std::vector<DecoderInfo> installed, std::vector<LineChoice> lines, std::vector<DecoderRequest> stack);

    /// Installed decoders whose id, name or long name holds `filter` (any case), in id order.
    std::vector<const DecoderInfo*> Filtered(std::string_view filter) const;
    /// Whether the decoder may be added now: one that reads the lines as a stack of its own (a decoder
    /// may come several times, on other lines), any other on top of the last entry.
    bool CanAdd(const std::string& id) const;
    /// "Přidat": the decoder after the last entry, its channels mapped to lines of the same name; false
    /// (nothing done) when it may not go there.
    bool Add(const std::string& id);
    /// "Odebrat".
    void Remove(std::size_t index);

    const std::vector<DecoderRequest>& Stack() const { return m_stack; }
    const std::vector<LineChoice>& Lines() const { return m_lines; }
    /// The decoder of a stack entry; null for one not installed.
    const DecoderInfo* Info(std::size_t index) const;

    /// The line a channel is mapped to; empty for none.
    std::string Channel(std::size_t index, const std::string& channel) const;
    /// Maps a channel; an empty line unmaps it.
    void SetChannel(std::size_t index, const std::string& channel, const std::string& line);
    /// An option's value: the one set, else the decoder's default.
    std::string Option(std::size_t index, const std::string& option) const;
    /// Sets an option; the decoder's default is not kept, so that the stack keeps only what differs.
    void SetOption(std::size_t index, const std::string& option, const std::string& value);

    /// What keeps the stack from running, found without the library (a decoder not installed, a
    /// required channel unmapped, a decoder on one it cannot take); nullopt when nothing does.
    std::optional<std::string> Problem() const;

private:
    const DecoderInfo* Find(const std::string& id) const;
    std::vector<std::pair<std::string, std::string>>::iterator Setting(std::size_t index, const std::string& key);
    /// The value set for a channel or option of an entry; nullopt when none is.
    std::optional<std::string> Value(std::size_t index, const std::string& key) const;

    std::vector<DecoderInfo> m_installed;
    std::vector<LineChoice> m_lines;
    std::vector<DecoderRequest> m_stack;
};

} // namespace pravex
