// `eney` and its count of gunmen shot belong to the shooter family.
#pragma once

#include "enemies/gunman.hpp"
