/*
 * Tests the command-line parser with two sample parsers, one with commands and one without. Some
 * tests run Main with a body that returns 0 and compare the exit status and exact output streams.
 * Others call Parse, the Arguments readers and ParseReal directly. A last test forks a child under
 * a file-size limit to show that, once Main has run, an oversized write fails with EFBIG instead
 * of killing the process.
 */
#include <cli/Arguments.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cli {
namespace {

// Shaped like a tool with commands: valued options, a required output, a flag, file arguments.
Parser ToolWithCommands()
{
    Parser p("tool-cli", "1.2.3");
    p.AddCommand("capture", "captures into a file")
        .Option("--port", "SELECTOR", "the port")
        .Option("--samples", "N", "how many samples")
        .Option("--mark", "A", "a mark, -1 when unset")
        .Required("-o", "FILE", "the file to write");
    // Exactly one FILE is allowed, so both "info" alone and "info a b" are usage errors.
    p.AddCommand("info", "describes a file").Flag("--json", "as JSON").Positionals("FILE", 1, 1);
    return p;
}

// Shaped like a tool without commands: flags, colour options and one optional TEXT.
Parser ToolWithText()
{
    Parser p("text-cli", "0.9");
    // Declared directly on the Parser, so there is no command word and Arguments::Command() is
    // empty.
    p.Option("--c1", "COLOR", "start colour").Flag("--sym", "symmetrical").Positionals("TEXT", 0, 1);
    return p;
}

struct RunCase
{
    std::vector<std::string> args;
    int exit;
    std::string out; ///< standard output, exactly
    std::string err; ///< standard error, exactly
};

// The body always returns 0, so a nonzero status can only come from parsing. The status comes back
// through the reference because the pair carries the two streams.
std::pair<std::string, std::string> RunMain(const Parser& p, const RunCase& c, int& status)
{
    std::ostringstream out, err;
    status = Main(
        p, c.args, [](const Arguments&) { return 0; }, out, err);
    return {out.str(), err.str()};
}

TEST(ArgumentsTest, ExitRules)
{
    const Parser tool = ToolWithCommands();
    // "info --bogus --help" shows help because the help scan runs before any option is looked up.
    // "capture -o --port sim" fails because a value that looks like an option is refused.
    const RunCase cases[] = {
        {{"capture", "-o", "x.pvx"}, 0, "", ""},
        {{"--version"}, 0, "tool-cli 1.2.3\n", ""},
        {{"capture", "--port", "sim", "--version"}, 0, "tool-cli 1.2.3\n", ""},
        {{"info", "--bogus", "--help"}, 0, tool.HelpText(), ""},
        {{"-h"}, 0, tool.HelpText(), ""},
        {{}, 2, "", "tool-cli: a command is needed: capture or info (try --help)\n"},
        {{"frobnicate"}, 2, "", "tool-cli: unknown command \"frobnicate\" (try --help)\n"},
        {{"capture", "--bogus", "-o", "x"}, 2, "", "tool-cli: unknown option --bogus (try --help)\n"},
        {{"capture", "--bogus=1", "-o", "x"}, 2, "", "tool-cli: unknown option --bogus (try --help)\n"},
        {{"capture", "-o", "a", "-o", "b"}, 2, "", "tool-cli: -o given twice (try --help)\n"},
        {{"capture", "--port=sim", "--port", "sim", "-o", "a"}, 2, "", "tool-cli: --port given twice (try --help)\n"},
        {{"info", "--json", "--json", "f"}, 2, "", "tool-cli: --json given twice (try --help)\n"},
        {{"capture", "-o", "--port", "sim"}, 2, "", "tool-cli: -o needs FILE, not the option --port (try --help)\n"},
        {{"capture", "-o"}, 2, "", "tool-cli: -o needs FILE (try --help)\n"},
        {{"capture", "--port", "sim"}, 2, "", "tool-cli: capture needs -o FILE (try --help)\n"},
        {{"capture", "-o", "x", "extra"}, 2, "", "tool-cli: unexpected argument \"extra\" (try --help)\n"},
        {{"info", "--json=yes", "f"}, 2, "", "tool-cli: --json takes no value (try --help)\n"},
        {{"info"}, 2, "", "tool-cli: info needs FILE (try --help)\n"},
        {{"info", "a", "b"}, 2, "", "tool-cli: unexpected argument \"b\" (try --help)\n"},
        {{"info", "--json", "--", "--help"}, 0, "", ""}, // after "--" even --help is a file name
    };
    for (const auto& c : cases) {
        int status = -1;
        const auto [out, err] = RunMain(tool, c, status);
        std::string line;
        for (const auto& a : c.args)
            line += a + " ";
        EXPECT_EQ(status, c.exit) << line;
        EXPECT_EQ(out, c.out) << line;
        EXPECT_EQ(err, c.err) << line;
    }
}

TEST(ArgumentsTest, ValuesInBothFormsAndPositionalsInAnyPlace)
{
    const Parser tool = ToolWithCommands();
    // The port value keeps its own '=', "-1" passes as the mark's value because it looks like a
    // number, and "-" is accepted as the file.
    const ParseResult r = tool.Parse({"capture", "--port=script:a=b", "--samples", "100", "--mark", "-1", "-o", "-"});
    ASSERT_EQ(r.action, Action::Run) << r.message;
    const Arguments& a = r.arguments;
    EXPECT_EQ(a.Command(), "capture");
    EXPECT_EQ(a.Value("--port"), "script:a=b");
    EXPECT_EQ(a.Integer("--samples", 1, 1000), 100);
    EXPECT_EQ(a.Integer("--mark", -1, 32766), -1);
    EXPECT_EQ(a.Value("-o"), "-");
    // "--port=" gives an empty value, which differs from the nullopt of an absent option.
    EXPECT_EQ(tool.Parse({"capture", "-o", "x", "--port="}).arguments.Value("--port"), "");

    const Parser text = ToolWithText();
    // "-5" is positional and may come between options.
    const ParseResult t = text.Parse({"--sym", "-5", "--c1", "#FF8000"});
    ASSERT_EQ(t.action, Action::Run) << t.message;
    EXPECT_TRUE(t.arguments.Has("--sym"));
    EXPECT_FALSE(text.Parse({}).arguments.Has("--sym"));
    EXPECT_EQ(t.arguments.Command(), "");
    EXPECT_EQ(t.arguments.Positional(), std::vector<std::string>{"-5"});
    EXPECT_EQ(text.Parse({"--", "--sym"}).arguments.Positional(), std::vector<std::string>{"--sym"});
    EXPECT_EQ(text.Parse({"-"}).arguments.Positional(), std::vector<std::string>{"-"});
    // An option name a program never declared is its own mistake, not the user's.
    EXPECT_THROW((void)t.arguments.Has("--json"), std::logic_error);
}

TEST(ArgumentsTest, NumbersOutsideTheirRangeAreUsageErrors)
{
    const Parser tool = ToolWithCommands();
    // Each text reaches Integer as the value of "--samples=", so parsing still succeeds. "0" and
    // "1001" fall outside 1 to 1000, "" is empty, "+5", " 5" and "0x10" break the digit rule,
    // "5.0" and "12x" have trailing text, and the last one overflows long long.
    for (const char* bad : {"0", "1001", "", "12x", " 5", "+5", "5.0", "0x10", "99999999999999999999"}) {
        const ParseResult r = tool.Parse({"capture", "-o", "f", std::string("--samples=") + bad});
        ASSERT_EQ(r.action, Action::Run) << bad;
        EXPECT_THROW((void)r.arguments.Integer("--samples", 1, 1000), UsageError) << bad;
    }
    const ParseResult absent = tool.Parse({"capture", "-o", "f"});
    EXPECT_EQ(absent.arguments.Integer("--samples", 1, 1000), std::nullopt);

    // The message a body's UsageError gives is the same one line.
    std::ostringstream out, err;
    const int status = Main(
        tool, {"capture", "-o", "f", "--samples", "0"},
        [](const Arguments& a) { return static_cast<int>(*a.Integer("--samples", 1, 1000)); }, out, err);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err.str(), "tool-cli: --samples wants a number from 1 to 1000, not \"0\" (try --help)\n");
    EXPECT_EQ(out.str(), "");
}

TEST(ArgumentsTest, RealNumbersRefuseNanAndInfinityUnlessAsked)
{
    struct Case
    {
        const char* text;
        std::optional<double> strict;
        std::optional<double> lax;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // All cases use a range of -10 to infinity, so "inf" passes only in lax mode, because infinity
    // equals the upper bound.
    const Case cases[] = {
        {"1000", 1000.0, 1000.0},
        {"1e3", 1000.0, 1000.0},
        {"0.001", 0.001, 0.001},
        {"-2.5", -2.5, -2.5},
        {"inf", std::nullopt, inf},
        {"-inf", std::nullopt, std::nullopt},  // below the range either way
        {"1e400", std::nullopt, std::nullopt}, // out of the double range, not infinity
        {"abc", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"1.5x", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseReal(c.text, -10, inf), c.strict) << c.text;
        EXPECT_EQ(ParseReal(c.text, -10, inf, true), c.lax) << c.text;
    }
    // NaN is refused without allowNonFinite even with an unbounded range.
    EXPECT_FALSE(ParseReal("nan", -inf, inf));
    const auto nan = ParseReal("nan", 0, 1, true);
    ASSERT_TRUE(nan);
    EXPECT_TRUE(std::isnan(*nan));
}

TEST(ArgumentsTest, GeneratedHelpNamesEveryOption)
{
    const std::string help = ToolWithCommands().HelpText();
    for (const char* word : {"tool-cli capture", "tool-cli info", "--port SELECTOR", "-o FILE", "--json", "FILE",
                             "--help", "--version", "captures into a file"})
        EXPECT_NE(help.find(word), std::string::npos) << word << " in\n" << help;
    Parser custom("x", "1");
    custom.Usage("usage: x [--y]\n");
    EXPECT_EQ(custom.HelpText(), "usage: x [--y]\n");
}

} // namespace
} // namespace cli

namespace cli {
namespace {

// Under a file-size limit the kernel sends SIGXFSZ, which kills by default: the command would die
// mid-write instead of reporting the failed write. Run in a child, which the limit must not outlive.
TEST(ArgumentsTest, WritePastTheFileSizeLimitFailsInsteadOfKilling)
{
    // The temporary file is opened before the fork, so the child writes through the inherited
    // stream's descriptor.
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Limits this process's files to 4096 bytes. The limit ends with the child.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // No arguments are valid for this parser, whose positional TEXT is optional, so Main
        // reaches the body.
        const Parser parser = ToolWithText();
        std::ostringstream out;
        std::ostringstream err;
        const int status = Main(
            parser, {},
            [&](const Arguments&) {
                const std::string bytes(8192, 'x');
                ssize_t written = 0;
                // Keeps writing until a write fails. Because Main ignores SIGXFSZ, the failure
                // shows up as errno EFBIG and the body returns 7, while any other error returns 1.
                while (written >= 0)
                    written = ::write(::fileno(file), bytes.data(), bytes.size());
                return errno == EFBIG ? 7 : 1;
            },
            out, err);
        ::_exit(status);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    std::fclose(file);
    // If the signal had killed the child, WIFEXITED is false and WTERMSIG names that signal.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 7);
}

} // namespace
} // namespace cli
