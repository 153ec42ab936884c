#pragma once
// HomeReadAhead: the home screen's art read ahead while a question that may lead home is up (the
// HUD's "Leave" dialog, in a makeover and in DIY mode). Its pages (and the story's own art, which
// shows on the home screen: game/story/story_art_hold.h) decode in the background while the
// player answers, so the frame that opens the home draws it whole without decoding it; an answer
// that stays lets them go again, so the level holds no more than before the question.
// Main thread only.
namespace HomeReadAhead {
// Asks for the home's art ahead (the pages only with a screen manager).
void Start();
// Ends what Start asked for: the home's pages are let go unless the home screen is shown now
// (it then holds them itself).
void DropUnlessHomeShown();
// Between Start and DropUnlessHomeShown.
bool Asked();
}  // namespace HomeReadAhead
