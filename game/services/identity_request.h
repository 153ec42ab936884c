#pragma once
// IdentityRequest: the identity service's request and reply, as plain functions.
//
// Request (one POST per try): "https://" + host + "/anti/identity/check" (plain "http://" only
// with the loopback test setting), header "Content-Type: application/json;charset=utf-8", time-out
// 20 s, body a compact UTF-8 JSON object with the members in this order:
//   "packageName" kPackageName, "name", "cardNo", "shushuDistinctId", "sign"
// non-ASCII characters written as \u escapes (text that is not UTF-8 is sent with U+FFFD).
// Signature: the MD5 digest, 32 lower-case hex digits, of the UTF-8 bytes of
//   signingKey + packageName + name + cardNo + distinctId   (no separators)
// The key is the signed text's first part and is never sent itself.
//
// Reply: a JSON object {"code": string, "msg": string, "records": {"valid": int,
// "birthday": string, "adult": int}}. It passes only with "code" "6000", "records"."valid" the
// integer 1 and "records"."adult" the integer 0 or 1; anything else (text that is not JSON,
// other types, other values, a missing member) is a failed try.
#include <cstddef>
#include <optional>
#include <string>

namespace IdentityRequest {

inline constexpr const char* kPackageName = "com.skavelo.glimmerdeck.cn";
inline constexpr const char* kPath = "/anti/identity/check";
inline constexpr const char* kContentType = "application/json;charset=utf-8";
inline constexpr double kTimeoutSeconds = 20;
// The largest answer taken: the service answers a few short fields.
inline constexpr size_t kMaxReplyBytes = 64u << 10;

std::string Sign(const std::string& signingKey, const std::string& name, const std::string& cardNo,
                 const std::string& distinctId);
std::string Body(const std::string& name, const std::string& cardNo, const std::string& distinctId,
                 const std::string& sign);
std::string Url(const std::string& host, bool plainHttp);

// The "adult" value (0 or 1) of a passing reply; nullopt for every other reply.
std::optional<int> PassingAdult(const std::string& replyText);

}  // namespace IdentityRequest
