#pragma once

#include "MachineDynamics.h"

// The job time estimate starts from a machine's motion limits and their defaults.
using SimSettings = MachineDynamics;
