#pragma once
// ENGINE_ON_LOAD { ... } runs its body once while the program loads (before main). Component
// types use it to register their fields and messages. Registries it fills must be
// function-local statics so the order between files does not matter.
#define ENGINE_CONCAT_INNER(a, b) a##b
#define ENGINE_CONCAT(a, b) ENGINE_CONCAT_INNER(a, b)
#define ENGINE_ON_LOAD                                                              \
    static void ENGINE_CONCAT(engineOnLoad_, __LINE__)();                           \
    [[maybe_unused]] static const bool ENGINE_CONCAT(engineOnLoadDone_, __LINE__) = \
        (ENGINE_CONCAT(engineOnLoad_, __LINE__)(), true);                           \
    static void ENGINE_CONCAT(engineOnLoad_, __LINE__)()
