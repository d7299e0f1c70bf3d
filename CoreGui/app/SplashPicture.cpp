/*
 * Finds a known vendor word in vendor.txt, uses it to name a picture in the resources, paints that
 * into the full-size splash and scales the result last. Without a splash resource the base is
 * plain white.
 */
#include "SplashPicture.h"

#include "AppFolders.h"

#include <QFile>
#include <QPainter>

namespace {

const char *const VendorWords[] = {"VantrelLaser", "HalvickLaser", "OndrellLaser", "Ystrom", "UmbrixLabs"};

} // namespace

QString VendorWord(const QString &configText)
{
    // The array's order decides: a text with both "UmbrixLabs" and "Ystrom" gives "Ystrom". Case
    // matters.
    for (const char *word : VendorWords)
        if (configText.contains(QLatin1String(word)))
            return QLatin1String(word);
    return QString();
}

QString InstallationVendorWord()
{
    QFile f(AppDir() + QStringLiteral("/vendor.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // A word beyond the first 4096 bytes is not found.
    return VendorWord(QString::fromUtf8(f.read(4096)));
}

void PaintVendorPicture(QImage &splash, const QImage &vendor)
{
    // A picture that failed to load has width 0 and leaves the splash unchanged.
    if (vendor.width() <= 0)
        return;
    // Lift the name block by 100 pixels to make room for the vendor below it.
    const QImage block = splash.copy(300, 236, 830, 274);
    QPainter p(&splash);
    p.drawImage(300, 136, block);
    // The block filled rows 236 to 509 and now ends at 409; this clears the rest.
    p.fillRect(QRect(300, 410, 830, 100), Qt::white);
    if (vendor.height() < 200) {
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(500, 475, 940, 475);
    }
    // Centred on (720, 570): a 200 x 100 picture starts at (620, 520).
    p.drawImage(720 - vendor.width() / 2, 570 - vendor.height() / 2, vendor);
}

QImage BuildSplashPicture(const QString &vendorWord)
{
    QImage splash(QStringLiteral(":/res/graphics/ZENTREL_Splash.png"));
    if (splash.isNull()) {
        splash = QImage(1640, 924, QImage::Format_RGB32);
        splash.fill(Qt::white);
    } else {
        splash = splash.convertToFormat(QImage::Format_RGB32);
    }
    if (!vendorWord.isEmpty()) {
        const QImage vendor(QStringLiteral(":/res/graphics/vendor_%1.png").arg(vendorWord));
        PaintVendorPicture(splash, vendor);
    }
    return splash.scaled(820, 462, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
