#pragma once
// SharedPages: one texture for every atlas page made from the same image file. Two atlases of
// bundles whose pages are byte for byte the same file (two names for the same art, or the same
// atlas read again from a fresh copy of its bundle while the first is still held) then hold one
// page between them instead of a copy each: the pixels are the same, so nothing drawn changes.
// Which sources share is theirs to say (ContentSource::SharesAtlasPages).
//
// A page is remembered only while something holds it; once the last holder lets it go, the
// next read of that file decodes it anew. Files are told apart by their MD5 digest and size.
// Pages on request are not shared (each keeps its own holds and file bytes). Any thread.
#include <functional>
#include <memory>

#include "engine/io/bytes.h"

namespace Engine {

class Texture2D;

namespace SharedPages {

// The live page made from exactly `fileBytes`, else what `decode` makes of them (remembered
// while it lives; a failed decode, nullptr, is not). A second caller for the same bytes while
// the first decodes waits for that decode instead of making a second copy.
std::shared_ptr<Texture2D> Decode(const Bytes& fileBytes,
                                  const std::function<std::shared_ptr<Texture2D>()>& decode);

// How many remembered pages are alive (tests).
int LiveCount();

}  // namespace SharedPages
}  // namespace Engine
