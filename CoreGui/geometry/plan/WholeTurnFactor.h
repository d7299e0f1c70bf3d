#pragma once

// Rotating-angle fill passes: how often the angle pattern of n passes of a degrees comes
// round to the same angles, so that only the distinct passes are scanned.

// The product of the factors 2, 3, 5 and 7 of the number of whole turns in turnDegrees; 1
// when there is less than one whole turn.
int wholeTurnFactor(float turnDegrees);

// The number of distinct angle passes of n passes a degrees apart: n, or n / wholeTurnFactor
// when the passes make whole turns; never below 1.
int distinctAnglePasses(int n, float anglePerPass);
