#pragma once

#include <deque>
#include <functional>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

/// Exit status of a command line that cannot be carried out as written.
inline constexpr int kUsageExit = 2;

/// A mistake on the command line, found after parsing (a bad number, a missing combination...).
/// Main() turns it into the one-line message and exit status 2.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// One declared option: its spellings ("-o", "--output"), whether it takes a value, the value's
/// name in the help text and a line of help.
struct OptionSpec
{
    std::vector<std::string> names;
    bool takesValue = false;
    bool required = false;
    bool repeatable = false;
    std::string valueName;
    std::string help;
};

/// The options and positional arguments of one command (or of the whole program when it has no commands).
class CommandSpec
{
public:
    /// `names` lists the spellings separated by commas: "--json" or "-o,--output".
    CommandSpec& Flag(std::string_view names, std::string help);
    CommandSpec& Option(std::string_view names, std::string valueName, std::string help);
    /// An option that must be given ("capture needs -o FILE" otherwise).
    CommandSpec& Required(std::string_view names, std::string valueName, std::string help);
    /// An option that may be given more than once (see Arguments::Values).
    CommandSpec& Repeated(std::string_view names, std::string valueName, std::string help);
    /// How many positional arguments are allowed; `name` is how the help and errors call them.
    CommandSpec& Positionals(std::string name, std::size_t min, std::size_t max);

    const std::string& Name() const { return m_name; }
    const std::string& Help() const { return m_help; }
    const std::vector<OptionSpec>& Options() const { return m_options; }
    const OptionSpec* Find(std::string_view spelling) const;
    const std::string& PositionalName() const { return m_positionalName; }
    std::size_t MinPositionals() const { return m_minPositionals; }
    std::size_t MaxPositionals() const { return m_maxPositionals; }

protected:
    CommandSpec(std::string name, std::string help) : m_name(std::move(name)), m_help(std::move(help)) {}
    friend class Parser;

private:
    CommandSpec& Add(std::string_view names, bool takesValue, bool required, std::string valueName, std::string help);

    std::string m_name;
    std::string m_help;
    std::vector<OptionSpec> m_options;
    std::string m_positionalName;
    std::size_t m_minPositionals = 0;
    std::size_t m_maxPositionals = 0;
};

/// What was given on a valid command line. Options are asked for by any of their spellings; asking
/// for one that was never declared is a programming error (std::logic_error).
class Arguments
{
public:
    /// The command's name, empty for a program without commands.
    const std::string& Command() const { return m_command; }
    /// True when the flag or option was given.
    bool Has(std::string_view name) const;
    /// The option's value, when it was given.
    std::optional<std::string> Value(std::string_view name) const;
    std::string ValueOr(std::string_view name, std::string_view fallback) const;
    /// Every value of a repeatable option, in the order given.
    std::vector<std::string> Values(std::string_view name) const;
    const std::vector<std::string>& Positional() const { return m_positional; }

    /// The option's whole number from `low` to `high`, nothing when it was not given; a text that is
    /// not such a number throws UsageError.
    std::optional<long long> Integer(std::string_view name, long long low, long long high) const;
    /// The same for a real number; NaN and infinities are refused unless `allowNonFinite`.
    std::optional<double> Real(std::string_view name, double low, double high, bool allowNonFinite = false) const;

private:
    friend class Parser;
    const OptionSpec& Spec(std::string_view name) const;

    const CommandSpec* m_spec = nullptr;
    std::string m_command;
    std::vector<std::pair<const OptionSpec*, std::string>> m_given;
    std::vector<std::string> m_positional;
};

enum class Action {
    Run,        ///< carry out the command
    Help,       ///< print HelpText() on standard output, exit 0
    Version,    ///< print "<program> <version>" on standard output, exit 0
    UsageError, ///< print "<program>: <message> (try --help)" on standard error, exit 2
};

struct ParseResult
{
    Action action = Action::Run;
    std::string message; ///< what is wrong, for Action::UsageError
    Arguments arguments; ///< for Action::Run
};

/// A declared command line. Rules: "--help"/"-h" and "--version" anywhere before "--"; "--opt value"
/// and "--opt=value"; "--" ends the options; "-" and negative numbers are positional; an unknown
/// option, an option given twice, an option where a value is expected, a flag with "=value", a
/// missing required option and a wrong number of positional arguments are usage errors.
class Parser : public CommandSpec
{
public:
    Parser(std::string program, std::string version);

    /// The text --help prints; without it one is made from the declarations.
    Parser& Usage(std::string text);
    /// A command ("capture"): the first argument must then name one, and each has its own options.
    CommandSpec& AddCommand(std::string name, std::string help);

    const std::string& Program() const { return Name(); }
    const std::string& Version() const { return m_version; }
    std::string HelpText() const;
    std::string VersionText() const { return Program() + " " + m_version + "\n"; }
    /// The one line of a usage error, with its line break.
    std::string ErrorLine(std::string_view message) const;

    /// Parses the arguments after the program's name.
    ParseResult Parse(const std::vector<std::string>& args) const;
    ParseResult Parse(int argc, const char* const* argv) const;

private:
    ParseResult ParseCommand(const CommandSpec& spec, std::string command, const std::vector<std::string>& args,
                             std::size_t first) const;

    std::string m_version;
    std::string m_usage;
    std::deque<CommandSpec> m_commands; // a deque, so that references AddCommand gave stay valid
};

/// Prints what a result other than Run asks for and gives its exit status; nothing for Run.
std::optional<int> Finish(const Parser& parser, const ParseResult& result, std::ostream& out, std::ostream& err);

/// The whole of a main(): parses, prints help, version or the usage error, otherwise runs `body`,
/// turning a UsageError it throws into the one-line message and exit status 2. SIGXFSZ is ignored
/// from here on: a write past the file-size limit fails with EFBIG instead of killing the process.
int Main(const Parser& parser, const std::vector<std::string>& args, const std::function<int(const Arguments&)>& body,
         std::ostream& out, std::ostream& err);
int Main(const Parser& parser, int argc, const char* const* argv, const std::function<int(const Arguments&)>& body);

/// Text parsing with the command line's rules: optional '-' sign, digits only, no blanks.
std::optional<long long> ParseInteger(std::string_view text, long long low, long long high);
/// A decimal or exponent form; "nan" and "inf" only when `allowNonFinite` (and then within the range).
std::optional<double> ParseReal(std::string_view text, double low, double high, bool allowNonFinite = false);

} // namespace cli
