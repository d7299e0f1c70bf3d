#pragma once

class EXIFStream;

// The print resolution a JPEG file states in its EXIF block (APP1 "Exif", first IFD):
// XResolution, YResolution and ResolutionUnit. Nothing else of the block is read.
class ExifResolution
{
public:
    // Walks the JPEG markers up to the first EXIF block; false when there is none or it is
    // damaged (the fields then keep what had been read).
    bool read(EXIFStream &stream);
    // Dots per inch from the stated unit (2 inch, 3 cm); 0 when no usable value is stated.
    double xDotsPerInch() const;
    double yDotsPerInch() const;

    double xResolution = 0.0;
    double yResolution = 0.0;
    int resolutionUnit = 0;

private:
    bool readTiff(const unsigned char *data, int size);
    double perInch(double value) const;
};
