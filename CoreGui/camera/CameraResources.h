#pragma once

// Registers the camera's compiled-in pictures and lens presets (":/res/graphics", ":/res/misc").
void initCameraResources();
