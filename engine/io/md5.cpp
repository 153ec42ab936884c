/*
 * Computes digests through OpenSSL's EVP calls. The Hex functions run a temporary Hasher through
 * the same Update and FinishHex steps as incremental callers. A failing step sets a flag that
 * makes later updates do nothing, and FinishHex reports it.
 */
#include "engine/io/md5.h"

#include <openssl/evp.h>

#include "engine/core/log.h"

namespace Engine::Md5 {
namespace {
EVP_MD_CTX* Ctx(void* p) {
    return static_cast<EVP_MD_CTX*>(p);
}

std::string ToHex(const unsigned char* digest, unsigned length) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned i = 0; i < length; ++i) {
        // High half first, and always two digits: the byte 0x0a gives "0a".
        out += digits[digest[i] >> 4];
        out += digits[digest[i] & 15];
    }
    return out;
}
}  // namespace

Hasher::Hasher() : ctx_(EVP_MD_CTX_new()) {
    Reset();
}

Hasher::~Hasher() {
    EVP_MD_CTX_free(Ctx(ctx_));
}

void Hasher::Reset() {
    failed_ = !ctx_ || EVP_DigestInit_ex(Ctx(ctx_), EVP_md5(), nullptr) != 1;
}

void Hasher::Update(const void* data, size_t size) {
    // Empty input may come with a null pointer, so it never reaches the library; the digest is
    // unchanged by it.
    if (failed_ || size == 0) return;
    if (EVP_DigestUpdate(Ctx(ctx_), data, size) != 1) failed_ = true;
}

std::string Hasher::FinishHex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    bool ok = !failed_ && EVP_DigestFinal_ex(Ctx(ctx_), digest, &length) == 1;
    // A finished context takes no more data until it is initialised again. The outcome is kept in
    // `ok` first, because Reset overwrites the failure flag.
    Reset();
    if (!ok) {
        Log::Error("Md5", "the crypto library refused the MD5 digest");
        return "";
    }
    return ToHex(digest, length);
}

std::string Hex(const void* data, size_t size) {
    Hasher h;
    h.Update(data, size);
    return h.FinishHex();
}

std::string Hex(std::string_view text) {
    return Hex(text.data(), text.size());
}

std::string Hex(const Bytes& bytes) {
    return Hex(bytes.data(), bytes.size());
}

}  // namespace Engine::Md5
