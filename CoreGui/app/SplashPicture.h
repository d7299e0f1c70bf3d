#pragma once

#include <QImage>
#include <QString>

// The start-up splash picture, with the installation's vendor picture painted in when the
// installation names a vendor.

// The vendor named by the installation's "vendor.txt" text; empty for none.
QString VendorWord(const QString &configText);
// The installation's vendor word from "vendor.txt" in the program folder.
QString InstallationVendorWord();

// Paints a vendor picture into the full-size splash picture (in its own pixel coordinates).
void PaintVendorPicture(QImage &splash, const QImage &vendor);

// The splash picture for a vendor word, scaled to 820 x 462.
QImage BuildSplashPicture(const QString &vendorWord);
