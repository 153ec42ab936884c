// Prefab files: the reader checks everything before an object exists; a prefab it accepts is
// written back, and that text must read again and write back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/serial/prefab.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Engine::Prefab::Result first = Engine::Prefab::FromJson(FuzzSupport::Text(data, size), "fuzz");
    if (!first) return 0;
    const std::string written = first.value()->ToJson(-1);
    Engine::Prefab::Result second = Engine::Prefab::FromJson(written, "fuzz (written back)");
    if (!second) {
        std::fprintf(stderr, "written back:\n%s\ndoes not read: %s\n", written.c_str(),
                     second.error().c_str());
        std::abort();
    }
    if (const std::string again = second.value()->ToJson(-1); again != written) {
        std::fprintf(stderr, "written back:\n%s\nread and written again:\n%s\n", written.c_str(),
                     again.c_str());
        std::abort();
    }
    return 0;
}
