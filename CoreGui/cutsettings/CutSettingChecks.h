#pragma once

// The check the cut settings editor runs before it accepts an image layer: few lasers can
// burn the resolutions a typed DPI can ask for.
namespace CutSettingChecks {

// 1000 DPI for Threshold (0), Newsprint (6) and Halftone (7) outside beginner mode, else 600.
int dpiLimit(int ditherMode, bool beginnerMode);
// True when dpi is within the limit or the user confirms it; a refusal keeps the editor open.
bool confirmImageDpi(float dpi, int ditherMode, bool beginnerMode);

} // namespace CutSettingChecks
