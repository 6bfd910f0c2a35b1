#include <pravex/DecodeResult.h>

#include <algorithm>

namespace pravex {

std::vector<AnnotationRowInfo> StackRows(const std::vector<DecoderInfo>& stack)
{
    std::vector<AnnotationRowInfo> rows;
    for (const DecoderInfo& info : stack) {
        for (const DecoderAnnotationRow& row : info.AnnotationRows)
            rows.push_back({info.Id, row.Id, info.Id + ": " + row.Description});
        // Such classes are shown on a row named after the class, as the annotations say (Annotation::Row).
        for (std::size_t c = 0; c < info.AnnotationClasses.size(); ++c) {
            const auto holds = [c](const DecoderAnnotationRow& row) {
                return std::find(row.Classes.begin(), row.Classes.end(), static_cast<int>(c)) != row.Classes.end();
            };
            if (std::none_of(info.AnnotationRows.begin(), info.AnnotationRows.end(), holds)) {
                const DecoderAnnotationClass& cls = info.AnnotationClasses[c];
                rows.push_back({info.Id, cls.Id, info.Id + ": " + cls.Description});
            }
        }
    }
    return rows;
}

} // namespace pravex
