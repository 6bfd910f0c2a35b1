#include <pravex/VcdImport.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <numeric>
#include <unordered_map>

// The walk's small helpers must inline into its loop (a lambda takes the attribute this way only).
#if defined(__GNUC__)
#define PRAVEX_ALWAYS_INLINE __attribute__((always_inline))
#else
#define PRAVEX_ALWAYS_INLINE
#endif

namespace pravex {

namespace {

/// Where the dump's bytes come from; read twice (the first pass finds the sampling, the second fills).
class VcdSource
{
public:
    virtual ~VcdSource() = default;
    /// Up to n bytes into out; 0 at the end or on an error (Error() then says which).
    virtual std::size_t Read(char* out, std::size_t n) = 0;
    virtual bool Rewind() = 0;
    virtual int Error() const { return 0; }
    /// Bytes the source holds at most, when known: a short text needs no whole block.
    virtual std::optional<std::size_t> Size() const { return std::nullopt; }
};

class TextSource final : public VcdSource
{
public:
    explicit TextSource(std::string_view text) : m_text(text) {}
    std::size_t Read(char* out, std::size_t n) override
    {
        const std::size_t k = std::min(n, m_text.size() - m_at);
        std::memcpy(out, m_text.data() + m_at, k);
        m_at += k;
        return k;
    }
    bool Rewind() override
    {
        m_at = 0;
        return true;
    }
    std::optional<std::size_t> Size() const override { return m_text.size(); }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
};

class FileSource final : public VcdSource
{
public:
    explicit FileSource(const std::filesystem::path& path) : m_file(std::fopen(path.c_str(), "rb"))
    {
        if (!m_file)
            m_error = errno != 0 ? errno : EIO;
        else
            std::setvbuf(m_file.get(), nullptr, _IONBF, 0); // the reader keeps its own block
    }
    bool Open() const { return m_file != nullptr; }
    std::size_t Read(char* out, std::size_t n) override
    {
        if (!m_file)
            return 0;
        const std::size_t k = std::fread(out, 1, n, m_file.get());
        if (k == 0 && std::ferror(m_file.get()))
            m_error = errno != 0 ? errno : EIO;
        return k;
    }
    bool Rewind() override
    {
        if (!m_file || std::fseek(m_file.get(), 0, SEEK_SET) != 0) {
            m_error = errno != 0 ? errno : EIO;
            return false;
        }
        return true;
    }
    int Error() const override { return m_error; }

private:
    struct Closer
    {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> m_file;
    int m_error = 0;
};

/// Blanks between words: every byte below 0x21 (words are printable ASCII).
constexpr std::array<bool, 256> kBlank = [] {
    std::array<bool, 256> blank{};
    for (unsigned c = 0; c <= 0x20; ++c)
        blank[c] = true;
    return blank;
}();

/// Splits the source at blanks, a block at a time: a word stays valid until the next call.
class Words
{
public:
    explicit Words(VcdSource& source)
        : m_source(source), m_buffer(std::min(kBlock, source.Size().value_or(kBlock) + 1) + kTail)
    {
        Reset();
    }

    [[gnu::always_inline]] std::string_view Next()
    {
        for (;;) {
            const char* p = m_at;
            while (p < m_end && kBlank[static_cast<unsigned char>(*p)])
                ++p;
            if (p == m_end) [[unlikely]] {
                m_at = p;
                if (m_eof)
                    return {};
                Fill();
                continue;
            }
            const char* q = WordEnd(p);
            if (q == m_end && !m_eof) [[unlikely]] {
                m_at = p;
                Fill(); // the word runs on into the next block
                continue;
            }
            m_at = q;
            ++m_taken;
            return {p, static_cast<std::size_t>(q - p)};
        }
    }

    /// Back to the start, then past the first `words` words (the definitions, read once already).
    bool RewindPast(std::uint64_t words)
    {
        Reset();
        if (!m_source.Rewind())
            return false;
        while (m_taken < words) {
            if (Next().empty())
                return false;
        }
        return true;
    }

    /// Words given so far.
    std::uint64_t Taken() const { return m_taken; }

    bool TooLong() const { return m_tooLong; }

private:
    static constexpr std::size_t kBlock = std::size_t{1} << 20;
    /// Bytes after the block's end: a blank, then room for the last 8-byte look.
    static constexpr std::size_t kTail = 16;

    /// The first blank at or after p, 8 bytes a step: a byte below 0x21 is a blank (VCD words are
    /// printable). The lowest byte the test marks is exact, as a borrow only runs upwards. The
    /// blank after the block's end bounds the search.
    [[gnu::always_inline]] static const char* WordEnd(const char* p)
    {
        constexpr std::uint64_t ones = 0x0101010101010101ULL;
        for (;;) {
            std::uint64_t x;
            std::memcpy(&x, p, 8);
            const std::uint64_t blank = (x - ones * 0x21) & ~x & (ones * 0x80);
            if (blank != 0)
                return p + (std::countr_zero(blank) >> 3);
            p += 8;
        }
    }
    /// A word longer than this (a vector of millions of bits) is not read.
    static constexpr std::size_t kLongestWord = std::size_t{64} << 20;

    void Reset()
    {
        m_at = m_end = m_buffer.data();
        *m_end = '\n';
        m_eof = false;
        m_taken = 0;
    }

    [[gnu::noinline]] void Fill()
    {
        std::size_t keep = static_cast<std::size_t>(m_end - m_at);
        if (m_at != m_buffer.data())
            std::memmove(m_buffer.data(), m_at, keep);
        const std::size_t room = m_buffer.size() - kTail;
        if (keep == room) {
            if (room >= kLongestWord) {
                m_tooLong = true;
                m_eof = true;
                keep = 0;
            } else {
                m_buffer.resize(room * 2 + kTail);
            }
        }
        char* const base = m_buffer.data();
        std::size_t got = 0;
        if (!m_eof) {
            got = m_source.Read(base + keep, m_buffer.size() - kTail - keep);
            if (got == 0)
                m_eof = true;
        }
        m_at = base;
        m_end = base + keep + got;
        *m_end = '\n';
    }

    VcdSource& m_source;
    std::vector<char> m_buffer;
    const char* m_at = nullptr;
    char* m_end = nullptr;
    bool m_eof = false;
    bool m_tooLong = false;
    std::uint64_t m_taken = 0;
};

/// Eight decimal digits at p as their value; nullopt when one of them is no digit.
[[gnu::always_inline]] inline std::optional<std::uint64_t> EightDigits(const char* p)
{
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    x -= 0x3030303030303030ULL;
    // A byte below '0' wrapped round; one above '9' gets its top bit set by adding 0x76.
    if (((x + 0x7676767676767676ULL) | x) & 0x8080808080808080ULL)
        return std::nullopt;
    // Pairs, then quads, then the eight: the first digit (lowest byte) is the most significant.
    x = (x * 10 + (x >> 8)) & 0x00FF00FF00FF00FFULL;
    x = (x * 100 + (x >> 16)) & 0x0000FFFF0000FFFFULL;
    x = (x * 10000 + (x >> 32)) & 0x00000000FFFFFFFFULL;
    return x;
}

/// A decimal time; nullopt for anything else or beyond 64 bits.
[[gnu::always_inline]] inline std::optional<std::uint64_t> ParseTime(std::string_view digits)
{
    // Times of 8 to 16 digits (most of a long dump's), eight at a time.
    if (digits.size() >= 8 && digits.size() <= 16) {
        std::uint64_t value = 0;
        const std::size_t head = digits.size() - 8;
        for (std::size_t i = 0; i < head; ++i) {
            const auto d = static_cast<unsigned>(digits[i] - '0');
            if (d > 9)
                return std::nullopt;
            value = value * 10 + d;
        }
        const auto low = EightDigits(digits.data() + head);
        if (!low)
            return std::nullopt;
        return value * 100000000ULL + *low;
    }
    if (digits.empty() || digits.size() > 19) {
        std::uint64_t value = 0;
        const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || ec != std::errc{} || ptr != digits.data() + digits.size())
            return std::nullopt;
        return value;
    }
    std::uint64_t value = 0;
    for (const char c : digits) {
        const auto d = static_cast<unsigned>(c - '0');
        if (d > 9)
            return std::nullopt;
        value = value * 10 + d;
    }
    return value;
}

/// The words up to "$end" (not included) as copies (a block's words do not outlive the next);
/// false when the text ends first.
bool UntilEnd(Words& words, std::vector<std::string>& out, std::size_t& count)
{
    count = 0;
    for (std::string_view w = words.Next(); !w.empty(); w = words.Next()) {
        if (w == "$end")
            return true;
        if (count == out.size())
            out.emplace_back();
        out[count++].assign(w);
    }
    return false;
}

/// "1 ns", "10ps", "100 us" in seconds.
std::optional<double> ParseTimescale(const std::vector<std::string>& words, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += words[i];
    std::uint64_t number = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec != std::errc{} || ptr == text.data() || number == 0)
        return std::nullopt;
    const std::string_view unit(ptr, static_cast<std::size_t>(text.data() + text.size() - ptr));
    static constexpr std::array<std::pair<std::string_view, double>, 6> units{
        {{"s", 1.0}, {"ms", 1e-3}, {"us", 1e-6}, {"ns", 1e-9}, {"ps", 1e-12}, {"fs", 1e-15}}};
    for (const auto& [name, seconds] : units) {
        if (unit == name)
            return static_cast<double>(number) * seconds;
    }
    return std::nullopt;
}

/// Types whose values are no logic levels: they give no lines.
bool IsLogicType(std::string_view type)
{
    return type != "real" && type != "realtime" && type != "shortreal" && type != "string" && type != "event";
}

struct Scope
{
    std::uint32_t Parent;
    std::string Name;
};

/// One line the dump offers: a one-bit wire or one bit of a vector.
struct Line
{
    std::uint32_t Scope;
    std::uint32_t Code;
    /// The bit's place in the vector's value, counted from the right (the least significant) end.
    std::uint32_t FromRight;
    std::string Leaf;
};

struct Definitions
{
    double UnitSeconds = 1e-9;
    std::vector<Scope> Scopes{{0, std::string()}};
    std::vector<std::string> Codes;
    std::vector<Line> Lines;
    std::size_t Skipped = 0;
    std::string SkippedNames;
};

/// The identifier codes seen, for finding a wire's second name: open addressing over the codes'
/// hashes, so a million wires cost a million probes of one flat table.
class CodeIndex
{
public:
    /// The index of `code` in `codes` when it is there; else adds it (as codes.size()) and gives nullopt.
    std::optional<std::uint32_t> FindOrAdd(std::vector<std::string>& codes, const std::string& code)
    {
        if ((codes.size() + 1) * 2 > m_slots.size())
            Grow(codes);
        const std::uint64_t h = std::hash<std::string>{}(code);
        for (std::size_t i = h & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
            Slot& slot = m_slots[i];
            if (slot.Index == kEmpty) {
                slot = {h, static_cast<std::uint32_t>(codes.size())};
                codes.push_back(code);
                return std::nullopt;
            }
            if (slot.Hash == h && codes[slot.Index] == code)
                return slot.Index;
        }
    }

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
    struct Slot
    {
        std::uint64_t Hash = 0;
        std::uint32_t Index = kEmpty;
    };

    void Grow(const std::vector<std::string>& codes)
    {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(std::max<std::size_t>(64, old.size() * 2), Slot{});
        for (const Slot& slot : old) {
            if (slot.Index == kEmpty)
                continue;
            std::size_t i = slot.Hash & (m_slots.size() - 1);
            while (m_slots[i].Index != kEmpty)
                i = (i + 1) & (m_slots.size() - 1);
            m_slots[i] = slot;
        }
        (void)codes;
    }

    std::vector<Slot> m_slots;
};

/// "[7:0]" as (7, 0), "[3]" as (3, 3).
std::optional<std::pair<std::int64_t, std::int64_t>> ParseRange(std::string_view text)
{
    if (text.size() < 3 || text.front() != '[' || text.back() != ']')
        return std::nullopt;
    text = text.substr(1, text.size() - 2);
    const std::size_t colon = text.find(':');
    const auto number = [](std::string_view t) -> std::optional<std::int64_t> {
        std::int64_t v = 0;
        const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        if (ec != std::errc{} || ptr != t.data() + t.size())
            return std::nullopt;
        return v;
    };
    const auto left = number(text.substr(0, colon));
    const auto right = colon == std::string_view::npos ? left : number(text.substr(colon + 1));
    if (!left || !right)
        return std::nullopt;
    return std::pair{*left, *right};
}

/// Adds the lines of one "$var type size code reference [range]"; a message when it is malformed.
std::optional<std::string> AddVariable(Definitions& d, const std::vector<std::string>& body, std::size_t count,
                                       std::uint32_t scope, CodeIndex& codes)
{
    if (count < 4)
        return std::string("neúplná $var");
    std::string reference = body[3];
    std::string index;
    for (std::size_t i = 4; i < count; ++i)
        index += body[i];
    if (index.empty() && reference.size() > 2 && reference.back() == ']') {
        const std::size_t open = reference.rfind('[');
        if (open != std::string::npos && open > 0) {
            index = reference.substr(open);
            reference.resize(open);
        }
    }
    if (!IsLogicType(body[0])) {
        if (d.Skipped < 10)
            d.SkippedNames += (d.Skipped ? ", " : "") + reference + " (" + body[0] + ")";
        ++d.Skipped;
        return std::nullopt;
    }
    std::uint64_t size = 0;
    const auto [ptr, ec] = std::from_chars(body[1].data(), body[1].data() + body[1].size(), size);
    if (ec != std::errc{} || ptr != body[1].data() + body[1].size() || size == 0)
        return "neplatná šířka \"" + body[1].substr(0, 20) + "\"";
    if (size > (std::uint64_t{1} << 20))
        return "vektor " + reference + " je příliš široký";
    // Another name of a wire already taken adds nothing.
    if (codes.FindOrAdd(d.Codes, body[2]))
        return std::nullopt;
    const auto code = static_cast<std::uint32_t>(d.Codes.size() - 1);
    if (size == 1) {
        d.Lines.push_back({scope, code, 0, reference + index});
        return std::nullopt;
    }
    // Each bit a line of its own, named by its index and offered from the lowest index up.
    const auto range = ParseRange(index);
    const bool declared = range && static_cast<std::uint64_t>(std::llabs(range->first - range->second)) + 1 == size;
    const bool descending = !declared || range->first >= range->second;
    const std::int64_t low = declared ? std::min(range->first, range->second) : 0;
    for (std::uint64_t k = 0; k < size; ++k) {
        const std::int64_t bitIndex = low + static_cast<std::int64_t>(k);
        const auto fromRight = static_cast<std::uint32_t>(descending ? k : size - 1 - k);
        d.Lines.push_back({scope, code, fromRight, reference + "[" + std::to_string(bitIndex) + "]"});
    }
    return std::nullopt;
}

/// The path of scopes above a line, innermost first, without unnamed scopes.
std::uint32_t NamedParent(const std::vector<Scope>& scopes, std::uint32_t s)
{
    while (s != 0 && scopes[s].Name.empty())
        s = scopes[s].Parent;
    return s;
}

/// A line's name of `parts` components (its leaf and the scopes above it); 0: all of them.
std::string LineName(const Definitions& d, const Line& line, std::uint32_t parts)
{
    std::string name = line.Leaf;
    std::uint32_t s = NamedParent(d.Scopes, line.Scope);
    for (std::uint32_t p = 1; s != 0 && (parts == 0 || p < parts); ++p) {
        name = d.Scopes[s].Name + "." + name;
        s = NamedParent(d.Scopes, d.Scopes[s].Parent);
    }
    return name;
}

/// Each line's name: the shortest suffix of its path that no other line's path ends in (the whole
/// path for lines declared twice under one name). Linear in the lines for every level of scope.
std::vector<std::string> ShortestUniqueNames(const Definitions& d)
{
    const std::size_t n = d.Lines.size();
    std::vector<std::uint64_t> hash(n);
    std::vector<std::uint32_t> next(n); // the scope whose name the next round adds, 0 when none is left
    std::vector<std::uint32_t> parts(n, 0);
    std::vector<bool> alive(n, true); // the path has at least as many parts as the round
    const std::hash<std::string_view> hasher;
    const auto mix = [](std::uint64_t h, std::uint64_t v) {
        h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
        return h * 0xFF51AFD7ED558CCDULL;
    };
    for (std::size_t i = 0; i < n; ++i) {
        hash[i] = mix(1, hasher(d.Lines[i].Leaf));
        next[i] = NamedParent(d.Scopes, d.Lines[i].Scope);
    }
    // A hash shared by accident only makes a name longer, never the same as another's.
    std::size_t open = n;
    for (std::uint32_t round = 1; open > 0; ++round) {
        // The suffixes of this round, sorted: one is unique when no neighbour shares its hash.
        std::vector<std::uint64_t> sorted;
        for (std::size_t i = 0; i < n; ++i) {
            if (alive[i])
                sorted.push_back(hash[i]);
        }
        std::sort(sorted.begin(), sorted.end());
        const auto unique = [&](std::uint64_t h) {
            const auto at = std::lower_bound(sorted.begin(), sorted.end(), h);
            return at + 1 == sorted.end() || at[1] != h;
        };
        for (std::size_t i = 0; i < n; ++i) {
            if (!alive[i])
                continue;
            if (parts[i] == 0 && (next[i] == 0 || unique(hash[i]))) {
                parts[i] = round;
                --open;
            }
            if (next[i] == 0) {
                alive[i] = false;
                continue;
            }
            hash[i] = mix(hash[i], hasher(d.Scopes[next[i]].Name));
            next[i] = NamedParent(d.Scopes, d.Scopes[next[i]].Parent);
        }
    }
    std::vector<std::string> names(n);
    for (std::size_t i = 0; i < n; ++i)
        names[i] = LineName(d, d.Lines[i], parts[i]);
    return names;
}

/// The lines taken, by their identifier code: which bit of a value goes to which of our lines.
class Watched
{
public:
    struct Bit
    {
        std::uint32_t FromRight;
        std::uint8_t Mask;
    };

    Watched(const Definitions& d, const std::vector<std::size_t>& chosen)
    {
        m_single.fill(-1);
        for (std::size_t line = 0; line < chosen.size(); ++line) {
            const Line& l = d.Lines[chosen[line]];
            const std::string& code = d.Codes[l.Code];
            auto it = std::find_if(m_codes.begin(), m_codes.end(), [&](const Code& c) { return c.Text == code; });
            if (it == m_codes.end()) {
                m_codes.push_back({code, {}});
                it = m_codes.end() - 1;
                if (code.size() == 1)
                    m_single[static_cast<unsigned char>(code[0])] = static_cast<std::int16_t>(m_codes.size() - 1);
            }
            it->Bits.push_back({l.FromRight, static_cast<std::uint8_t>(1u << line)});
        }
    }

    /// True when a line taken belongs to the wire `code`.
    [[gnu::always_inline]] bool Has(std::string_view code) const { return Find(code) != nullptr; }

    /// Applies a value ("1", "b1010" without its "b") of the wire `code` to the sample; false when
    /// no line taken belongs to that wire.
    [[gnu::always_inline]] bool Apply(std::string_view code, std::string_view value, std::uint8_t& sample) const
    {
        const Code* c = Find(code);
        if (!c)
            return false;
        for (const Bit& bit : c->Bits) {
            // A shorter value is padded on the left: with 0, and x or z read as 0 anyway.
            const char v = bit.FromRight < value.size() ? value[value.size() - 1 - bit.FromRight] : '0';
            sample = static_cast<std::uint8_t>(v == '1' ? sample | bit.Mask : sample & ~bit.Mask);
        }
        return true;
    }

private:
    struct Code
    {
        std::string Text;
        std::vector<Bit> Bits;
    };

    [[gnu::always_inline]] const Code* Find(std::string_view code) const
    {
        if (code.size() == 1) {
            const std::int16_t i = m_single[static_cast<unsigned char>(code[0])];
            return i < 0 ? nullptr : &m_codes[static_cast<std::size_t>(i)];
        }
        for (const Code& c : m_codes) {
            if (c.Text == code)
                return &c;
        }
        return nullptr;
    }

    std::array<std::int16_t, 256> m_single{};
    std::vector<Code> m_codes;
};

/// What the first pass learns of the times.
struct Timing
{
    bool SawTime = false;
    std::uint64_t First = 0;
    std::uint64_t Last = 0;
    /// The greatest common divisor of the times' distances from the first; 0 for one time.
    std::uint64_t Grid = 0;
    /// The last time changes a line taken: it gets a sample of its own.
    bool LastHasChanges = false;
};

enum class Pass { Scan, Fill };

struct BodyResult
{
    std::optional<std::string> Damage;
    /// Set when the samples exceed the limit: the count reached so far.
    std::optional<double> TooMany;
    /// The lines after the last change.
    std::uint8_t State = 0;
};

/// Every sample made `factor` samples, in place: the grid became finer.
void Refine(std::vector<std::uint8_t>& samples, std::uint64_t factor)
{
    const std::size_t n = samples.size();
    const auto f = static_cast<std::size_t>(factor);
    samples.resize(n * f);
    // From the end: sample k goes to [k * f, (k + 1) * f), never below k.
    for (std::size_t k = n; k-- > 0;)
        std::memset(samples.data() + k * f, samples[k], f);
}

/// Walks the changes after $enddefinitions and learns the timing: the first and last times and the
/// grid (the gcd of the distances between times, unless `step`, the user's sampling period in time
/// units, is given). The scan only counts; the fill also appends the samples to `out`, making those
/// already there finer when the grid shrinks, so one pass does when `out` may grow in place. Both
/// stop as soon as the samples exceed `limit`.
template <Pass P>
BodyResult WalkBody(Words& words, const Watched& watched, Timing& timing, std::uint64_t limit,
                    std::optional<double> step, std::vector<std::uint8_t>* out)
{
    BodyResult result;
    const auto damaged = [&](std::string why) {
        result.Damage = std::move(why);
        return result;
    };
    std::uint8_t state = 0;
    bool sawTime = false;
    std::uint64_t now = 0;
    bool changedNow = false;
    std::string value;
    // A distance already known to lie on the grid (most dumps repeat a few) costs a comparison, not
    // a division; the grid only shrinks, so what lay on it still does.
    std::array<std::uint64_t, 4> onGrid{};
    std::size_t nextCache = 0;
    // Grid steps from the first time to now, and the last distance with its steps.
    std::uint64_t nowSample = 0;
    std::uint64_t lastDistance = 0;
    std::uint64_t lastSteps = 0;
    const auto fillUpTo = [&](std::uint64_t target) PRAVEX_ALWAYS_INLINE {
        if constexpr (P == Pass::Fill) {
            const std::size_t size = out->size();
            // Most times are one step apart: one store, not a call.
            if (target == size + 1)
                out->push_back(state);
            else if (target > size)
                out->insert(out->end(), static_cast<std::size_t>(target - size), state);
        }
    };
    const auto tooMany = [&](double reached) {
        result.TooMany = reached;
        return result;
    };
    for (std::string_view w = words.Next(); !w.empty(); w = words.Next()) {
        switch (w.front()) {
        case '#': {
            const auto parsed = ParseTime(w.substr(1));
            if (!parsed)
                return damaged("neplatný čas \"" + std::string(w.substr(0, 40)) + "\"");
            const std::uint64_t time = *parsed;
            if (sawTime && time <= now) {
                if (time < now)
                    return damaged("čas jde zpět");
                break;
            }
            if (!sawTime) {
                timing.First = time;
            } else if (step) {
                // Sample k at first + k * step shows the changes up to that time (within a millionth
                // of a step); the samples only grow as the file goes on.
                const double k = std::ceil(static_cast<double>(time - timing.First) / *step - 1e-6);
                if (k >= static_cast<double>(limit))
                    return tooMany(k + 1.0);
                fillUpTo(static_cast<std::uint64_t>(std::max(k, 0.0)));
            } else {
                const std::uint64_t d = time - now;
                if (d != lastDistance) {
                    if (std::find(onGrid.begin(), onGrid.end(), d) == onGrid.end()) {
                        if (timing.Grid == 0 || d % timing.Grid != 0) {
                            const std::uint64_t finer = std::gcd(timing.Grid, d);
                            if (timing.Grid != 0) {
                                const std::uint64_t factor = timing.Grid / finer;
                                if (nowSample >= limit / factor)
                                    return tooMany(static_cast<double>(nowSample) * static_cast<double>(factor) +
                                                   static_cast<double>(d / finer) + 1.0);
                                nowSample *= factor;
                                if constexpr (P == Pass::Fill)
                                    Refine(*out, factor);
                            }
                            timing.Grid = finer;
                        }
                        onGrid[nextCache++ % onGrid.size()] = d;
                    }
                    lastDistance = d;
                    lastSteps = d / timing.Grid;
                }
                if (lastSteps >= limit - nowSample)
                    return tooMany(static_cast<double>(nowSample) + static_cast<double>(lastSteps) + 1.0);
                nowSample += lastSteps;
                fillUpTo(nowSample);
            }
            sawTime = true;
            now = time;
            changedNow = false;
            break;
        }
        case '0':
        case '1':
        case 'x':
        case 'X':
        case 'z':
        case 'Z':
            if (w.size() < 2)
                return damaged("změna bez signálu");
            // The scan only asks whether the last time changes a line taken.
            if constexpr (P == Pass::Scan) {
                if (!changedNow)
                    changedNow = watched.Has(w.substr(1));
            } else {
                changedNow |= watched.Apply(w.substr(1), w.substr(0, 1), state);
            }
            break;
        case 'b':
        case 'B':
        case 'r':
        case 'R': {
            const bool vector = w.front() == 'b' || w.front() == 'B';
            if constexpr (P == Pass::Fill) {
                if (vector)
                    value.assign(w.substr(1));
            }
            const std::string_view code = words.Next();
            if (code.empty())
                return damaged("změna bez signálu");
            // Reals belong to no line; a vector's bits may.
            if constexpr (P == Pass::Scan) {
                if (vector && !changedNow)
                    changedNow = watched.Has(code);
            } else if (vector) {
                changedNow |= watched.Apply(code, value, state);
            }
            break;
        }
        case '$':
            // $dumpvars, $dumpall, $dumpon, $dumpoff hold changes up to their $end; a $comment does not.
            if (w == "$comment") {
                bool ended = false;
                for (std::string_view c = words.Next(); !c.empty(); c = words.Next()) {
                    if (c == "$end") {
                        ended = true;
                        break;
                    }
                }
                if (!ended)
                    return damaged("chybí $end");
            }
            break;
        default:
            return damaged("nečekané \"" + std::string(w.substr(0, 40)) + "\"");
        }
    }
    if (words.TooLong())
        return damaged("slovo delší než 64 MB");
    timing.SawTime = sawTime;
    timing.Last = now;
    timing.LastHasChanges = !sawTime || changedNow;
    result.State = state;
    return result;
}

std::optional<ImportedCapture> Read(VcdSource& source, const ImportOptions& options, std::string_view displayPath,
                                    std::string* error)
{
    const auto fail = [&](std::string message) -> std::optional<ImportedCapture> {
        if (error)
            *error = std::move(message);
        return std::nullopt;
    };
    const auto damaged = [&](std::string_view why) {
        if (const int e = source.Error())
            return fail(UnreadableImportText(displayPath, e));
        return fail(DamagedImportText(displayPath, why));
    };

    Words words(source);
    Definitions d;
    std::vector<std::string> body;
    std::size_t count = 0;
    std::vector<std::uint32_t> scope{0};
    CodeIndex codes;
    for (bool definitions = false; !definitions;) {
        const std::string_view w = words.Next();
        if (w.empty())
            return damaged(words.TooLong() ? "slovo delší než 64 MB" : "chybí $enddefinitions");
        if (w.front() != '$')
            return damaged("nečekané \"" + std::string(w.substr(0, 40)) + "\" v hlavičce");
        const std::string directive(w);
        if (!UntilEnd(words, body, count))
            return damaged("chybí $end");
        if (directive == "$enddefinitions") {
            definitions = true;
        } else if (directive == "$timescale") {
            const auto seconds = ParseTimescale(body, count);
            if (!seconds)
                return damaged("neplatná $timescale");
            d.UnitSeconds = *seconds;
        } else if (directive == "$scope") {
            d.Scopes.push_back({scope.back(), count >= 2 ? body[1] : std::string()});
            scope.push_back(static_cast<std::uint32_t>(d.Scopes.size() - 1));
        } else if (directive == "$upscope") {
            if (scope.size() > 1)
                scope.pop_back();
        } else if (directive == "$var") {
            if (const auto why = AddVariable(d, body, count, scope.back(), codes))
                return damaged(*why);
        }
    }
    codes = {};
    body = {};
    if (d.Lines.empty())
        return fail("Soubor \"" + std::string(displayPath) + "\" neobsahuje žádný logický signál.");
    std::vector<std::string> names = ShortestUniqueNames(d);
    std::vector<std::string> fullNames;
    if (!options.Channels.empty()) {
        for (const Line& line : d.Lines)
            fullNames.push_back(LineName(d, line, 0));
    }
    const auto chosen = ChooseImportChannels(names, options.Channels, displayPath, error, &fullNames);
    if (!chosen)
        return std::nullopt;

    ImportedCapture capture;
    for (const std::size_t c : *chosen)
        capture.Names.push_back(names[c]);
    if (d.Skipped > 0)
        capture.Notes.push_back("Vynecháno " + std::to_string(d.Skipped) +
                                " proměnných, které nejsou logickými signály: " + d.SkippedNames +
                                (d.Skipped > 10 ? ", ..." : "") + ".");
    names = {};
    fullNames = {};
    const Watched watched(d, *chosen);

    // The period in time units: the user's rate, else the grid every change lies on.
    std::optional<double> userStep;
    if (options.Rate) {
        userStep = 1.0 / (*options.Rate * d.UnitSeconds);
        if (!std::isfinite(*userStep) || *userStep <= 0.0)
            return fail("Vzorkovací frekvence " + std::to_string(*options.Rate) + " Hz nelze použít.");
    }
    const std::uint64_t limit = ImportSampleLimit(options);
    const std::uint64_t definitionWords = words.Taken();

    // Samples up to the last time; one more when that time still changes a wire.
    const auto countOf = [&](const Timing& t) {
        double samples = 0.0;
        if (t.SawTime) {
            samples = userStep ? std::floor(static_cast<double>(t.Last - t.First) / *userStep + 1e-9)
                               : static_cast<double>(t.Grid == 0 ? 0 : (t.Last - t.First) / t.Grid);
        }
        if (t.LastHasChanges || samples < 1.0)
            samples += 1.0;
        return samples;
    };
    const auto tooLong = [&](double samples) {
        return fail(TooLongImportText(displayPath, samples, limit) + " Zvolte nižší vzorkovací frekvenci.");
    };
    const auto describe = [&](const Timing& t) {
        const double step = userStep ? *userStep : t.Grid == 0 ? 1.0 : static_cast<double>(t.Grid);
        capture.SampleRate = options.Rate ? *options.Rate : 1.0 / (step * d.UnitSeconds);
        capture.SampleCount = static_cast<std::uint64_t>(countOf(t));
    };

    // One pass where the block may grow in place: its whole size is only reserved, and pages are
    // taken as samples are written. Where even the reservation is refused, a first pass counts.
    bool reserved = false;
    if (!options.HeaderOnly) {
        try {
            capture.Samples.reserve(static_cast<std::size_t>(limit) + kBufferMargin);
            reserved = true;
        } catch (const std::bad_alloc&) {
        } catch (const std::length_error&) {
        }
    }
    Timing timing;
    if (!reserved) {
        const BodyResult scan = WalkBody<Pass::Scan>(words, watched, timing, limit, userStep, nullptr);
        if (scan.Damage)
            return damaged(*scan.Damage);
        if (scan.TooMany)
            return tooLong(*scan.TooMany);
        if (countOf(timing) > static_cast<double>(limit))
            return tooLong(countOf(timing));
        describe(timing);
        if (options.HeaderOnly)
            return capture;
        capture.Samples.reserve(static_cast<std::size_t>(capture.SampleCount) + kBufferMargin);
        if (!words.RewindPast(definitionWords))
            return damaged("soubor se mezi čteními změnil");
        timing = {};
    }
    const BodyResult fill = WalkBody<Pass::Fill>(words, watched, timing, limit, userStep, &capture.Samples);
    if (fill.Damage)
        return damaged(*fill.Damage);
    if (fill.TooMany)
        return tooLong(*fill.TooMany);
    if (countOf(timing) > static_cast<double>(limit))
        return tooLong(countOf(timing));
    describe(timing);
    // The samples from the last time on; a chosen rate may have made one too many at the end.
    const auto n = static_cast<std::size_t>(capture.SampleCount);
    if (capture.Samples.size() < n)
        capture.Samples.insert(capture.Samples.end(), n - capture.Samples.size(), fill.State);
    capture.Samples.resize(n);
    return capture;
}

} // namespace

std::optional<ImportedCapture> ReadVcd(std::string_view text, const ImportOptions& options,
                                       std::string_view displayPath, std::string* error)
{
    TextSource source(text);
    return Read(source, options, displayPath, error);
}

std::optional<ImportedCapture> ReadVcdFile(const std::filesystem::path& path, const ImportOptions& options,
                                           std::string_view displayPath, std::string* error)
{
    FileSource source(path);
    if (!source.Open()) {
        if (error)
            *error = UnreadableImportText(displayPath, source.Error());
        return std::nullopt;
    }
    return Read(source, options, displayPath, error);
}

} // namespace pravex
