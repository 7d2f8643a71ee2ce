/*
 * Keeps the state of buttons, keys and on-screen sticks between the code that reports input and
 * the code that queries it. Presses fill a held set and a went-down set; beginFrame() empties the
 * latter, so input meant for a frame has to arrive after that call. Queries also note the button
 * and key names they were asked for.
 */
#include "platform/core/controls.h"
#include "platform/core/message_text.h"

namespace cr {

namespace {

void remember(std::set<std::string, std::less<>>& names, std::string_view name) {
    // The lookup works on the view, so a string is built only the first time a name is seen.
    if (!names.contains(name)) names.emplace(name);
}

}  // namespace

bool Controls::buttonHeld(std::string_view name) const {
    remember(buttonsRead_, name);
    return held_.contains(name);
}
bool Controls::buttonWentDown(std::string_view name) const {
    remember(buttonsRead_, name);
    return wentDown_.contains(name);
}
bool Controls::keyWentDown(std::string_view key) const {
    remember(keysRead_, key);
    return keysWentDown_.contains(key);
}
bool Controls::keyHeld(std::string_view key) const {
    remember(keysRead_, key);
    return keysHeld_.contains(key);
}

bool Controls::hasStick(std::string_view name) const {
    auto it = sticks_.find(name);
    // An entry alone proves nothing, since setStick() and setStickOverride() create one without
    // registering it.
    return it != sticks_.end() && it->second.registrations > 0;
}

StickAxes Controls::stick(std::string_view name) const {
    auto it = sticks_.find(name);
    if (it == sticks_.end() || it->second.registrations == 0) {
        const bool hidden = it != sticks_.end() && it->second.registeredInScene;
        // A stick that was registered in this scene and is now gone reads 0 silently. Testing that
        // first keeps it from using up the single warning each name gets.
        if (!hidden && warned_.emplace(name).second && warn) {
            warn("no on-screen stick is registered as " + quotedForMessage(name) + "; it reads 0");
        }
        return {};
    }
    return it->second.overridden ? it->second.overrideValue : it->second.value;
}

void Controls::pressButton(std::string_view name) {
    // Pressing a button that is already held gives no second went-down.
    if (held_.emplace(name).second) wentDown_.emplace(name);
    // A press after a tap cancels the tap's release, so the button stays held past the next
    // beginFrame().
    pendingRelease_.erase(std::string(name));
}

void Controls::releaseButton(std::string_view name) {
    held_.erase(std::string(name));
}

void Controls::tapButton(std::string_view name) {
    pressButton(name);
    // Added again because pressButton() skips it for a held button, and a tap counts as a new
    // press even then.
    wentDown_.emplace(name);
    // Has to follow pressButton(), which erases the pending release.
    pendingRelease_.emplace(name);
}

void Controls::keyDown(std::string_view key) {
    if (keysHeld_.emplace(key).second) keysWentDown_.emplace(key);
}

void Controls::keyUp(std::string_view key) {
    keysHeld_.erase(std::string(key));
}

void Controls::registerStick(std::string_view name) {
    auto& s = sticks_[std::string(name)];
    ++s.registrations;
    remember(sticksRegistered_, name);
    s.registeredInScene = true;
}

void Controls::unregisterStick(std::string_view name) {
    auto it = sticks_.find(name);
    if (it == sticks_.end() || it->second.registrations == 0) return;
    // When the last registration goes the value is zeroed, so a stick registered again does not
    // start with the old deflection.
    if (--it->second.registrations == 0) it->second.value = {};
}

void Controls::setStick(std::string_view name, StickAxes axes) {
    sticks_[std::string(name)].value = axes;
}

void Controls::setStickOverride(std::string_view name, StickAxes axes) {
    auto& s = sticks_[std::string(name)];
    s.overridden = true;
    s.overrideValue = axes;
}

void Controls::clearStickOverride(std::string_view name) {
    auto it = sticks_.find(name);
    if (it != sticks_.end()) it->second.overridden = false;
}

bool Controls::hasStickOverride(std::string_view name) const {
    auto it = sticks_.find(name);
    return it != sticks_.end() && it->second.overridden;
}

void Controls::sceneChanged() {
    // Sticks still registered carry over into the new scene; the others lose the mark and can
    // cause a warning again.
    for (auto& [name, s] : sticks_)
        s.registeredInScene = s.registrations > 0;
}

void Controls::beginFrame() {
    wentDown_.clear();
    keysWentDown_.clear();
    // Tapped buttons are let go here, so a tap reads as held until the next beginFrame().
    for (const auto& name : pendingRelease_)
        held_.erase(name);
    pendingRelease_.clear();
}

}  // namespace cr
