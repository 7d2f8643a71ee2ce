// Clearround: a single-player 3D show-jumping game.
#include "platform/app/application.h"

int main(int argc, char** argv) {
    return cr::runApplication(std::vector<std::string>(argv + 1, argv + argc));
}
