#include "engine/io/io_worker.h"

namespace Engine {

IoWorker::IoWorker() : runtime_(&Runtime::Current()) {}

IoWorker* IoWorker::ForCurrentRuntime() {
    Runtime* rt = Runtime::TryCurrent();
    return rt ? &rt->Service<IoWorker>() : nullptr;
}

}  // namespace Engine
