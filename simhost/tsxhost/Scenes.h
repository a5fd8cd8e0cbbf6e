// The scene the host application starts with: the demo scene or a scene file, loaded by the
// simulated host, with the names of its materials.
#pragma once

#include "SimHost.h"

#include <QString>
#include <nlohmann/json.hpp>

#include <map>
#include <string>

using TMaterialNames = std::map<tsxMATERIAL, QString>;

// A few groups, polyhedra with one and with several material slots (indices with gaps), a
// camera and a light, painted with named materials ("Oak", "Red", ...); the teapot selected.
const char* DemoSceneJson();

// Loads a scene (the format of SimHost::LoadScene) and names the materials of its slots and
// its active material by the file's keys. False with *error set when it does not load.
bool LoadNamedScene(const std::string& json, TMaterialNames& names, std::string* error);

// The host's state (SimHost::StateJson) with "name" added to each named material and to the
// active material when its source is named.
nlohmann::json HostState(const TMaterialNames& names);
