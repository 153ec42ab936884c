#pragma once
// Event ids. Every feature declares its events as an enumeration over uint16_t; all of them
// share one id space, each starting one past the previous enumeration's End member (End is
// never raised). Two enumerations with equal values would share handlers, so a new feature
// continues after the last End below.
#include <cstdint>
#include <type_traits>

namespace Core {

// Photo booth backgrounds.
enum class ECapture : uint16_t {
    OnBGBtnSelected = 0,  // EventMsg::Of(BGSelectBtn*): the background button that was chosen
    OnBGBtnCancel = 1,    // no message: a raised background button's body was clicked
    End = 2,
};

// Gallery.
enum class EGallery : uint16_t {
    OnImgCardClick = static_cast<uint16_t>(ECapture::End) + 1,  // EventMsg::Of(texture, image path)
    End,
};

// An event enumeration: an enum over uint16_t.
template <class E>
concept EventEnum = std::is_enum_v<E> && std::is_same_v<std::underlying_type_t<E>, uint16_t>;

template <EventEnum E>
constexpr uint16_t EventId(E e) {
    return static_cast<uint16_t>(e);
}

}  // namespace Core
