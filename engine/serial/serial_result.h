#pragma once
// SerialResult<T>: what a load returns. Either a value or an error text (already logged with
// its "Serial: " prefix when the result was made), never both, so a file that failed to load
// is never mistaken for an empty one. Check ok() before value(); value() of a failed result is
// a programmer error (asserts in debug, returns a default-constructed T in release).
#include <cassert>
#include <string>
#include <utility>

namespace Engine {

template <class T>
class SerialResult {
  public:
    static SerialResult Success(T value) { return SerialResult(std::move(value), {}, true); }
    static SerialResult Failure(std::string error) { return SerialResult(T{}, std::move(error), false); }

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    // Empty when ok(); otherwise the whole message ("<source>: <place>: <what>").
    const std::string& error() const { return error_; }
    const T& value() const& {
        assert(ok_ && "SerialResult::value() of a failed load");
        return value_;
    }
    T&& value() && {
        assert(ok_ && "SerialResult::value() of a failed load");
        return std::move(value_);
    }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }

  private:
    SerialResult(T value, std::string error, bool ok)
        : value_(std::move(value)), error_(std::move(error)), ok_(ok) {}
    T value_;
    std::string error_;
    bool ok_ = false;
};

}  // namespace Engine
