/*
 * Maps a digest and size to a weak reference, so equal files share a texture without the registry
 * keeping it alive. The first caller for a key marks it as decoding and works outside the lock;
 * others wait on one condition variable until settle records the outcome.
 */
#include "engine/render/shared_pages.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/io/md5.h"
#include "engine/render/texture2d.h"

namespace Engine::SharedPages {
namespace {

struct Entry {
    std::weak_ptr<Texture2D> page;
    bool decoding = false;
};

struct Registry {
    std::mutex mutex;
    std::condition_variable decoded;
    std::unordered_map<std::string, Entry> entries;
};

Registry& registry() {
    static Registry* r = new Registry;  // outlives every static texture holder at exit
    return *r;
}

// Call with the mutex held. An entry still decoding has an empty page, which counts as expired, so
// the flag is what protects it.
void ForgetExpired(Registry& r) {
    for (auto it = r.entries.begin(); it != r.entries.end();) {
        if (!it->second.decoding && it->second.page.expired())
            it = r.entries.erase(it);
        else
            ++it;
    }
}

}  // namespace

// `decode` must not call back here with the same bytes: it would wait for itself forever.
std::shared_ptr<Texture2D> Decode(const Bytes& fileBytes,
                                  const std::function<std::shared_ptr<Texture2D>()>& decode) {
    std::string digest = Md5::Hex(fileBytes);
    if (digest.empty()) return decode();
    const std::string key = digest + ":" + std::to_string(fileBytes.size());

    Registry& r = registry();
    {
        std::unique_lock lock(r.mutex);
        // Each wake looks the key up afresh, since the entry may be gone. After a failed decode,
        // one waiter finds no entry and becomes the decoder.
        for (;;) {
            auto it = r.entries.find(key);
            if (it == r.entries.end()) {
                ForgetExpired(r);
                r.entries[key].decoding = true;
                break;
            }
            if (auto live = it->second.page.lock()) return live;
            if (!it->second.decoding) {
                it->second.decoding = true;
                break;
            }
            r.decoded.wait(lock);
        }
    }

    // Remembers what the decode made (or forgets the key when it made nothing), and wakes the
    // callers waiting for it.
    auto settle = [&r, &key](const std::shared_ptr<Texture2D>& made) {
        {
            std::lock_guard lock(r.mutex);
            auto it = r.entries.find(key);
            if (it != r.entries.end()) {
                if (made) {
                    it->second.page = made;
                    it->second.decoding = false;
                } else {
                    r.entries.erase(it);
                }
            }
        }
        r.decoded.notify_all();
    };
    std::shared_ptr<Texture2D> made;
    try {
        made = decode();
    } catch (...) {
        // Without this, a throwing decode would leave the flag set and its waiters asleep.
        settle(nullptr);
        throw;
    }
    settle(made);
    return made;
}

int LiveCount() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    int n = 0;
    for (const auto& [key, entry] : r.entries)
        if (!entry.page.expired()) ++n;
    return n;
}

}  // namespace Engine::SharedPages
