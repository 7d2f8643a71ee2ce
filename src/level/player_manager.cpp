#include "level/player_manager.h"

#include "level/game_manager.h"
#include "platform/anim/clip_player.h"
#include "platform/core/component_type.h"
#include "platform/core/world.h"
#include "platform/physics/capsule_body.h"
#include "rider/camera_rotation.h"
#include "rider/character_movement.h"
#include "rider/smooth_follow.h"
#include "state/scene_entries.h"
#include "state/static_variables.h"

namespace game {

namespace {
const cr::ComponentDeclaration<PlayerManager> kDeclaration("PlayerManager", [](auto& d) {
    d.expect("sits beside a CapsuleBody, whose contacts it judges", [](const PlayerManager& p) {
        return p.entity().component<cr::CapsuleBody>() != nullptr;
    });
});

template <class T>
T* onMainCamera(GameManager& manager) {
    cr::ViewCamera* camera = manager.MainCamera.get();
    return camera ? camera->entity().component<T>() : nullptr;
}

}  // namespace

void PlayerManager::onBegin() {
    if (GameManager* manager = GameManager::Instance(world())) {
        m_PlayerGameObject = entryAt(manager->PlayerObjects, StaticVariables::PlayerID - 1, world(),
                                     "PlayerObjects");
    }
}

// Where a hurdle is counted.
void PlayerManager::onContact(const cr::Contact& contact) {
    // 1. Judging acts on levels 1 to 10 only, and only until the ride has ended: after a failed
    // ending the controller stays enabled, so contacts still arrive (the animal settling into a
    // zone, a jump under way) and must not count, rewrite the panel or end the ride again.
    if (!isPlayableLevel(StaticVariables::levelId)) return;
    if (_rideEnded) return;
    cr::Entity* zone = contact.zone.get();
    GameManager* manager = GameManager::Instance(world());
    if (!zone || !manager) return;
    const std::string& tag = zone->tag();

    // 2. A hurdle counts once: the zone is retagged so it never counts again.
    if (tag == kHurdleTag) {
        cr::playIfSet(manager->AchievementAudioSource);
        zone->setTag(kUntagged);
        manager->HurdleCounter += 1;
        manager->GamePlayProgress_Updator();
        return;
    }
    // 3. A fault counts at every entry; the hurdle target is also the fault limit.
    if (tag == kFaultTag) {
        cr::playIfSet(manager->WoodHitAudioSource);
        manager->FaultCounter += 1;
        manager->GamePlayProgress_Updator();
        if (manager->FaultCounter >= manager->MissionCounter) {
            FailLevelEndSetting(*zone);
            manager->LevelFailProgress_Updator();
        }
        return;
    }
    // 4. The finish: a clear round with exactly the target's hurdles succeeds, and is held
    // against the best round of this level and horse.
    if (tag == kFinishTag) {
        if (manager->FaultCounter > 0 || manager->HurdleCounter != manager->MissionCounter) {
            FailLevelEndSetting(*zone);
            manager->LevelFailProgress_Updator();
        } else {
            SuccessLevelEndSetting();
            manager->LevelSuccessProgress_Updator();
            manager->BestRoundCheck();
        }
    }
    // 5. Any other tag: nothing.
}

void PlayerManager::FailLevelEndSetting(cr::Entity& /*zone*/) {
    _rideEnded = true;
    if (cr::Entity* player = m_PlayerGameObject.get()) {
        if (auto* movement = player->component<CharacterMovement>()) movement->setEnabled(false);
    }
    turnFollowTargetAndStartOrbit();
    if (cr::ClipPlayer* clips =
            m_PlayerGameObject ? m_PlayerGameObject->component<cr::ClipPlayer>() : nullptr) {
        clips->play("IdleA");
    }
    startRoutine(animationDelayEnumerator());
}

void PlayerManager::SuccessLevelEndSetting() {
    _rideEnded = true;
    _clearRound = true;
    if (cr::Entity* player = m_PlayerGameObject.get()) {
        if (auto* movement = player->component<CharacterMovement>()) movement->setEnabled(false);
        // The disabled controller makes no further contacts.
        if (auto* controller = player->component<cr::CapsuleBody>()) controller->setEnabled(false);
    }
    turnFollowTargetAndStartOrbit();
    if (cr::ClipPlayer* clips =
            m_PlayerGameObject ? m_PlayerGameObject->component<cr::ClipPlayer>() : nullptr) {
        clips->play("IdleA");
    }
    startRoutine(animationSuccesEnumerator());
}

// The camera part of both endings: the follow camera pulled out to 10 behind its target, the
// target turned about, the orbit started, and the follow stopped a second later.
void PlayerManager::turnFollowTargetAndStartOrbit() {
    GameManager* manager = GameManager::Instance(world());
    SmoothFollowCS* follow = manager ? onMainCamera<SmoothFollowCS>(*manager) : nullptr;
    if (follow) {
        _obj = follow->target;
        follow->distance = 10.0f;
    }
    if (cr::Entity* target = _obj.get())
        target->turn(glm::vec3(0.0f, 180.0f, 0.0f), cr::Space::Local);
    if (CameraRotation* orbit = manager ? onMainCamera<CameraRotation>(*manager) : nullptr)
        orbit->setEnabled(true);
    startRoutine(cameraPivotChangEnumerator());
}

cr::Routine PlayerManager::cameraPivotChangEnumerator() {
    co_await cr::waitSeconds(1.0);
    if (GameManager* manager = GameManager::Instance(world())) {
        if (auto* follow = onMainCamera<SmoothFollowCS>(*manager)) follow->setEnabled(false);
    }
}

cr::Routine PlayerManager::animationDelayEnumerator() {
    co_await cr::waitSeconds(5.0);
    if (GameManager* manager = GameManager::Instance(world())) manager->LeveLFailCheck();
}

cr::Routine PlayerManager::animationSuccesEnumerator() {
    co_await cr::waitSeconds(5.0);
    if (GameManager* manager = GameManager::Instance(world())) manager->LeveLCompleteCheck();
}

}  // namespace game
