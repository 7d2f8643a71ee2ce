#pragma once
// Bounds on what a scene file may ask for. Scene files are content and may be damaged or hostile;
// beyond these bounds a file is refused with a clear error before anything large is built.
#include <cstddef>

namespace cr {

// A scene that instances parts is held to them as a whole: its bytes and JSON values are counted
// over every file it reads (each part file read once), its objects and JSON values again over
// every instance (each is checked in full), and its object tree nests through the instances.
struct SceneLimits {
    // Each file, and the scene's files together.
    std::size_t maxFileBytes = 8u * 1024u * 1024u;
    // Nesting of JSON arrays and objects (each level of the object tree uses two).
    int maxJsonDepth = 64;
    // Nesting of "children" below a root object.
    int maxTreeDepth = 24;
    // Entries of any one JSON array or members of any one JSON object.
    std::size_t maxArrayLength = 4096;
    // Every JSON value of the files: strings, numbers, arrays, objects...
    std::size_t maxJsonValues = 1000000;
    std::size_t maxObjects = 10000;
    // Parts instancing parts: a scene's instance is one level, an instance inside its part two.
    int maxInstanceDepth = 8;
    // Bytes of an object's name or tag (every object's path repeats its ancestors' names).
    std::size_t maxNameLength = 128;
    // Errors reported per file; the rest are counted in one closing line.
    std::size_t maxErrors = 100;
};

}  // namespace cr
