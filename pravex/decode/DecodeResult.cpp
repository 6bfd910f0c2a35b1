#include <pravex/DecodeResult.h>

#include <algorithm>

namespace pravex {

std::vector<AnnotationRowInfo> StackRows(const std::vector<DecoderInfo>& stack)
{
    std::vector<AnnotationRowInfo> rows;
    for (std::size_t i = 0; i < stack.size(); ++i) {
        const DecoderInfo& info = stack[i];
        const auto same = [&info](const DecoderInfo& other) { return other.Id == info.Id; };
        const auto ordinal = std::count_if(stack.begin(), stack.begin() + static_cast<std::ptrdiff_t>(i) + 1, same);
        const std::string name =
            std::count_if(stack.begin(), stack.end(), same) > 1 ? info.Id + "-" + std::to_string(ordinal) : info.Id;
        const auto instance = static_cast<std::uint32_t>(i);
        for (const DecoderAnnotationRow& row : info.AnnotationRows)
            rows.push_back({info.Id, row.Id, name + ": " + row.Description, instance});
        // Such classes are shown on a row named after the class, as the annotations say (Annotation::Row).
        for (std::size_t c = 0; c < info.AnnotationClasses.size(); ++c) {
            const auto holds = [c](const DecoderAnnotationRow& row) {
                return std::find(row.Classes.begin(), row.Classes.end(), static_cast<int>(c)) != row.Classes.end();
            };
            if (std::none_of(info.AnnotationRows.begin(), info.AnnotationRows.end(), holds)) {
                const DecoderAnnotationClass& cls = info.AnnotationClasses[c];
                rows.push_back({info.Id, cls.Id, name + ": " + cls.Description, instance});
            }
        }
    }
    return rows;
}

} // namespace pravex
