/*
 * Routes an export to the sigrok writer for a lower-case ".sr" path and to the VCD writer for
 * every other path.
 */
#include <pravex/ExportCapture.h>

#include <pravex/SigrokExport.h>
#include <pravex/VcdExport.h>

namespace pravex {

bool ExportCapture(const Analyzer& analyzer, InputMode lines, const std::filesystem::path& path, std::string* error)
{
    // The comparison is case-sensitive, so ".SR" is written as VCD.
    if (path.extension() == ".sr")
        return WriteSigrokSession(analyzer, lines, path, error);
    return WriteVcd(analyzer, lines, path, error);
}

InputMode ExportLines(const Analyzer& analyzer)
{
    return analyzer.State.CaptureLines.value_or(analyzer.Settings.Input);
}

} // namespace pravex
