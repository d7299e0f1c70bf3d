#pragma once

// The conversions of the cut settings editor between what a layer stores (millimetres, mm/s,
// Hz, dots per inch) and what its controls show in the current display units. Times (pauses,
// dot times, in ms), powers and counts are shown as stored and have no conversion here.
namespace CutSettingUnits {

float distanceShown(float mm);
float distanceStored(float shown);
float speedShown(float mmPerSecond);
float speedStored(float shown);

// Display units per stored unit of a line interval.
float lineIntervalScale();

// The line interval: a distance, except that with inch lengths and mm speeds (display units 4
// and 5) the box keeps millimetres.
float lineIntervalShown(float mm);
float lineIntervalStored(float shown);
// The interval of an image layer follows from its resolution; shown only, the DPI is stored.
float imageIntervalShown(float dpi);
float linesPerInch(float intervalMm);

// Frequencies show in kHz and store as whole hertz, rounded.
double frequencyShown(int hz);
int frequencyStored(double kHz);

// Whole-number boxes of float fields (angles, DPI, tab cut power) truncate toward zero.
int wholeNumberShown(float value);
float wholeNumberStored(int shown);

// What a box gives back on store: the stored value itself while the box still shows what
// loading it gave (rounded to the box's decimals, brought into its range), so that a field
// the user did not touch never drifts by a unit round trip; else the shown value / scale.
double keptDecimal(double shown, double stored, double scale, int decimals, double minimum, double maximum);
// The same for a whole-number box of a float field (the box shows the value truncated).
float keptWhole(int shown, float stored, int minimum, int maximum);
// The same for a kHz box of a frequency in Hz.
int keptFrequency(double shownKHz, int storedHz, int decimals, double minimum, double maximum);

// The dither mode to store from the image-mode box: a box that cannot show the stored mode
// (index -1) keeps it; never a negative mode.
int ditherModeStored(int boxIndex, int storedMode);

} // namespace CutSettingUnits
