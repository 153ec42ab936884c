// The JSON configuration models: every parser the start-up runs on a downloaded or cached file
// ("MainConfig.json", the ad-position lists, "AssetVersionConfig.json", "TaskConfig.json") and
// a character's match lists, each given the same input. A parser accepts or refuses the text
// as a whole; what it accepts is written back and must read again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/io/json.h"
#include "fuzz/fuzz_support.h"
#include "game/core/app_const.h"
#include "game/core/config_mgr.h"
#include "game/core/task_config_models.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Core::Mgrs::ConfigMgr;
    using Core::Mgrs::ConfigSource;
    const std::string text = FuzzSupport::Text(data, size);
    ConfigMgr& mgr = ConfigMgr::Ins();
    mgr.SetDraw([](int min, int) { return min; });
    std::string error;
    for (ConfigSource source : {ConfigSource::Server, ConfigSource::Package})
        mgr.ParseConfig(text, source, error);
    mgr.ParseLevels(text, ConfigSource::Server, error);
    mgr.DIYParseLevels(text, ConfigSource::Server, error);
    mgr.ParseAssetVersionConfig(text, ConfigSource::Server, error);
    mgr.ParseTaskConfig(text, ConfigSource::Package, error);

    std::vector<VivoZa::Scripts::Model::TaskMatchItemConfigData> matches;
    if (Engine::Json::Parse(text, matches)) {
        std::vector<VivoZa::Scripts::Model::TaskMatchItemConfigData> again;
        if (!Engine::Json::Parse(Engine::Json::ToText(matches), again)) std::abort();
    }
    ConfigMgr::ResetForTests();
    VivoZa::Scripts::AppConst::ResetForTests();
    return 0;
}
