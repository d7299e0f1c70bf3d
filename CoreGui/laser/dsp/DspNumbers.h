#pragma once

#include <QtCore/QByteArray>
#include <cstdint>

// Number forms of the DSP controller formats: every operand byte has bit 7 clear.

// Five bytes of 7 bits, most significant first; the first byte holds bits 28-31 (4 bits).
void dspAppendNumber35(QByteArray& out, qint32 value);
// As dspAppendNumber35, but the first byte holds bits 28-34 of the value sign-extended to 35 bits.
void dspAppendNumber35Signed(QByteArray& out, qint32 value);
// Two bytes of 7 bits: bits 7-13, then bits 0-6 (two's complement in 14 bits).
void dspAppendNumber14(QByteArray& out, int value);
// Plain 16-bit big-endian.
void dspAppendAddress(QByteArray& out, quint16 address);

// Decodes five bytes at offset as a signed 32-bit value; false when they run past the end.
bool dspDecodeNumber35(const QByteArray& bytes, int offset, qint32& value);
// Two bytes of 7 bits at offset.
bool dspDecodeNumber14(const QByteArray& bytes, int offset, int& value);

// A length or speed (mm, mm/s) as the wire's micrometres; false for a value that is not a number
// or does not fit 32 bits (about 2 km either way).
bool dspMicrometres(float mm, qint32& um);

// A controller file's run time: minutes:seconds.milliseconds under an hour, else
// hours:minutes:seconds.milliseconds.
QByteArray dspRunTimeText(qint64 ms);

// A power percentage as the 16-bit controller value (16383 = 100 %), raised to at least 16.
int dspPowerValue(double percent);
// Appends a power value as two 7-bit bytes.
void dspAppendPower(QByteArray& out, int value);

// value x scale rounded to the nearest integer as a 32-bit controller word. The product is
// rounded as the exact product of the two doubles, so 2.55 x 10 (just below 25.5) gives 25;
// false for a value that is not a number or does not fit 32 bits.
bool dspScaledWord(double value, double scale, qint32& word);
// The same rounding for a word the controller takes as unsigned (0 to 4294967295).
bool dspScaledUnsignedWord(double value, double scale, qint32& word);
