#include "VendorInfo.h"

#include "BundleExportDialog.h"
#include "BundleImport.h"
#include "ZipReader.h"

#include "BundleFixture.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

QImage filled(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::darkGreen);
    return image;
}

QString pngFile(const QString &path, int w, int h)
{
    filled(w, h).save(path, "PNG");
    return path;
}

QPushButton *okButton(BundleExportDialog &d)
{
    return d.findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok);
}

} // namespace

TEST(VendorInfo, LinkRowsLinkOnlyWebAndMailAddresses)
{
    const QString row = "<tr><td class=\"label\" align=\"right\" style=\"padding-right:8px;\"><b>Web:</b></td>"
                        "<td class=\"value\">%1</td></tr>";
    const struct
    {
        const char *url;
        const char *value;
    } cases[] = {
        {"acme.test/shop", "<a href=\"https://acme.test/shop\">acme.test/shop</a>"},
        {"https://acme.test", "<a href=\"https://acme.test\">acme.test</a>"},
        {"HTTP://acme.test/a b", "<a href=\"http://acme.test/a%20b\">acme.test/a b</a>"},
        {"https://acme.test/?a=1&b=<2>", "<a href=\"https://acme.test/?a=1&amp;b=%3C2%3E\">acme.test/?a=1&amp;b=&lt;2&gt;</a>"},
        {"javascript:alert('x')", "javascript:alert('x')"},
        {"file:///etc/passwd", "file:///etc/passwd"},
        {"data:text/html,<script>", "data:text/html,&lt;script&gt;"},
        {"", "<span style=\"color:red;\">&lt;none&gt;</span>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(linkRowHtml("Web", c.url, VendorPlaceholderHtml("none")), row.arg(c.value));
    }
    EXPECT_EQ(linkRowHtml("Web", "mailto:a@b.test", "", {"mailto"}), row.arg("<a href=\"mailto:a@b.test\">a@b.test</a>"));
    EXPECT_EQ(linkRowHtml("Web", "https://acme.test", "", {"mailto"}), row.arg("https://acme.test"));
}

TEST(VendorInfo, DescriptionRowsShowMarkupAsTextAndKeepLines)
{
    EXPECT_EQ(descriptionRowHtml("About", "Two\n<i>lines</i>", "x"),
              "<tr><td class=\"label\" align=\"right\" style=\"padding-right:8px;\"><b>About:</b></td>"
              "<td class=\"value\"><p>Two<br/>&lt;i&gt;lines&lt;/i&gt;</p></td></tr>");
    EXPECT_TRUE(descriptionRowHtml("About", "", VendorPlaceholderHtml("no vendor about"))
                    .contains("<p><span style=\"color:red;\">&lt;no vendor about&gt;</span></p>"));
    // Every placeholder of an empty file.
    const QString html = VendorDescriptionHtml(QJsonObject{{"vendor_name", 7}});
    for (const char *text : {"no vendor name", "no vendor about", "no website url", "no resources url", "no email address"})
        EXPECT_TRUE(html.contains(QString("&lt;%1&gt;").arg(text))) << text;
}

TEST(VendorInfo, PicturesFollowTheirSizeRules)
{
    const struct
    {
        int w, h;
        bool banner;
        QSize fitted;
    } banners[] = {
        {300, 200, false, {}},
        {255, 600, false, {}},
        {256, 256, true, {512, 512}},
        {2048, 512, true, {1024, 256}},
        {600, 300, true, {1024, 512}},
    };
    for (const auto &c : banners) {
        SCOPED_TRACE(c.w);
        QImage fitted;
        EXPECT_EQ(FitBannerImage(filled(c.w, c.h), &fitted), c.banner);
        if (c.banner)
            EXPECT_EQ(fitted.size(), c.fitted);
    }
    const struct
    {
        int w, h;
        QSize squared;
    } icons[] = {
        {600, 400, {400, 400}}, {300, 900, {300, 300}}, {800, 800, {800, 800}},
        {1000, 700, {512, 512}}, {127, 300, {}},
    };
    for (const auto &c : icons) {
        SCOPED_TRACE(c.w);
        EXPECT_EQ(SquareImage(filled(c.w, c.h), 128, 512).size(), c.squared.isEmpty() ? QSize(0, 0) : c.squared);
    }
    QTemporaryDir dir;
    QLabel label;
    const QImage current = filled(130, 130);
    EXPECT_EQ(LoadSquareImage(pngFile(dir.filePath("small.png"), 100, 100), 128, 512, current, &label), current);
    EXPECT_EQ(label.text(), "Image Too Small");
    EXPECT_EQ(LoadSquareImage(pngFile(dir.filePath("wide.png"), 600, 400), 128, 512, current, &label).size(),
              QSize(400, 400));
    EXPECT_EQ(label.pixmap(Qt::ReturnByValue).size(), QSize(400, 400));
}

TEST(VendorInfo, PngTextRoundTripsAndHugePicturesAreNotDecoded)
{
    EXPECT_EQ(ImageToPngBase64(QImage()), "");
    const QImage small = filled(20, 10);
    const QImage back = PngBase64ToImage(ImageToPngBase64(small));
    EXPECT_EQ(back.size(), small.size());
    EXPECT_EQ(back.pixelColor(3, 3), small.pixelColor(3, 3));
    EXPECT_TRUE(PngBase64ToImage("not a picture").isNull());
    EXPECT_FALSE(PngBase64ToImage(ImageToPngBase64(filled(4096, 1))).isNull());
    EXPECT_TRUE(PngBase64ToImage(ImageToPngBase64(filled(4097, 1))).isNull());
    EXPECT_TRUE(PngBase64ToImage(ImageToPngBase64(filled(1, 4097))).isNull());
}

TEST(VendorInfo, EditorDisablesExportUntilSavedAndWritesSortedKeys)
{
    BundleProfile p;
    QTemporaryDir dir;
    BundleExportDialog d(nullptr, true);
    // No file yet: every placeholder, and the edit button under the panel.
    EXPECT_TRUE(d.findChild<QLabel *>("lVendorBanner")->text().contains("no banner image"));
    d.findChild<QPushButton *>("pbEditVendorInfo")->click();
    EXPECT_FALSE(okButton(d)->isEnabled());
    d.findChild<QLineEdit *>("leVendorName")->setText("Acme");
    d.findChild<QPlainTextEdit *>("pteVendorAbout")->setPlainText("We cut.\nWe engrave.");
    d.findChild<QLineEdit *>("leVendorUrl")->setText("acme.test");
    d.findChild<QLineEdit *>("leSupportUrl")->setText("https://acme.test/help");
    d.findChild<QLineEdit *>("leSupportEmail")->setText("help@acme.test");
    // A banner too small is refused; a square one is taken and scaled up.
    p.script.answerFiles({pngFile(dir.filePath("small.png"), 300, 200)});
    d.findChild<QPushButton *>("pbChooseBanner")->click();
    EXPECT_EQ(d.findChild<QLabel *>("lBannerImage")->text(), "Image Too Small");
    EXPECT_TRUE(d.bannerImage.isNull());
    p.script.answerFiles({pngFile(dir.filePath("banner.png"), 256, 256)});
    d.findChild<QPushButton *>("pbChooseBanner")->click();
    EXPECT_EQ(d.bannerImage.size(), QSize(512, 512));
    EXPECT_EQ(p.script.lastFilters, QStringList{"PNG File (*.png)"});
    p.script.answerFiles({pngFile(dir.filePath("icon.png"), 300, 900)});
    d.findChild<QPushButton *>("pbChooseDeviceIcon")->click();
    EXPECT_EQ(d.deviceImage.size(), QSize(300, 300));

    d.findChild<QPushButton *>("pbSaveVendorInfo")->click();
    EXPECT_TRUE(okButton(d)->isEnabled());
    const QByteArray written = readFileBytes(BundleProfile::prefsFile("vendor.json"));
    QStringList order;
    for (const QString &line : QString::fromUtf8(written).split('\n'))
        if (line.trimmed().startsWith('"'))
            order << line.trimmed().section('"', 1, 1);
    EXPECT_EQ(order, VendorInfoKeys());
    const QJsonObject saved = jsonObjectOf(written);
    EXPECT_EQ(saved.value("vendor_about").toString(), "We cut.\nWe engrave.");
    EXPECT_EQ(PngBase64ToImage(saved.value("banner_png").toString()).size(), QSize(512, 512));
    EXPECT_EQ(d.vendorInfo, saved);
    // Back in the display, with the link as typed.
    EXPECT_TRUE(d.findChild<QLabel *>("lVendorDescription")->text().contains("<a href=\"https://acme.test\">acme.test</a>"));
    EXPECT_FALSE(d.findChild<QPushButton *>("pbSaveVendorInfo"));
    EXPECT_TRUE(d.findChild<QPushButton *>("pbEditVendorInfo"));
}

TEST(VendorInfo, UnwritableFileKeepsTheEditorOpen)
{
    BundleProfile p;
    BundleExportDialog d(nullptr, true);
    d.findChild<QPushButton *>("pbEditVendorInfo")->click();
    d.findChild<QLineEdit *>("leVendorName")->setText("Acme");
    // A folder where the file goes cannot be replaced by it.
    QDir().mkpath(BundleProfile::prefsFile("vendor.json"));
    d.findChild<QPushButton *>("pbSaveVendorInfo")->click();
    ASSERT_EQ(p.script.questions().size(), 1);
    EXPECT_EQ(p.script.questions().at(0).text, "Unable to save the vendor information");
    EXPECT_FALSE(okButton(d)->isEnabled());
    ASSERT_TRUE(d.findChild<QLineEdit *>("leVendorName"));
    EXPECT_EQ(d.findChild<QLineEdit *>("leVendorName")->text(), "Acme");
    EXPECT_TRUE(d.vendorInfo.isEmpty());
}

TEST(VendorInfo, VendorBundleCarriesTheFileAndIconOnlyWhenComplete)
{
    BundleProfile p;
    p.addDevice("Cutter", "guidcutter");
    QJsonObject info;
    for (const QString &key : VendorInfoKeys())
        info.insert(key, "x");
    info.insert("banner_png", ImageToPngBase64(filled(512, 256)));
    info.insert("device_png", ImageToPngBase64(filled(200, 100)));
    info.insert("support_email", "");
    ASSERT_TRUE(SaveVendorInfoFile(BundleProfile::prefsFile("vendor.json"), info));
    QTemporaryDir dir;
    const QString path = dir.filePath("v.ztvendor");
    {
        BundleExportDialog d(nullptr, true);
        d.show();
        d.model()->rootAction.find("name", "Cutter")->properties.insert("checked", true);
        d.done(QDialog::Accepted);
        ASSERT_EQ(p.script.questions().size(), 1);
        EXPECT_EQ(p.script.questions().at(0).text, "Some vendor information fields are still empty");
        EXPECT_FALSE(QFile::exists(path));
    }
    info.insert("support_email", "help@acme.test");
    ASSERT_TRUE(SaveVendorInfoFile(BundleProfile::prefsFile("vendor.json"), info));
    BundleExportDialog d(nullptr, true);
    d.show();
    d.model()->rootAction.find("name", "Cutter")->properties.insert("checked", true);
    p.script.answerFiles({path});
    d.done(QDialog::Accepted);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    ZipReader r(path);
    EXPECT_EQ(r.readMember("vendor.json", BundleParsedLimit), readFileBytes(BundleProfile::prefsFile("vendor.json")));
    const QJsonObject dev = DeviceFromDocument(QJsonDocument::fromJson(r.readMember("guidcutter.ztdev", BundleParsedLimit)))
                                .toObject();
    // The vendor's device picture, fitted into 64 x 64.
    EXPECT_EQ(PngBase64ToImage(dev.value("Settings").toObject().value("DeviceIcon").toString()).size(), QSize(64, 32));
}
