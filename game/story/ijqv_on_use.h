#pragma once
// IJQV_OnUse: the steps and components that judge a drop when the message "OnUse" reaches
// their object (sent by the use component of a drag step, or bound in the scene). Each class
// that implements it registers its OnUse under that name (engine/core/messages.h).
class IJQV_OnUse {
  public:
    virtual ~IJQV_OnUse() = default;
    virtual void OnUse() = 0;
};
