#pragma once
// Json: typed data models read from and written to JSON text, on nlohmann-json.
//
// A model lists its fields once, in a Map function that serves both directions:
//
//   struct RowModel { std::string id; float price = 0;
//       void Map(Engine::Json::Mapper& m) { m("id", id); m("price", price); } };
//   struct ShopModel { int version = 1; std::vector<RowModel> rows;
//       void Map(Engine::Json::Mapper& m) { m("version", version); m("rows", rows); } };
//
//   ShopModel shop;
//   Engine::Json::ParseResult r = Engine::Json::Parse(text, shop);
//   if (!r) Log::Error("Shop", r.error);          // "rows[2].price: expected number"
//   std::string back = Engine::Json::ToText(shop);
//
// Reading rules:
// - A key that is missing, or whose value is null, keeps the field's current (default) value.
// - Keys the model does not map are ignored.
// - A value of the wrong type fails the whole read; the message names the key path and what
//   was expected ("rows[2].price: expected number"). Parse and Read leave the model untouched
//   on failure; ParseInto and ReadInto fill it in place (for models that cannot be copied) and
//   may leave the fields before the failure changed.
// - Integer fields take JSON integers, and floats with no fractional part (3.0); a value out
//   of the field's range fails ("number out of range"). Floating fields take any number.
//   bool fields take only true/false; strings only strings; enums their underlying integer.
// - A present vector or map replaces the field's whole content; elements start from their
//   type's defaults. Elements inside arrays must have the element type (null is wrong there).
// - std::optional fields become engaged when the key is present; empty ones are not written.
// - nlohmann::json fields take any value as it stands.
// Nothing here throws: syntax errors, wrong types and exceptions from Map functions come back
// as a failed ParseResult; a failed write gives null / "" and a log line.
//
// Other value types (colours, vectors) join by specialising Codec<T> with
//   static void Read(const nlohmann::json&, T&, ReadContext&);   // ctx.Fail("expected ...")
//   static nlohmann::json Write(const T&);
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace Engine::Json {

using Value = nlohmann::json;

struct ParseResult {
    bool ok = true;
    std::string error;  // empty when ok
    explicit operator bool() const { return ok; }
};

// Where a read is in the document, and its first failure.
class ReadContext {
  public:
    void PushKey(std::string_view key) { path_.push_back({key, 0, false}); }
    void PushIndex(size_t index) { path_.push_back({{}, index, true}); }
    void Pop() { path_.pop_back(); }
    // Records "<path>: <what>" unless an earlier failure was recorded.
    void Fail(std::string_view what);
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }
    std::string PathText() const;  // "rows[2].price"; "(top level)" at the root

  private:
    struct Segment {
        std::string_view key;
        size_t index;
        bool isIndex;
    };
    std::vector<Segment> path_;
    std::string error_;
    bool failed_ = false;
};

template <class T>
struct Codec;

template <class T>
concept Codable = requires(const Value& v, T& t, const T& ct, ReadContext& ctx) {
    Codec<T>::Read(v, t, ctx);
    { Codec<T>::Write(ct) } -> std::convertible_to<Value>;
};

class Mapper;

template <class T>
concept Mappable = requires(T& t, Mapper& m) {
    t.Map(m);
};

namespace detail {
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
}  // namespace detail

// Handed to a model's Map function; m("key", field) reads or writes one field.
class Mapper {
  public:
    Mapper(const Value& object, ReadContext& ctx) : in_(&object), ctx_(&ctx) {}
    explicit Mapper(Value& object) : out_(&object) {}

    bool isReading() const { return in_ != nullptr; }
    bool isWriting() const { return out_ != nullptr; }

    template <Codable T>
    Mapper& operator()(std::string_view key, T& field) {
        if (out_) {
            if constexpr (detail::IsOptional<T>::value) {
                if (!field) return *this;
            }
            (*out_)[std::string(key)] = Codec<T>::Write(field);
            return *this;
        }
        if (!in_ || ctx_->failed()) return *this;
        auto it = in_->find(key);
        if (it == in_->end() || it->is_null()) return *this;
        ctx_->PushKey(key);
        Codec<T>::Read(*it, field, *ctx_);
        ctx_->Pop();
        return *this;
    }

  private:
    const Value* in_ = nullptr;
    ReadContext* ctx_ = nullptr;
    Value* out_ = nullptr;
};

// ---- value codecs ----------------------------------------------------------------------------

template <>
struct Codec<bool> {
    static void Read(const Value& v, bool& out, ReadContext& ctx) {
        if (v.is_boolean())
            out = v.get<bool>();
        else
            ctx.Fail("expected true or false");
    }
    static Value Write(bool v) { return v; }
};

template <class T>
requires(std::integral<T> && !std::same_as<T, bool>) struct Codec<T> {
    static void Read(const Value& v, T& out, ReadContext& ctx) {
        if (v.is_number_unsigned()) {
            auto u = v.get<std::uint64_t>();
            if (std::in_range<T>(u))
                out = static_cast<T>(u);
            else
                ctx.Fail("number out of range");
        } else if (v.is_number_integer()) {
            auto i = v.get<std::int64_t>();
            if (std::in_range<T>(i))
                out = static_cast<T>(i);
            else
                ctx.Fail("number out of range");
        } else if (v.is_number_float()) {
            double d = v.get<double>();
            if (!std::isfinite(d) || d != std::trunc(d)) {
                ctx.Fail("expected a whole number");
                return;
            }
            // The bounds are powers of two, so they are exact doubles.
            const double high = std::ldexp(1.0, std::numeric_limits<T>::digits);
            const double low = std::is_signed_v<T> ? -high : 0.0;
            if (d >= low && d < high)
                out = static_cast<T>(d);
            else
                ctx.Fail("number out of range");
        } else {
            ctx.Fail("expected number");
        }
    }
    static Value Write(T v) { return v; }
};

template <std::floating_point T>
struct Codec<T> {
    static void Read(const Value& v, T& out, ReadContext& ctx) {
        if (!v.is_number()) {
            ctx.Fail("expected number");
            return;
        }
        double d = v.get<double>();
        if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max())) {
            ctx.Fail("number out of range");
            return;
        }
        out = static_cast<T>(d);
    }
    static Value Write(T v) {
        if (!std::isfinite(v)) return nullptr;  // JSON has no NaN or infinity
        if constexpr (std::is_same_v<T, float>) {
            // Write a float as its shortest decimal (0.1, not 0.10000000149011612); it reads back
            // to the same float.
            char buffer[64];
            auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
            double d = 0;
            if (r.ec == std::errc() && std::from_chars(buffer, r.ptr, d).ec == std::errc()) return d;
        }
        return static_cast<double>(v);
    }
};

template <>
struct Codec<std::string> {
    static void Read(const Value& v, std::string& out, ReadContext& ctx) {
        if (v.is_string())
            out = v.get_ref<const std::string&>();
        else
            ctx.Fail("expected string");
    }
    static Value Write(const std::string& v) { return v; }
};

template <class T>
requires std::is_enum_v<T>
struct Codec<T> {
    using Underlying = std::underlying_type_t<T>;
    static void Read(const Value& v, T& out, ReadContext& ctx) {
        Underlying u = static_cast<Underlying>(out);
        Codec<Underlying>::Read(v, u, ctx);
        if (!ctx.failed()) out = static_cast<T>(u);
    }
    static Value Write(T v) { return static_cast<Underlying>(v); }
};

template <>
struct Codec<Value> {
    static void Read(const Value& v, Value& out, ReadContext&) { out = v; }
    static Value Write(const Value& v) { return v; }
};

template <Codable T>
struct Codec<std::vector<T>> {
    static void Read(const Value& v, std::vector<T>& out, ReadContext& ctx) {
        if (!v.is_array()) {
            ctx.Fail("expected array");
            return;
        }
        std::vector<T> items;
        items.reserve(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            const Value& e = v[i];
            T item{};
            ctx.PushIndex(i);
            if (e.is_null())
                ctx.Fail("expected a value, not null");
            else
                Codec<T>::Read(e, item, ctx);
            ctx.Pop();
            if (ctx.failed()) return;
            items.push_back(std::move(item));
        }
        out = std::move(items);
    }
    static Value Write(const std::vector<T>& v) {
        Value a = Value::array();
        for (const T& e : v) a.push_back(Codec<T>::Write(e));
        return a;
    }
};

namespace detail {
template <class M, class T>
struct StringMapCodec {
    static void Read(const Value& v, M& out, ReadContext& ctx) {
        if (!v.is_object()) {
            ctx.Fail("expected object");
            return;
        }
        M items;
        for (auto it = v.begin(); it != v.end(); ++it) {
            T item{};
            ctx.PushKey(it.key());
            if (it->is_null())
                ctx.Fail("expected a value, not null");
            else
                Codec<T>::Read(*it, item, ctx);
            ctx.Pop();
            if (ctx.failed()) return;
            items.emplace(it.key(), std::move(item));
        }
        out = std::move(items);
    }
    static Value Write(const M& v) {
        Value o = Value::object();
        for (const auto& [k, e] : v) o[k] = Codec<T>::Write(e);
        return o;
    }
};
}  // namespace detail

template <Codable T>
struct Codec<std::map<std::string, T>> : detail::StringMapCodec<std::map<std::string, T>, T> {};
template <Codable T>
struct Codec<std::unordered_map<std::string, T>>
    : detail::StringMapCodec<std::unordered_map<std::string, T>, T> {};

template <Codable T>
struct Codec<std::optional<T>> {
    static void Read(const Value& v, std::optional<T>& out, ReadContext& ctx) {
        if (v.is_null()) {
            out.reset();
            return;
        }
        T item = out ? *out : T{};
        Codec<T>::Read(v, item, ctx);
        if (!ctx.failed()) out = std::move(item);
    }
    static Value Write(const std::optional<T>& v) { return v ? Codec<T>::Write(*v) : Value(nullptr); }
};

template <Mappable T>
struct Codec<T> {
    static void Read(const Value& v, T& out, ReadContext& ctx) {
        if (!v.is_object()) {
            ctx.Fail("expected object");
            return;
        }
        Mapper m(v, ctx);
        out.Map(m);
    }
    static Value Write(const T& v) {
        Value o = Value::object();
        Mapper m(o);
        // Map is written for both directions; in the writing direction it only reads the fields.
        const_cast<T&>(v).Map(m);
        return o;
    }
};

// ---- entry points ----------------------------------------------------------------------------

// Documents nested deeper than this are refused before they are built.
constexpr int kMaxDepth = 256;
// The reason, with its line and column, when `text` nests arrays and objects deeper than
// `maxDepth` (brackets inside strings do not count); nullopt otherwise. Linear in the text.
std::optional<std::string> NestingError(std::string_view text, int maxDepth = kMaxDepth);
// A parse error's text without the library's id, with the bytes it last read cut to a short
// escaped excerpt.
std::string ParseErrorText(const nlohmann::json::parse_error& e);

// Syntax only: `out` gets the document. Errors say where ("line 3, column 7: ..."). Documents
// nested deeper than 256 levels are refused (copying and writing them would exhaust the stack).
ParseResult ParseText(std::string_view text, Value& out);
// Text of a value; never throws (invalid UTF-8 in strings is replaced). indent < 0: one line.
std::string Dump(const Value& value, int indent = -1);

namespace detail {
ParseResult Failure(std::string message);
ParseResult FromContext(const ReadContext& ctx);
void LogWriteFailure(const char* what);
}  // namespace detail

// Fills `model` in place from an already parsed document.
template <Codable T>
ParseResult ReadInto(const Value& value, T& model) {
    try {
        ReadContext ctx;
        if (value.is_null()) {
            ctx.Fail("expected a value, not null");
        } else {
            Codec<T>::Read(value, model, ctx);
        }
        return detail::FromContext(ctx);
    } catch (const std::exception& e) {
        return detail::Failure(std::string("reading failed: ") + e.what());
    } catch (...) {
        return detail::Failure("reading failed");
    }
}

// Reads into a copy and takes it only when the whole document was right.
template <Codable T>
requires std::is_copy_assignable_v<T> ParseResult Read(const Value& value, T& model) {
    try {
        T copy = model;
        ParseResult r = ReadInto(value, copy);
        if (r) model = std::move(copy);
        return r;
    } catch (const std::exception& e) {
        return detail::Failure(std::string("reading failed: ") + e.what());
    } catch (...) {
        return detail::Failure("reading failed");
    }
}

template <Codable T>
ParseResult ParseInto(std::string_view text, T& model) {
    Value doc;
    ParseResult r = ParseText(text, doc);
    return r ? ReadInto(doc, model) : r;
}

template <Codable T>
requires std::is_copy_assignable_v<T> ParseResult Parse(std::string_view text, T& model) {
    Value doc;
    ParseResult r = ParseText(text, doc);
    return r ? Read(doc, model) : r;
}

template <Codable T>
Value ToJson(const T& model) {
    try {
        return Codec<T>::Write(model);
    } catch (const std::exception& e) {
        detail::LogWriteFailure(e.what());
        return nullptr;
    } catch (...) {
        detail::LogWriteFailure("unknown exception");
        return nullptr;
    }
}

template <Codable T>
std::string ToText(const T& model, int indent = -1) {
    return Dump(ToJson(model), indent);
}

}  // namespace Engine::Json
