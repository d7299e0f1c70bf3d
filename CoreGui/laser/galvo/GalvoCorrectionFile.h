#pragma once

#include <QString>
#include <QVector>

#include <cstdint>

// A galvo lens correction file (.cor), read lazily: the header when its validity is first asked,
// the tables when they are first asked for. Format 1 ("LMC1COR_1.0" in UTF-16) carries six
// distortion factors, a field size and optional tables of doubles; format 2 ("JCZ_COR_2_1") a
// scale in galvo units per mm and tables of 32-bit integers. Table entries are 65 x 65 grid
// points of 16-bit sign-magnitude values (bit 15 the sign).
class GalvoCorrectionFile
{
public:
    static constexpr int GridPoints = 65 * 65;
    // The reader reads no larger file whole.
    static constexpr qint64 MaxFileBytes = 0x20000;
    static constexpr qint64 Format1TableFileBytes = 68128;

    GalvoCorrectionFile() { clear(); }

    void clear();
    // Clears, then keeps the path; nothing is read yet.
    void setFileName(const QString &path);
    bool isValid();
    // As the last header read left it.
    bool hasTable() const { return hasTables; }
    // False, the outputs untouched, when the file has no tables or they cannot be read.
    bool tables(QVector<uint16_t> &first, QVector<uint16_t> &second);

    // One table entry from a file value; magnitudes above 15 bits are held at 0x7FFF.
    static uint16_t tableEntry(int32_t value);
    // Format 1 stores doubles: truncated toward zero first.
    static uint16_t tableEntry(double value);

    double unitsPerMm;
    double fieldSize;
    double skew1, skew2;
    double trapezoid1, trapezoid2;
    double bulge1, bulge2;
    QString fileName;
    bool headerRead;
    bool tablesRead;
    bool valid;
    bool hasTables;
    int format;
    QVector<uint16_t> table1;
    QVector<uint16_t> table2;

private:
    void readHeader();
    void readTable();
};
