#pragma once

class Prefs;
class QByteArray;
class Shape;

// Reads the SVG document a bar code generates into shapes (the caller's), quietly, as the
// preferences place an SVG import; null when it does not read. Installed as the bar codes' SVG
// reader at start-up.
Shape *readBarCodeSvg(const QByteArray &svg, const Prefs *prefs);
