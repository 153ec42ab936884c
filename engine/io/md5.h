#pragma once
// Md5: the lower-case hex MD5 digest (32 characters) of bytes or text. Used for cache keys and
// content checks, never for security. Returns "" (with a log line) only if the crypto library
// refuses the digest.
#include <string>
#include <string_view>

#include "engine/io/bytes.h"

namespace Engine::Md5 {

std::string Hex(const void* data, size_t size);
std::string Hex(std::string_view text);
std::string Hex(const Bytes& bytes);

// Incremental digest for data that arrives in pieces (downloads, large files).
class Hasher {
  public:
    Hasher();
    ~Hasher();
    Hasher(const Hasher&) = delete;
    Hasher& operator=(const Hasher&) = delete;
    void Update(const void* data, size_t size);
    void Update(std::string_view text) { Update(text.data(), text.size()); }
    // The digest of everything so far; the hasher starts over afterwards.
    std::string FinishHex();

  private:
    void Reset();
    void* ctx_ = nullptr;  // EVP_MD_CTX
    bool failed_ = false;
};

}  // namespace Engine::Md5
