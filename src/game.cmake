# The game: components that read like the rules they implement, on the engine's headers only.
cr_object_library(cr_game
  ${CMAKE_CURRENT_LIST_DIR}/ads/monetization_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ads/quorvel_monetization.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frontend/animal_selection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frontend/level_selection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frontend/main_menu_click_listeners.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frontend/pause_menu_buttons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frontend/screen_shot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level/game_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level/main_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level/player_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level/ui_text_type_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rider/camera_rotation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rider/character_movement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rider/jump.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rider/smooth_follow.cpp
)
target_link_libraries(cr_game PUBLIC cr_core glm::glm nlohmann_json::nlohmann_json)
