#pragma once
// The ad banner takes its strip of the screen, and the on-screen controls are laid out around it
// (a thumb on the jump button must never tap an ad).
namespace cr {

class AdHost;
class UiSystem;

// Has `ui` keep clear the space `ads` gives its banner, from the moment the game asks for one.
void keepBannerClear(UiSystem& ui, AdHost& ads);

}  // namespace cr
