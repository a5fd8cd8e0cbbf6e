// The scene the host application starts with.
#pragma once

#include "SimHost.h"

#include <vector>

// Builds a few groups, polyhedra with one and with several material slots (indices with gaps),
// a camera and a light, each polyhedron painted with materials of its own; selects a
// polyhedron. Returns the top-level nodes in order.
std::vector<tsxGNODE> BuildDemoScene();
