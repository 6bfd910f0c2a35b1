/*
 * Declares command lines and parses them. A Parser is itself the CommandSpec of a program without
 * commands, and it also keeps one CommandSpec per added command. Parse first scans for help and
 * version words, then picks the spec, and ParseCommand walks the words once. It stores (OptionSpec
 * pointer, value) pairs in Arguments, then checks the required options and the positional count.
 * Arguments finds values by comparing those pointers with what its spec's Find returns, so the
 * spec must outlive the Arguments. Main joins Parse, Finish and the caller's body, and turns a
 * UsageError thrown by the body into exit status 2.
 */
#include <cli/Arguments.h>

#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <iostream>

namespace cli {

namespace {

// The same two spellings are also refused as declared option names in CommandSpec::Add.
bool IsHelp(std::string_view arg)
{
    return arg == "--help" || arg == "-h";
}

// "-5" and "-.5" are values (a negative mark, an offset), never options.
bool LooksLikeNumber(std::string_view arg)
{
    // Only the second character is checked, so "-5x" also counts as a number and stays positional,
    // while "-x5" is an option.
    return arg.size() > 1 && arg[0] == '-' && ((arg[1] >= '0' && arg[1] <= '9') || arg[1] == '.');
}

bool LooksLikeOption(std::string_view arg)
{
    // A lone "-" is too short to be an option, so it is taken as a value or a positional argument.
    return arg.size() > 1 && arg[0] == '-' && !LooksLikeNumber(arg);
}

std::string Quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

std::string RealText(double value)
{
    char buf[32];
    // %g keeps at most six significant digits: 0.001 prints "0.001", 1e10 prints "1e+10" and an
    // infinite bound prints "inf".
    std::snprintf(buf, sizeof buf, "%g", value);
    return buf;
}

// Joins every spelling with ", " and appends the value name, giving "-o, --output FILE" for a
// valued option with two spellings.
std::string Spellings(const OptionSpec& o)
{
    std::string text;
    for (const auto& n : o.names)
        text += (text.empty() ? "" : ", ") + n;
    if (o.takesValue)
        text += " " + o.valueName;
    return text;
}

} // namespace

CommandSpec& CommandSpec::Add(std::string_view names, bool takesValue, bool required, std::string valueName,
                              std::string help)
{
    OptionSpec o;
    // Splits on commas. Each piece must look like an option and be new to this spec; otherwise a
    // logic_error reports a declaration mistake rather than a user one. The same spelling may
    // appear in different commands, because Find only searches this spec. An empty piece, as in
    // "-o,,--out" or ",-o", fails LooksLikeOption.
    while (!names.empty()) {
        const auto comma = names.find(',');
        const std::string_view name = names.substr(0, comma);
        if (!LooksLikeOption(name) || Find(name) || IsHelp(name) || name == "--version")
            throw std::logic_error("option spelling \"" + std::string(name) + "\" is bad or taken");
        o.names.emplace_back(name);
        names = comma == std::string_view::npos ? std::string_view{} : names.substr(comma + 1);
    }
    // Reached when `names` is empty.
    if (o.names.empty())
        throw std::logic_error("an option needs a name");
    o.takesValue = takesValue;
    o.required = required;
    o.valueName = std::move(valueName);
    o.help = std::move(help);
    m_options.push_back(std::move(o));
    return *this;
}

CommandSpec& CommandSpec::Flag(std::string_view names, std::string help)
{
    return Add(names, false, false, {}, std::move(help));
}

CommandSpec& CommandSpec::Option(std::string_view names, std::string valueName, std::string help)
{
    return Add(names, true, false, std::move(valueName), std::move(help));
}

CommandSpec& CommandSpec::Required(std::string_view names, std::string valueName, std::string help)
{
    return Add(names, true, true, std::move(valueName), std::move(help));
}

CommandSpec& CommandSpec::Repeated(std::string_view names, std::string valueName, std::string help)
{
    Add(names, true, false, std::move(valueName), std::move(help));
    // Add appends, so back() is the option just declared.
    m_options.back().repeatable = true;
    return *this;
}

CommandSpec& CommandSpec::Positionals(std::string name, std::size_t min, std::size_t max)
{
    m_positionalName = std::move(name);
    m_minPositionals = min;
    // A maximum below the minimum is raised to it, so Positionals("FILE", 2, 0) allows exactly
    // two.
    m_maxPositionals = max < min ? min : max;
    return *this;
}

// Linear search over every spelling of every option. The returned pointer points into m_options,
// so it stays valid only while no further option is added to this spec.
const OptionSpec* CommandSpec::Find(std::string_view spelling) const
{
    for (const auto& o : m_options) {
        for (const auto& n : o.names) {
            if (n == spelling)
                return &o;
        }
    }
    return nullptr;
}

const OptionSpec& Arguments::Spec(std::string_view name) const
{
    // m_spec is null in a default-constructed Arguments, such as the one in a usage-error or help
    // ParseResult, so every name throws there.
    const OptionSpec* spec = m_spec ? m_spec->Find(name) : nullptr;
    if (!spec)
        throw std::logic_error("option " + std::string(name) + " was not declared");
    return *spec;
}

bool Arguments::Has(std::string_view name) const
{
    const OptionSpec& spec = Spec(name);
    // Matching is done by OptionSpec address, so any spelling finds values stored under another:
    // after "-o x", Has("--output") is true when both spellings belong to one option.
    for (const auto& [o, value] : m_given) {
        if (o == &spec)
            return true;
    }
    return false;
}

std::optional<std::string> Arguments::Value(std::string_view name) const
{
    const OptionSpec& spec = Spec(name);
    // Returns the first match, which for a repeatable option is the first value given.
    for (const auto& [o, value] : m_given) {
        if (o == &spec)
            return value;
    }
    return std::nullopt;
}

std::vector<std::string> Arguments::Values(std::string_view name) const
{
    const OptionSpec& spec = Spec(name);
    std::vector<std::string> values;
    for (const auto& [o, value] : m_given) {
        if (o == &spec)
            values.push_back(value);
    }
    return values;
}

std::string Arguments::ValueOr(std::string_view name, std::string_view fallback) const
{
    return Value(name).value_or(std::string(fallback));
}

std::optional<long long> Arguments::Integer(std::string_view name, long long low, long long high) const
{
    const auto text = Value(name);
    if (!text)
        return std::nullopt;
    // For example, "--samples=0" with a range of 1 to 1000 throws "--samples wants a number from 1
    // to 1000, not "0"", which Main prints as one line with exit status 2.
    const auto value = ParseInteger(*text, low, high);
    if (!value)
        throw UsageError(std::string(name) + " wants a number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not " + Quoted(*text));
    return value;
}

std::optional<double> Arguments::Real(std::string_view name, double low, double high, bool allowNonFinite) const
{
    const auto text = Value(name);
    if (!text)
        return std::nullopt;
    const auto value = ParseReal(*text, low, high, allowNonFinite);
    if (!value)
        throw UsageError(std::string(name) + " wants a number from " + RealText(low) + " to " + RealText(high) +
                         ", not " + Quoted(*text));
    return value;
}

// The program name doubles as the spec name, with empty help, which is what Program() reads back.
Parser::Parser(std::string program, std::string version)
    : CommandSpec(std::move(program), {}), m_version(std::move(version))
{}

Parser& Parser::Usage(std::string text)
{
    m_usage = std::move(text);
    return *this;
}

CommandSpec& Parser::AddCommand(std::string name, std::string help)
{
    // The returned reference is what the chained Option, Flag and Positionals calls fill in.
    return m_commands.emplace_back(CommandSpec(std::move(name), std::move(help)));
}

std::string Parser::HelpText() const
{
    // A custom usage text replaces the whole output, including the --help and --version lines
    // appended below.
    if (!m_usage.empty())
        return m_usage;
    // Writes one synopsis line, then one indented line per option. Required options appear bare
    // and the others in brackets, and the positional name is bracketed when its minimum is zero.
    // For example, the info command gives "  tool-cli info [--json] FILE".
    const auto describe = [](const CommandSpec& spec, const std::string& head) {
        std::string text = head;
        for (const auto& o : spec.Options()) {
            const std::string item = o.names.front() + (o.takesValue ? " " + o.valueName : "");
            text += o.required ? " " + item : " [" + item + "]";
        }
        if (spec.MaxPositionals() > 0)
            text += spec.MinPositionals() > 0 ? " " + spec.PositionalName() : " [" + spec.PositionalName() + "]";
        text += "\n";
        for (const auto& o : spec.Options())
            text += "      " + Spellings(o) + "  " + o.help + "\n";
        return text;
    };
    std::string text = "usage:\n";
    if (m_commands.empty()) {
        text += describe(*this, "  " + Program());
    } else {
        for (const auto& c : m_commands)
            text += describe(c, "  " + Program() + " " + c.Name()) + (c.Help().empty() ? "" : "    " + c.Help() + "\n");
    }
    return text + "      --help  this text\n      --version  the program's version\n";
}

std::string Parser::ErrorLine(std::string_view message) const
{
    return Program() + ": " + std::string(message) + " (try --help)\n";
}

ParseResult Parser::Parse(int argc, const char* const* argv) const
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return Parse(args);
}

ParseResult Parser::Parse(const std::vector<std::string>& args) const
{
    // Help and version win over every other word, so "prog capture -o --help" still helps.
    for (const auto& arg : args) {
        if (arg == "--")
            break;
        if (IsHelp(arg))
            return {Action::Help, {}, {}};
        if (arg == "--version")
            return {Action::Version, {}, {}};
    }
    if (m_commands.empty())
        return ParseCommand(*this, {}, args, 0);
    if (args.empty()) {
        std::string names;
        for (std::size_t i = 0; i < m_commands.size(); ++i)
            names += (i == 0 ? "" : i + 1 == m_commands.size() ? " or " : ", ") + m_commands[i].Name();
        return {Action::UsageError, "a command is needed: " + names, {}};
    }
    for (const auto& c : m_commands) {
        // The command must be the first word. An option placed before it is reported as an unknown
        // command.
        if (c.Name() == args.front())
            return ParseCommand(c, c.Name(), args, 1);
    }
    return {Action::UsageError, "unknown command " + Quoted(args.front()), {}};
}

ParseResult Parser::ParseCommand(const CommandSpec& spec, std::string command, const std::vector<std::string>& args,
                                 std::size_t first) const
{
    const auto error = [](std::string message) { return ParseResult{Action::UsageError, std::move(message), {}}; };
    ParseResult result;
    Arguments& a = result.arguments;
    a.m_spec = &spec;
    a.m_command = std::move(command);
    bool options = true;
    for (std::size_t i = first; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (options && arg == "--") {
            options = false;
            continue;
        }
        if (!options || !LooksLikeOption(arg)) {
            a.m_positional.push_back(arg);
            continue;
        }
        // Only "--" spellings are split at '=', and only at the first '=', so "--port=script:a=b"
        // gives the value "script:a=b". "-o=x" stays whole and is reported as an unknown option.
        const auto eq = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
        const std::string name = arg.substr(0, eq);
        const OptionSpec* o = spec.Find(name);
        if (!o)
            return error("unknown option " + name);
        // A repeatable option skips this check, and its values pile up in m_given in order.
        for (const auto& [given, value] : a.m_given) {
            if (given == o && !o->repeatable)
                return error(name + " given twice");
        }
        std::string value;
        if (!o->takesValue) {
            // A flag written with "=", even an empty "=" as in "--json=", is refused.
            if (eq != std::string::npos)
                return error(name + " takes no value");
        } else if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
        } else if (i + 1 >= args.size()) {
            return error(name + " needs " + o->valueName);
        } else if (LooksLikeOption(args[i + 1])) {
            return error(name + " needs " + o->valueName + ", not the option " + args[i + 1]);
        } else {
            // The pre-increment consumes the value so the loop does not see it again.
            value = args[++i];
        }
        a.m_given.emplace_back(o, std::move(value));
    }
    const std::string of = a.m_command.empty() ? "" : a.m_command + " ";
    for (const auto& o : spec.Options()) {
        // The check and the message both use the first spelling, for example "capture needs -o
        // FILE". The command name is left out for a program without commands.
        if (o.required && !a.Has(o.names.front()))
            return error(of + "needs " + o.names.front() + " " + o.valueName);
    }
    if (a.m_positional.size() > spec.MaxPositionals())
        return error("unexpected argument " + Quoted(a.m_positional[spec.MaxPositionals()]));
    if (a.m_positional.size() < spec.MinPositionals())
        return error(of + "needs " + spec.PositionalName());
    // action keeps its default of Run.
    return result;
}

std::optional<int> Finish(const Parser& parser, const ParseResult& result, std::ostream& out, std::ostream& err)
{
    switch (result.action) {
    case Action::Run:
        return std::nullopt;
    case Action::Help:
        out << parser.HelpText() << std::flush;
        return 0;
    case Action::Version:
        out << parser.VersionText() << std::flush;
        return 0;
    case Action::UsageError:
        err << parser.ErrorLine(result.message) << std::flush;
        return kUsageExit;
    }
    // Reached only for a value outside the four enumerators.
    return kUsageExit;
}

int Main(const Parser& parser, const std::vector<std::string>& args, const std::function<int(const Arguments&)>& body,
         std::ostream& out, std::ostream& err)
{
    // Past a file-size limit (ulimit -f) a write must fail with EFBIG, so that the command reports
    // it and leaves the earlier file, instead of the kernel killing the process mid-write.
    std::signal(SIGXFSZ, SIG_IGN);
    const ParseResult result = parser.Parse(args);
    if (const auto status = Finish(parser, result, out, err))
        return *status;
    try {
        return body(result.arguments);
    } catch (const UsageError& e) {
        err << parser.ErrorLine(e.what()) << std::flush;
        return kUsageExit;
    }
}

int Main(const Parser& parser, int argc, const char* const* argv, const std::function<int(const Arguments&)>& body)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return Main(parser, args, body, std::cout, std::cerr);
}

std::optional<long long> ParseInteger(std::string_view text, long long low, long long high)
{
    long long value = 0;
    const char* end = text.data() + text.size();
    // from_chars accepts a leading '-' but no '+', no blanks and no "0x". For "12x" it stops at
    // 'x', which the ptr test then rejects. An overflowing text such as "99999999999999999999"
    // sets result_out_of_range.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end || value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<double> ParseReal(std::string_view text, double low, double high, bool allowNonFinite)
{
    double value = 0;
    const char* end = text.data() + text.size();
    // from_chars for double also reads "inf", "infinity" and "nan". A finite text beyond the
    // double range, such as "1e400", sets result_out_of_range instead of giving infinity.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end)
        return std::nullopt;
    // NaN is returned without a range test, since every comparison with it is false: "nan" with a
    // range of 0 to 1 is accepted when allowed.
    if (std::isnan(value))
        return allowNonFinite ? std::optional<double>(value) : std::nullopt;
    if (std::isinf(value) && !allowNonFinite)
        return std::nullopt;
    // Infinity is range-checked, so "-inf" with a low bound of -10 is refused even when non-finite
    // values are allowed.
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace cli
