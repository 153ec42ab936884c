#pragma once
// Assets referenced from files: textures, sprites, clips, prefabs... — Engine::Object
// subclasses that components hold strongly through std::shared_ptr<T>.
//
// A type becomes referenceable by registering its name once in a .cpp:
//   ENGINE_ASSET_TYPE(Engine::Sprite, "Sprite")
// In files an asset is a string "bundle-or-folder:name" (null: none). The serial module knows
// no loader: the asset module installs one resolver, asked with the registered type name and
// the ref. A ref that does not resolve (or resolves to another type) is NOT a load error: it is
// logged with the file, the place and the ref, and the field is left empty, so missing art
// never stops the rest of a screen from working.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/core/object.h"
#include "engine/core/static_init.h"

namespace Engine {

class AssetTypes {
  public:
    template <class T>
    static void Register(std::string name) {
        static_assert(std::is_base_of_v<Object, T>, "assets are Engine::Object subclasses");
        Add(typeid(T), std::move(name));
    }
    // The registered name of an asset class; nullptr when it was never registered.
    static const std::string* NameOf(std::type_index type);
    static std::optional<std::type_index> Find(std::string_view name);

  private:
    static void Add(std::type_index type, std::string name);
};

class AssetResolver {
  public:
    // typeName: a registered asset type name ("Sprite"); ref: "bundle-or-folder:name".
    // Returns nullptr when there is no such asset. Called on the thread that loads the file.
    using Function = std::function<std::shared_ptr<Object>(std::string_view typeName, std::string_view ref)>;

    // Replaces the resolver (an empty function: nothing resolves). Process-wide; tests set
    // their own and reset it with Set(nullptr).
    static void Set(Function resolver);
    // Asks the resolver; nullptr when none is set or nothing was found. Logs nothing. An asset
    // returned here remembers its ref, so saving writes the same string back.
    static std::shared_ptr<Object> Resolve(std::string_view typeName, std::string_view ref);
    template <class T>
    static std::shared_ptr<T> Resolve(std::string_view ref) {
        const std::string* name = AssetTypes::NameOf(typeid(T));
        return name ? std::dynamic_pointer_cast<T>(Resolve(*name, ref)) : nullptr;
    }
    // The ref an asset was resolved from; empty when it did not come through the resolver.
    static std::string RefOf(const Object& asset);
    // Lets an asset made elsewhere (a bundle load, a test) save as `ref`.
    static void Remember(const Object& asset, std::string ref);
};

}  // namespace Engine

#define ENGINE_ASSET_TYPE(Type, Name)               \
    ENGINE_ON_LOAD {                                \
        ::Engine::AssetTypes::Register<Type>(Name); \
    }
