#pragma once

// Links in the pictures and the calibration job of the Kivlaser dialogs (":/res/kivlaser/"); a
// static library's resources are only linked in through this call. Safe to call again.
void initKivlaserResources();
