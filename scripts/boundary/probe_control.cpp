// The same flags compile a file that goes through the engine layer's headers.
#include "platform/engine/engine.hpp"
#include "platform/physics/physics_world.hpp"

float probeControl() { return zv::Vec3(1, 2, 3).y; }
