#pragma once
// Core::Base::UI::UIArgs: the optional argument a screen is opened with — a short list of
// values (a tuple), whose shape each screen defines for itself and reads back by position:
//
//   UIMgr::Ins()->OnOpen<SingleBtnPopupUI>(UIArgs::Of(text));            // (message)
//   UIMgr::Ins()->OnOpen<LoadingUI>(UIArgs::Of([this] { ready = true; }));  // (callback)
//
// Of() stores text (string literals, string_view) as std::string and anything callable with
// no arguments as std::function<void()>, so openers and screens agree on the stored types.
// Get<T>(i) is nullptr when the list is shorter or item i holds another type: a screen given
// the wrong shape sees "no argument", never a crash.
#include <any>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Core::Base::UI {

class UIArgs {
  public:
    UIArgs() = default;

    template <class... T>
    static UIArgs Of(T&&... items) {
        UIArgs args;
        args.items_.reserve(sizeof...(T));
        (args.items_.push_back(Normalise(std::forward<T>(items))), ...);
        return args;
    }

    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }

    template <class T>
    const T* Get(size_t index) const {
        if (index >= items_.size()) return nullptr;
        return std::any_cast<T>(&items_[index]);
    }
    // Item `index` as text; `fallback` when it is missing or not text.
    std::string GetString(size_t index, const std::string& fallback = "") const {
        const std::string* s = Get<std::string>(index);
        return s ? *s : fallback;
    }

  private:
    template <class V>
    static std::any Normalise(V&& value) {
        using D = std::decay_t<V>;
        if constexpr (std::is_convertible_v<V, std::string_view> && !std::is_same_v<D, std::nullptr_t>) {
            return std::any(std::string(std::string_view(value)));
        } else if constexpr (std::is_invocable_r_v<void, D&> && !std::is_same_v<D, std::function<void()>>) {
            return std::any(std::function<void()>(std::forward<V>(value)));
        } else {
            return std::any(D(std::forward<V>(value)));
        }
    }
    std::vector<std::any> items_;
};

}  // namespace Core::Base::UI
