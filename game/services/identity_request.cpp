/*
 * Builds the signature, body and address of an identity check and reads its reply; sending is left
 * to the caller. Sign runs before Body, which carries its result, and both need the same name,
 * cardNo and distinctId or the signature will not match the text sent.
 */
#include "game/services/identity_request.h"

#include "engine/io/json.h"
#include "engine/io/md5.h"

namespace IdentityRequest {

std::string Sign(const std::string& signingKey, const std::string& name, const std::string& cardNo,
                 const std::string& distinctId) {
    // The updates feed one running digest, equal to hashing the joined text, so their order is
    // part of the result.
    Engine::Md5::Hasher md5;
    md5.Update(signingKey);
    md5.Update(kPackageName);
    md5.Update(name);
    md5.Update(cardNo);
    md5.Update(distinctId);
    return md5.FinishHex();
}

std::string Body(const std::string& name, const std::string& cardNo, const std::string& distinctId,
                 const std::string& sign) {
    // An ordered object keeps the order of insertion; the plain json type would sort the keys and
    // put "cardNo" first.
    nlohmann::ordered_json body;
    body["packageName"] = kPackageName;
    body["name"] = name;
    body["cardNo"] = cardNo;
    body["shushuDistinctId"] = distinctId;
    body["sign"] = sign;
    // The `replace` handler matters because the default one throws on text that is not UTF-8.
    return body.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
}

std::string Url(const std::string& host, bool plainHttp) {
    return std::string(plainHttp ? "http://" : "https://") + host + kPath;
}

std::optional<int> PassingAdult(const std::string& replyText) {
    // With exceptions turned off, bad text gives a discarded value, which the next line tests.
    const Engine::Json::Value reply = Engine::Json::Value::parse(replyText, nullptr, false);
    if (reply.is_discarded() || !reply.is_object()) return std::nullopt;
    auto code = reply.find("code");
    // The type is tested before get, which would throw on a number; a numeric 6000 therefore
    // fails.
    if (code == reply.end() || !code->is_string() || code->get<std::string>() != "6000") return std::nullopt;
    auto records = reply.find("records");
    if (records == reply.end() || !records->is_object()) return std::nullopt;
    auto valid = records->find("valid");
    auto adult = records->find("adult");
    // Rejects 1.0, true and "1", which are not JSON integers.
    auto isInt = [](const Engine::Json::Value& v) { return v.is_number_integer(); };
    if (valid == records->end() || !isInt(*valid) || valid->get<int64_t>() != 1) return std::nullopt;
    if (adult == records->end() || !isInt(*adult)) return std::nullopt;
    const int64_t a = adult->get<int64_t>();
    if (a != 0 && a != 1) return std::nullopt;
    // 0 is also a passing answer, so callers must test whether the optional holds a value, not
    // whether that value is nonzero.
    return static_cast<int>(a);
}

}  // namespace IdentityRequest
