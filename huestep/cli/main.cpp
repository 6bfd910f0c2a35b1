// huestep-cli: prints the HTML that "Dump HTML" puts on the clipboard, for scripts and tests.
#include <cli/Arguments.h>
#include <huestep/ColorText.h>
#include <huestep/GradientHtml.h>
#include <huestep/Graphemes.h>
#include <huestep/HuestepController.h>
#include <text/Utf8.h>

#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

namespace {

// Run returns the statuses listed here: 2 for a text that is too short and 1 when flushing
// standard output fails.
constexpr const char* kUsage = "usage: huestep-cli [--c1 COLOR] [--c2 COLOR] [--sym] [--loose] [TEXT]\n"
                               "Prints TEXT (standard input when absent) as HTML with a colour gradient.\n"
                               "  --c1, --c2  start and end colour, e.g. #FF8000 (default #000000, #FF0000)\n"
                               "  --sym       symmetrical: to the end colour in the middle and back\n"
                               "  --loose     unquoted colours and one closing tag at the end\n"
                               "  --help      this text\n"
                               "  --version   the program's version\n"
                               "Exit status: 0 done, 1 the output could not be written, 2 a usage error or a\n"
                               "text of fewer than three characters.\n";

// Read as the dialog reads its colour boxes: at most "#" and six digits.
huestep::Rgb ColorArgument(const cli::Arguments& args, const char* name, huestep::Rgb fallback)
{
    const auto value = args.Value(name);
    // The value is decoded and cut to seven characters before parsing, so extra digits are
    // ignored; a partly bad value keeps the default's unread channels, e.g. "--c1 #FF80zz" gives
    // red FF, green 80 and the fallback's blue.
    return value ? huestep::ParseColorText(text::DecodeUtf8(*value).substr(0, 7), fallback) : fallback;
}

std::string ReadStandardInput()
{
    // Reads all of standard input as raw bytes up to end of file; invalid UTF-8 is left for the
    // decoder to replace.
    std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    // A line read from a pipe ends with its line break, which is not part of the text.
    if (!input.empty() && input.back() == '\n')
        input.pop_back();
    // CR is checked after LF so a CR LF ending loses both bytes; only one line break goes, so
    // "a\n\n" keeps "a\n".
    if (!input.empty() && input.back() == '\r')
        input.pop_back();
    return input;
}

int Run(const cli::Arguments& args)
{
    const huestep::Rgb color1 = ColorArgument(args, "--c1", huestep::Rgb{0x00, 0x00, 0x00});
    const huestep::Rgb color2 = ColorArgument(args, "--c2", huestep::Rgb{0xFF, 0x00, 0x00});
    // Only the first positional is read; the parser is told to accept at most one.
    const std::string text = args.Positional().empty() ? ReadStandardInput() : args.Positional().front();

    // Both limits count user-perceived characters, as "Dump HTML" does.
    const std::u32string decoded = text::DecodeUtf8(text);
    // The text is cut to kDumpTextMax graphemes before the length check, so an over-long input is
    // truncated, not refused.
    const std::u32string inputText(huestep::FirstGraphemes(decoded, huestep::HuestepController::kDumpTextMax));
    // Two graphemes or fewer give the dialog's message on standard error and status 2, and nothing
    // goes to standard output.
    if (huestep::CountGraphemes(inputText) <= 2) {
        std::cerr << huestep::HuestepController::kTooShortMessage << '\n';
        return 2;
    }
    std::cout << huestep::BuildGradientHtml(inputText, color1, color2, args.Has("--sym"), !args.Has("--loose"));
    // A failed write of the HTML shows up on the flush and turns into status 1.
    return std::cout.flush() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    cli::Parser parser("huestep-cli", PROJECT_VERSION_STRING);
    parser.Usage(kUsage);
    parser.Option("--c1", "COLOR", "start colour")
        .Option("--c2", "COLOR", "end colour")
        .Flag("--sym", "symmetrical")
        .Flag("--loose", "loose HTML")
        .Positionals("TEXT", 0, 1);
    // The parser and Run are handed to cli::Main, and whatever it returns becomes the process's
    // exit status.
    return cli::Main(parser, argc, argv, Run);
}
