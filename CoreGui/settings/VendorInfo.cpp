/*
 * Turns a vendor's JSON values into HTML and labels, and applies the size rules to its pictures.
 * Text runs from VendorText() through the row builders, which escape it, into one table document
 * that MakeVendorTextLabel() shows. New values have to take the same path, because the label
 * renders rich text and opens links. Pictures travel as base64 PNG text and are scaled here for
 * the banner or the square icon.
 */
#include "VendorInfo.h"

#include "AppFolders.h"
#include "FileDialogs.h"
#include "SaveFileWriter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QJsonDocument>
#include <QLabel>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QUrl>

namespace {

// Free functions have no translation context of their own, so the dialog's name is given as one.
QString tr(const char *text)
{
    return QCoreApplication::translate("BundleExportDialog", text);
}

// The scheme of a value as typed ("https" of "https://x"), empty when it has none.
QString UrlScheme(const QString &url)
{
    // Letters, digits, plus, dot and minus up to the first colon count as the scheme. A slash
    // breaks the match, so "x.org/a:b" has none.
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch m = scheme.match(url);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

const QStringList &VendorInfoKeys()
{
    static const QStringList keys = {
        QStringLiteral("banner_png"),   QStringLiteral("device_png"),  QStringLiteral("support_email"),
        QStringLiteral("support_url"),  QStringLiteral("vendor_about"), QStringLiteral("vendor_name"),
        QStringLiteral("vendor_url"),
    };
    return keys;
}

QString VendorText(const QJsonObject &info, const char *key)
{
    // A missing key gives an undefined value, which is no string, so absent, null and numeric
    // entries all read as empty.
    const QJsonValue v = info.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

QString ImageToPngBase64(const QImage &image)
{
    if (image.isNull())
        return QString();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

QImage PngBase64ToImage(const QString &base64)
{
    QByteArray bytes = QByteArray::fromBase64(base64.toUtf8());
    if (bytes.isEmpty())
        return QImage();
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "PNG");
    // A forged header could ask for gigabytes of pixels.
    const QSize size = reader.size();
    // The size comes from the header, before any pixel memory is allocated. The limit itself
    // passes: 4096 a side is read, 4097 is not. An unreadable header gives an invalid size and
    // ends here too.
    if (!size.isValid() || size.width() > VendorImageSideLimit || size.height() > VendorImageSideLimit)
        return QImage();
    return reader.read();
}

QString VendorPlaceholderHtml(const QString &text)
{
    return QStringLiteral("<span style=\"color:red;\">&lt;") + text + QStringLiteral("&gt;</span>");
}

QString descriptionRowHtml(const QString &label, const QString &value, const QString &fallback)
{
    // Only the value is escaped, since the fallback is markup already. Escaping has to come before
    // the line breaks are replaced, or the break tags would be escaped with it and show up as
    // text.
    const QString text = value.isEmpty() ? fallback : value.toHtmlEscaped();
    return QStringLiteral("<tr><td class=\"label\" align=\"right\" style=\"padding-right:8px;\"><b>") + label
        + QStringLiteral(":</b></td><td class=\"value\"><p>") + text.split(QLatin1Char('\n')).join(QStringLiteral("<br/>"))
        + QStringLiteral("</p></td></tr>");
}

QString linkRowHtml(const QString &label, const QString &url, const QString &placeholder,
                    const QStringList &allowedSchemes)
{
    QString value = placeholder;
    if (!url.isEmpty()) {
        const QString scheme = UrlScheme(url);
        if (scheme.isEmpty() || allowedSchemes.contains(scheme.toLower())) {
            const QString target = scheme.isEmpty() ? QStringLiteral("https://") + url : url;
            QString shown = scheme.isEmpty() ? url : url.mid(scheme.size() + 1);
            if (shown.startsWith(QLatin1String("//")))
                shown = shown.mid(2);
            const QString href = QString::fromLatin1(QUrl(target).toEncoded()).toHtmlEscaped();
            // One arg() call fills both markers in a single pass. With chained calls a percent
            // escape in the address, such as %2F, would be taken for the second marker.
            value = QStringLiteral("<a href=\"%1\">%2</a>").arg(href, shown.toHtmlEscaped());
        } else {
            // file:, javascript: and the like would run or open something local.
            value = url.toHtmlEscaped();
        }
    }
    return QStringLiteral("<tr><td class=\"label\" align=\"right\" style=\"padding-right:8px;\"><b>") + label
        + QStringLiteral(":</b></td><td class=\"value\">") + value + QStringLiteral("</td></tr>");
}

QString descriptionTableHtml(const QString &rows)
{
    return QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">"
                          "<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">"
                          "td.label { vertical-align: top; } td.value { vertical-align: top; }"
                          "</style></head><body><table>")
        + rows + QStringLiteral("</table></body></html>");
}

QWidget *centredRow(QWidget *parent, QWidget *widget)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The empty spacers can grow, so they take up spare width on both sides of the widget.
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
    layout->addWidget(widget);
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
    return row;
}

QString VendorDescriptionHtml(const QJsonObject &info, const char *context)
{
    // Hides the tr() above so that the labels are translated in the caller's context.
    const auto tr = [context](const char *text) { return QCoreApplication::translate(context, text); };
    const QString email = VendorText(info, "support_email");
    QString rows = descriptionRowHtml(tr("Vendor"), VendorText(info, "vendor_name"), VendorPlaceholderHtml(tr("no vendor name")));
    rows += descriptionRowHtml(tr("About"), VendorText(info, "vendor_about"), VendorPlaceholderHtml(tr("no vendor about")));
    rows += linkRowHtml(tr("WebSite"), VendorText(info, "vendor_url"), VendorPlaceholderHtml(tr("no website url")));
    rows += linkRowHtml(tr("Resources"), VendorText(info, "support_url"), VendorPlaceholderHtml(tr("no resources url")));
    // The prefix is added only to an address that exists. On an empty one it would make the value
    // non-empty, and the placeholder would never appear.
    rows += linkRowHtml(tr("EMail"), email.isEmpty() ? QString() : QStringLiteral("mailto:") + email,
                        VendorPlaceholderHtml(tr("no email address")), {QStringLiteral("mailto")});
    return descriptionTableHtml(rows);
}

QLabel *MakeVendorTextLabel(const QJsonObject &info, QWidget *parent, const char *context)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("lVendorDescription"));
    label->setTextFormat(Qt::RichText);
    label->setText(VendorDescriptionHtml(info, context));
    label->setOpenExternalLinks(true);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setMinimumWidth(100);
    label->setMaximumWidth(800);
    return label;
}

QLabel *MakeVendorBannerLabel(const QImage &banner, bool withPlaceholder, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("lVendorBanner"));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    if (!banner.isNull()) {
        // Proportions are kept, so a 1024 x 512 banner becomes 256 x 128. The scaled size is then
        // the label's minimum, which stops a layout from cutting the picture.
        const QPixmap scaled =
            QPixmap::fromImage(banner.scaled(512, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        label->setPixmap(scaled);
        label->setMinimumSize(scaled.size());
    } else if (withPlaceholder) {
        label->setTextFormat(Qt::RichText);
        label->setText(VendorPlaceholderHtml(tr("no banner image")));
    }
    return label;
}

bool FitBannerImage(const QImage &picked, QImage *fitted)
{
    // A refused picture leaves *fitted untouched. One of 300 x 300 is accepted and grows to 512 x
    // 512.
    if (picked.isNull() || picked.width() < 256 || picked.height() < 256)
        return false;
    *fitted = picked.scaled(1024, 512, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return true;
}

QImage SquareImage(const QImage &image, int minimum, int maximum)
{
    if (image.isNull() || image.width() < minimum || image.height() < minimum)
        return QImage();
    if (image.width() == image.height())
        return image;
    // The shorter side, capped at maximum, sets the square, and the picture is squeezed into it
    // rather than cropped: with a maximum of 256, 600 x 300 becomes 256 x 256.
    const int side = qMin(qMin(image.width(), image.height()), maximum);
    return image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage LoadSquareImage(const QString &path, int minimum, int maximum, const QImage &current, QLabel *picture)
{
    // A file that cannot be read loads as a null image and takes the same branch as one that is
    // too small, so the current picture is kept in both cases.
    const QImage squared = SquareImage(QImage(path), minimum, maximum);
    if (squared.isNull()) {
        if (picture)
            picture->setText(tr("Image Too Small"));
        return current;
    }
    if (picture)
        picture->setPixmap(QPixmap::fromImage(squared));
    return squared;
}

QString ChoosePngFile(QWidget *parent)
{
    int filterIndex = 0;
    const QStringList chosen = RunFileDialog(parent, tr("Import Image File"), {tr("PNG File (*.png)")}, filterIndex,
                                             DocumentsDir(), FileDialog_Open);
    // An empty list gives an empty string here instead of an out-of-range access.
    return chosen.value(0);
}

bool SaveVendorInfoFile(const QString &path, const QJsonObject &info)
{
    // QJsonObject keeps its keys sorted, so the file's order does not depend on the order of
    // insertion.
    return SaveFileWriter::write(path, QJsonDocument(info).toJson(QJsonDocument::Indented));
}
