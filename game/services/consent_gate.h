#pragma once
// ConsentGate: nothing about the player leaves for the ad and analytics services before the
// player has agreed to the privacy agreement (preference "UserChooseAgree" = 1).
//
//   Given()            the player has agreed (read from the preference store on every ask)
//   Send(call)         consent given: the host call goes out now. Otherwise it is held, in
//                      order, until the player agrees; at most kMaxHeld calls are held, a
//                      later one is dropped (one log line says so)
//   AfterConsent(fn)   consent given: fn runs now. Otherwise it runs when the player agrees,
//                      right after the calls held before it: a "sent once" mark is written only
//                      once what it marks has really gone out
//   Agreed()           the player agreed: everything held goes out once, in the order it came
//   Declined()         the player declined: everything held is dropped, nothing goes out
// Held calls live in memory only: a game closed before the answer sends none of them. Queries
// are not held (they carry nothing of the player's out). Main thread only.
#include <cstddef>
#include <functional>

#include "engine/host/host_bridge.h"

namespace ConsentGate {

inline constexpr const char* kAgreeKey = "UserChooseAgree";
inline constexpr size_t kMaxHeld = 256;

bool Given();
void Send(Engine::HostCall call);
void AfterConsent(std::function<void()> action);
void Agreed();
void Declined();
// How many calls and actions wait for the player's answer.
size_t heldCount();
void ResetForTests();

}  // namespace ConsentGate
