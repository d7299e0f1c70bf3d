#pragma once

// The symbology settings of a bar code, copied as one value by the settings dialog and undo.
struct BarCodeSettings
{
    int symbology = 58; // QR Code
    int option1 = -1;
    int option2 = 0;
    int option3 = 0;
    bool showText = true;
    bool processControlChars = false;

    bool operator==(const BarCodeSettings &o) const
    {
        return symbology == o.symbology && option1 == o.option1 && option2 == o.option2 && option3 == o.option3
               && showText == o.showText && processControlChars == o.processControlChars;
    }
    bool operator!=(const BarCodeSettings &o) const { return !(*this == o); }
};
