// Skeleton data as an asset: ".skel.json" files through packaged Resources, and the
// "SkeletonData" type name for references in prefab and scene files.
#include <string>
#include <string_view>

#include "engine/anim/skeleton_data.h"
#include "engine/core/log.h"
#include "engine/io/resources.h"
#include "engine/serial/asset_ref.h"

namespace Engine {

ENGINE_ASSET_TYPE(Engine::SkeletonData, "SkeletonData")

ENGINE_ON_LOAD {
    Resources::RegisterLoader<SkeletonData>(
        {".skel.json"}, [](const Bytes& bytes, const std::string& path) -> std::shared_ptr<SkeletonData> {
            const std::string file = path.substr(path.find_last_of('/') + 1);
            const std::string suffix = ".skel.json";
            std::string name =
                file.size() > suffix.size() ? file.substr(0, file.size() - suffix.size()) : file;
            auto r = SkeletonData::Parse(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), name);
            if (!r.data) {
                Log::Error("Skeleton", Log::Cat("'", path, "' is not a usable skeleton: ", r.error));
                return nullptr;
            }
            // The atlas is looked up on the main thread when the skeleton is first shown.
            r.data->SetSourceFolder(
                path.find('/') == std::string::npos ? "" : path.substr(0, path.find_last_of('/') + 1));
            return r.data;
        });
}

}  // namespace Engine
