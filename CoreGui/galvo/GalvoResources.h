#pragma once

// Links the pictures and the calibration pattern of this library into the program; a static
// library's resources are otherwise dropped. Safe to call any number of times.
void initGalvoResources();
