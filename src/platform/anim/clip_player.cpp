/*
 * Drives an object's children and mesh bones from the clips of a named clip set. play() starts a
 * clip in player_, then the animation system calls step() each frame, which advances the clip and
 * has applyPose() write the sampled tracks to the targets that findTarget() resolved. The clip set
 * is loaded on demand, so play() and clipLength() call load() before they look up a name.
 */
#include "platform/anim/clip_player.h"

#include "platform/anim/animation_system.h"
#include "platform/anim/bone_pose_target.h"
#include "platform/anim/clip_library.h"
#include "platform/core/component_type.h"
#include "platform/core/entity.h"
#include "platform/core/world.h"

namespace cr {

namespace {
const ComponentDeclaration<ClipPlayer> kDeclaration("ClipPlayer", [](auto& d) {
    d.field("clips", &ClipPlayer::clips);
    d.field("autoPlay", &ClipPlayer::autoPlay);
    // clipLength() loads the clip set, so checking this rule may read the file. An unknown clip
    // gives 0, while the format requires real clips to be longer than that.
    d.expect("autoPlay is empty or one of its clips", [](const ClipPlayer& p) {
        return p.autoPlay.empty() || p.clipLength(p.autoPlay) > 0.0f;
    });
});

const std::string kNoClip;
}  // namespace

void ClipPlayer::load() const {
    if (loaded_ && loadedName_ == clips.name) return;
    player_ = AnimationPlayer();
    player_.setFadeSeconds(kFadeSeconds);
    // Replacing player_ destroyed the clips that targetsFor_ may point to. A new clip could land
    // at the same address and pass for the old one in applyPose().
    targetsFor_ = nullptr;
    loadedName_ = clips.name;
    loaded_ = true;
    if (clips.empty()) return;
    const ClipSetResult& set = clipSet(clips.name);
    if (set.ok()) player_.addClips(set.clips);
}

void ClipPlayer::play(std::string_view name) {
    load();
    // player_.play() returns false both for an unknown name and for the clip already running, so
    // the unknown case is sorted out first. Each name is warned about once per player, not on
    // every call.
    if (!player_.hasClip(name)) {
        if (warned_.insert(std::string(name)).second) {
            std::string why = clips.empty() ? "it has no clip set" : "\"" + clips.name + "\" ";
            if (!clips.empty()) {
                const ClipSetResult& set = clipSet(clips.name);
                why += set.ok() ? "has no such clip" : "could not be loaded: " + set.error;
            }
            world().log("warning: ClipPlayer on \"" + entity().path() + "\" cannot play \"" +
                        std::string(name) + "\": " + why);
        }
        return;
    }
    if (!player_.play(name)) return;  // already playing: it keeps running
    fresh_ = true;
    if (world().trace().enabled())
        world().trace().write("clip", {{"object", entity().path()}, {"clip", std::string(name)}});
}

float ClipPlayer::clipLength(std::string_view name) const {
    load();
    return player_.clipLength(name);
}

const std::string& ClipPlayer::currentClip() const {
    return player_.isPlaying() ? player_.currentClip() : kNoClip;
}

void ClipPlayer::step(float seconds) {
    if (!player_.isPlaying()) return;
    if (fresh_) {
        fresh_ = false;  // its first frame shows its first pose
    } else {
        player_.advance(seconds);
    }
    applyPose();
}

ClipPlayer::Target ClipPlayer::findTarget(const std::string& path) const {
    // An empty path skips the loop and gives this object. For "Body/Neck" the first pass moves to
    // the child Body with start = 5; if Body has no child Neck, its components are asked for a
    // bone of that name. A child wins over a bone with the same name.
    Entity* at = &entity();
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string_view name = std::string_view(path).substr(start, end - start);
        if (Entity* child = at->findChild(name)) {
            at = child;
            start = end + 1;
            continue;
        }
        if (end != path.size()) return {};  // a bone is the last part of a path
        for (const auto& c : at->components()) {
            auto* owner = dynamic_cast<BonePoseTarget*>(c.get());
            const int bone = owner ? owner->boneIndex(name) : -1;
            if (bone >= 0) return {Ref<Entity>(), Ref<Component>(c.get()), bone};
        }
        return {};
    }
    return {Ref<Entity>(at), Ref<Component>(), -1};
}

void ClipPlayer::applyPose() {
    const AnimationClip* clip = player_.current();
    if (!clip) return;
    if (clip != targetsFor_) {
        targetsFor_ = clip;
        targets_.assign(clip->tracks.size(), Target());
    }
    player_.sample(pose_);
    for (std::size_t i = 0; i < pose_.size() && i < targets_.size(); ++i) {
        Target& target = targets_[i];
        Entity* part = target.part.get();
        Component* owner = target.boneOwner.get();
        // A target that was not found is searched for again on each frame, so a part added later
        // starts moving then.
        if (!part && !owner) {
            target = findTarget(clip->tracks[i].target);
            part = target.part.get();
            owner = target.boneOwner.get();
            if (!part && !owner) continue;  // not (or no longer) there: skipped
        }
        if (owner) {
            // findTarget() stores an owner only after a cast to BonePoseTarget succeeded, so this
            // reference cast does not throw.
            dynamic_cast<BonePoseTarget&>(*owner).setBonePose(target.bone, pose_[i]);
            continue;
        }
        if (pose_[i].hasPosition) part->setLocalPosition(pose_[i].position);
        if (pose_[i].hasRotation) part->setLocalRotation(pose_[i].rotation);
    }
}

void ClipPlayer::onEnabled() {
    // Without a system there is nothing to join yet; installAnimation() takes in live players when
    // it adds one.
    if (AnimationSystem* system = world().system<AnimationSystem>()) system->add(*this);
}

void ClipPlayer::onDisabled() {
    if (AnimationSystem* system = world().system<AnimationSystem>()) system->remove(*this);
}

void ClipPlayer::onBegin() {
    if (!autoPlay.empty() && !player_.isPlaying()) play(autoPlay);
}

}  // namespace cr
