#pragma once
// TextAsset: a packaged text or JSON file, loaded through Resources::Load<TextAsset>("Config/Shop")
// from "Config/Shop.txt" or "Config/Shop.json". Immutable once made.
#include <string>

#include "engine/core/object.h"
#include "engine/io/bytes.h"

namespace Engine {

class TextAsset : public Object {
  public:
    TextAsset(std::string name, Bytes bytes);
    // The file as text; a leading UTF-8 byte order mark is dropped.
    const std::string& text() const { return text_; }
    // The file's exact bytes.
    const Bytes& bytes() const { return bytes_; }

  private:
    Bytes bytes_;
    std::string text_;
};

}  // namespace Engine
