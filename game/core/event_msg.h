#pragma once
// Core::EventMsg: the message an event carries. Either absent (a default-constructed EventMsg,
// as for ECapture::OnBGBtnCancel) or a tuple of values of any type, read back by position:
//
//   EventMgr::Ins().Notify(EGallery::OnImgCardClick, EventMsg::Of(texture, std::string(path)));
//   if (const std::string* path = msg.Get<std::string>(1)) ...
//
// Get<T>(i) gives nullptr when the message is absent, shorter than i + 1, or holds another type
// at i; values are stored as they are passed (decayed), so read them with that exact type.
#include <any>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

namespace Core {

class EventMsg {
  public:
    EventMsg() = default;

    template <class... A>
    static EventMsg Of(A&&... items) {
        EventMsg m;
        m.present_ = true;
        m.items_.reserve(sizeof...(A));
        (m.items_.emplace_back(std::decay_t<A>(std::forward<A>(items))), ...);
        return m;
    }

    bool present() const { return present_; }
    size_t size() const { return items_.size(); }

    template <class T>
    const T* Get(size_t index) const {
        return index < items_.size() ? std::any_cast<T>(&items_[index]) : nullptr;
    }

  private:
    std::vector<std::any> items_;
    bool present_ = false;
};

}  // namespace Core
