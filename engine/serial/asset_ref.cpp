/*
 * Keeps one process-wide table, behind a single mutex, that ties asset classes to their registered
 * names and resolved assets to the refs they came from. Loading goes through the installed
 * resolver, and each asset it returns is recorded, so a later save can get the same string back
 * from RefOf.
 */
#include "engine/serial/asset_ref.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <unordered_map>

namespace Engine {
namespace {

struct AssetState {
    std::mutex mutex;
    std::unordered_map<std::type_index, std::string> names;
    std::map<std::string, std::type_index, std::less<>> types;
    AssetResolver::Function resolver;
    // Keyed by the asset's life token, so an entry of a dead asset can never name a new one.
    std::unordered_map<const detail::LifeToken*, std::pair<std::weak_ptr<detail::LifeToken>, std::string>>
        refs;
    // The size of refs at which Remember next clears out dead entries.
    size_t sweepAt = 256;
};

// Built on the first call, so types can register from static initialisers of other files in any
// order.
AssetState& S() {
    static AssetState state;
    return state;
}

}  // namespace

void AssetTypes::Add(std::type_index type, std::string name) {
    AssetState& s = S();
    std::lock_guard lock(s.mutex);
    s.names[type] = name;
    // type_index has no default constructor, so operator[] would not compile here.
    s.types.insert_or_assign(std::move(name), type);
}

// The pointer is used after the lock is gone: entries are never erased and a rehash does not move
// them, but registering the type again rewrites the string in place.
const std::string* AssetTypes::NameOf(std::type_index type) {
    AssetState& s = S();
    std::lock_guard lock(s.mutex);
    auto it = s.names.find(type);
    return it == s.names.end() ? nullptr : &it->second;
}

std::optional<std::type_index> AssetTypes::Find(std::string_view name) {
    AssetState& s = S();
    std::lock_guard lock(s.mutex);
    auto it = s.types.find(name);
    if (it == s.types.end()) return std::nullopt;
    return it->second;
}

void AssetResolver::Set(Function resolver) {
    AssetState& s = S();
    std::lock_guard lock(s.mutex);
    s.resolver = std::move(resolver);
}

std::shared_ptr<Object> AssetResolver::Resolve(std::string_view typeName, std::string_view ref) {
    Function resolver;
    {
        AssetState& s = S();
        std::lock_guard lock(s.mutex);
        // Copied so that it runs without the lock: the mutex is not recursive, and Remember, or a
        // resolver that calls back into this code, locks it again.
        resolver = s.resolver;
    }
    if (!resolver || ref.empty()) return nullptr;
    std::shared_ptr<Object> asset = resolver(typeName, ref);
    if (asset) Remember(*asset, std::string(ref));
    return asset;
}

void AssetResolver::Remember(const Object& asset, std::string ref) {
    AssetState& s = S();
    std::lock_guard lock(s.mutex);
    const auto& token = asset.lifeToken();
    if (s.refs.size() >= s.sweepAt) {
        std::erase_if(s.refs, [](auto& e) {
            auto t = e.second.first.lock();
            return !t || !t->object;
        });
        // Doubling keeps sweeps rare as the table grows: 200 survivors put the next sweep at 400,
        // 100 survivors put it at 256.
        s.sweepAt = std::max<size_t>(256, s.refs.size() * 2);
    }
    s.refs[token.get()] = {token, std::move(ref)};
}

std::string AssetResolver::RefOf(const Object& asset) {
    AssetState& s = S();
    std::lock_guard lock(s.mutex);
    auto it = s.refs.find(asset.lifeToken().get());
    if (it == s.refs.end()) return {};
    auto t = it->second.first.lock();
    if (!t || t->object != &asset) return {};
    return it->second.second;
}

}  // namespace Engine
