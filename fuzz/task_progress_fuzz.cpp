// The saved task ("TaskProgress"): read as the task chat, the saving and the match rate read it;
// the match rate of its scores is 0 or 50..100; a record it accepts is written back, and that
// text must read back to the same record.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "fuzz/fuzz_support.h"
#include "game/screens/task_data_model.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using VivoZa::Scripts::UI::TaskUI::TaskDataModel;
    std::optional<TaskDataModel::TaskProgressData> read =
        TaskDataModel::ReadProgress(FuzzSupport::Text(data, size), "fuzz");
    if (!read) return 0;
    const int rate = TaskDataModel::MatchRate(read->allScore);
    if (rate != 0 && (rate < 50 || rate > 100)) std::abort();
    const std::string written = TaskDataModel::ProgressToText(*read);
    std::optional<TaskDataModel::TaskProgressData> again = TaskDataModel::ReadProgress(written, "fuzz");
    if (!again || TaskDataModel::ProgressToText(*again) != written) std::abort();
    return 0;
}
