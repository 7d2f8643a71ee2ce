# The game: components that read like the rules they implement, on the engine's headers only.
cr_object_library(cr_game
  ${CMAKE_CURRENT_LIST_DIR}/ads/monetization_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ads/quorvel_monetization.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frontend/animal_selection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frontend/level_selection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frontend/main_menu_click_listeners.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frontend/pause_menu_buttons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frontend/screen_shot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frontend/settings_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level/course_guide.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level/course_stamp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level/crowd_sounds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level/game_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level/ghost_recorder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level/ghost_rider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level/handed_controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level/hoofbeats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level/main_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level/player_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level/pole_knocker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level/ride_clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level/ui_text_type_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rider/camera_rotation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rider/character_movement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rider/jump.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rider/smooth_follow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/state/ghost_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/state/ghost_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/state/ghost_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/state/best_rounds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/state/reset_progress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/state/settings.cpp
)
target_link_libraries(cr_game PUBLIC cr_core glm::glm nlohmann_json::nlohmann_json)

# The application: the main loop on every engine area, and the game. Narrow builds that leave an
# area out (CR_AREAS) skip it.
set(CR_APP_AREAS cr_core cr_storage cr_app_script cr_scene cr_physics cr_render cr_anim cr_audio cr_ui cr_adsdk)
set(CR_APP_AREAS ${CR_APP_AREAS} PARENT_SCOPE)  # tests link the same object libraries
set(CR_HAVE_ALL_AREAS ON)
foreach(t ${CR_APP_AREAS})
  if(NOT TARGET ${t})
    set(CR_HAVE_ALL_AREAS OFF)
  endif()
endforeach()
if(CR_HAVE_ALL_AREAS)
  cr_object_library(cr_app
    ${CMAKE_CURRENT_LIST_DIR}/platform/app/application.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platform/app/content_kinds.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platform/app/life_cycle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platform/app/banner_space.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platform/app/run_stats.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platform/app/window_settings.cpp
  )
  target_link_libraries(cr_app PUBLIC ${CR_APP_AREAS})

  # The autopilot rides through the player's inputs; only the app's main and its tests use it.
  cr_object_library(cr_autopilot
    ${CMAKE_CURRENT_LIST_DIR}/autopilot/autopilot.cpp
    ${CMAKE_CURRENT_LIST_DIR}/autopilot/course_view.cpp
    ${CMAKE_CURRENT_LIST_DIR}/autopilot/handling_estimate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/autopilot/plain_line.cpp
  )
  target_link_libraries(cr_autopilot PUBLIC cr_core cr_ui glm::glm)
  # The game's own command line (a development start, the autopilot).
  cr_object_library(cr_game_options ${CMAKE_CURRENT_LIST_DIR}/app/game_options.cpp)

  add_executable(clearround ${CMAKE_CURRENT_LIST_DIR}/app/main.cpp)
  target_link_libraries(clearround PRIVATE cr_app cr_game cr_autopilot cr_game_options ${CR_APP_AREAS})
  set_target_properties(clearround PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  # The game finds its content beside itself (content_location.h): in the build tree that is a
  # link to the repository's content, installed it is <prefix>/share/clearround.
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/content ${PROJECT_BINARY_DIR}/content SYMBOLIC)
endif()
