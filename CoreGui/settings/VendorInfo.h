#pragma once

#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QStringList>

class QLabel;
class QWidget;

// "vendor.json": the seven keys a vendor describes itself with, and the views both bundle
// dialogs show of it. A bundle's copy is outside input: its links open in the system browser.

inline constexpr char VendorInfoFileName[] = "vendor.json";
// Pictures claiming more pixels a side than this are not decoded.
inline constexpr int VendorImageSideLimit = 4096;

// The seven keys in the order the file stands in (sorted).
const QStringList &VendorInfoKeys();
// The value under key when it is a string, else the empty string.
QString VendorText(const QJsonObject &info, const char *key);

QString ImageToPngBase64(const QImage &image);
// A null image for text that is no PNG or claims more than VendorImageSideLimit pixels a side.
QImage PngBase64ToImage(const QString &base64);

QString VendorPlaceholderHtml(const QString &text);
// One row of the description table; the value HTML-escaped, its line breaks kept.
QString descriptionRowHtml(const QString &label, const QString &value, const QString &fallback);
// One row with a link. Only the schemes in allowedSchemes become links ("https://" is put in
// front of a value without a scheme); any other value is shown as plain text.
QString linkRowHtml(const QString &label, const QString &url, const QString &placeholder,
                    const QStringList &allowedSchemes = {QStringLiteral("http"), QStringLiteral("https")});
QString descriptionTableHtml(const QString &rows);
QWidget *centredRow(QWidget *parent, QWidget *widget);

// The five text rows of the read-only view, wrapped as one table document; the labels are
// translated in the context of the dialog that shows them.
QString VendorDescriptionHtml(const QJsonObject &info, const char *context = "BundleExportDialog");
// The rich-text label of that document: links open in the browser, text can be selected.
QLabel *MakeVendorTextLabel(const QJsonObject &info, QWidget *parent, const char *context = "BundleExportDialog");
// The banner label of the read-only view; null banner gives an empty label, or the placeholder
// when withPlaceholder is set.
QLabel *MakeVendorBannerLabel(const QImage &banner, bool withPlaceholder, QWidget *parent);

// The banner rule: at least 256 x 256, then fitted into 1024 x 512 (scaled up as well).
bool FitBannerImage(const QImage &picked, QImage *fitted);
// The square-icon rule on an image; a null image when it is below minimum either way.
QImage SquareImage(const QImage &image, int minimum, int maximum);
QImage LoadSquareImage(const QString &path, int minimum, int maximum, const QImage &current, QLabel *picture);
QString ChoosePngFile(QWidget *parent);

// Writes the object, indented, as path; false when the file could not be written whole.
bool SaveVendorInfoFile(const QString &path, const QJsonObject &info);
