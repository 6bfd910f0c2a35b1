// huestep-cli: prints the HTML that "Dump HTML" puts on the clipboard, for scripts and tests.
#include <huestep/ColorText.h>
#include <huestep/GradientHtml.h>
#include <huestep/HuestepController.h>
#include <huestep/Utf8.h>

#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr const char* kUsage = "usage: huestep-cli [--c1 COLOR] [--c2 COLOR] [--sym] [--loose] [TEXT]\n"
                               "Prints TEXT (standard input when absent) as HTML with a colour gradient.\n"
                               "  --c1, --c2  start and end colour, e.g. #FF8000 (default #000000, #FF0000)\n"
                               "  --sym       symmetrical: to the end colour in the middle and back\n"
                               "  --loose     unquoted colours and one closing tag at the end\n";

int UsageError(const std::string& message)
{
    std::cerr << "huestep-cli: " << message << '\n' << kUsage;
    return 1;
}

std::u32string ColorArgument(std::string_view text)
{
    // Read as the dialog reads its colour boxes: at most "#" and six digits.
    return huestep::DecodeUtf8(text).substr(0, 7);
}

} // namespace

int main(int argc, char** argv)
{
    huestep::Rgb color1{0x00, 0x00, 0x00};
    huestep::Rgb color2{0xFF, 0x00, 0x00};
    bool symmetrical = false;
    bool validHtml = true;
    std::optional<std::string> text;

    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (options && (arg == "--c1" || arg == "--c2")) {
            if (i + 1 >= argc)
                return UsageError(std::string(arg) + " needs a colour");
            huestep::Rgb& color = arg == "--c1" ? color1 : color2;
            color = huestep::ParseColorText(ColorArgument(argv[++i]), color);
        } else if (options && arg == "--sym") {
            symmetrical = true;
        } else if (options && arg == "--loose") {
            validHtml = false;
        } else if (options && (arg == "-h" || arg == "--help")) {
            std::cout << kUsage;
            return 0;
        } else if (options && arg == "--") {
            options = false;
        } else if (options && arg.size() > 1 && arg.front() == '-') {
            return UsageError("unknown option " + std::string(arg));
        } else if (text) {
            return UsageError("only one TEXT may be given (quote it)");
        } else {
            text = std::string(arg);
        }
    }

    if (!text) {
        std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
        // A line read from a pipe ends with its line break, which is not part of the text.
        if (!input.empty() && input.back() == '\n')
            input.pop_back();
        if (!input.empty() && input.back() == '\r')
            input.pop_back();
        text = std::move(input);
    }

    const std::u32string inputText = huestep::DecodeUtf8(*text).substr(0, huestep::HuestepController::kDumpTextMax);
    if (inputText.size() <= 2) {
        std::cerr << huestep::HuestepController::kTooShortMessage << '\n';
        return 2;
    }
    std::cout << huestep::BuildGradientHtml(inputText, color1, color2, symmetrical, validHtml);
    return std::cout.flush() ? 0 : 1;
}
