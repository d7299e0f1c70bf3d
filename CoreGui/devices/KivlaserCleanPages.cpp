#include "KivlaserCleanPages.h"

#include "KivlaserResources.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWizard>
#include <QWizardPage>

namespace KivlaserCleanPages {

void setUpWizard(QWizard *wizard, bool fixedSize)
{
    initKivlaserResources();
    wizard->setWizardStyle(QWizard::MacStyle);
    wizard->setPixmap(QWizard::BackgroundPixmap, QPixmap(QStringLiteral(":/res/kivlaser/umbrix_bulb_blur.png")));
    wizard->setButtonText(QWizard::NextButton, QWizard::tr("Continue"));
    wizard->setButtonLayout({QWizard::Stretch, QWizard::BackButton, QWizard::NextButton, QWizard::FinishButton});
    wizard->resize(970, 560);
    wizard->setMinimumSize(970, 560);
    if (fixedSize)
        wizard->setMaximumSize(970, 560);
}

QString heading(const QString &label, const QString &title, bool titleOnNewLine)
{
    return QStringLiteral("<span style=\"font-size:10pt; font-weight:bold\">%1</span>%2<span style=\"font-size:10pt\">%3</span>")
        .arg(label, titleOnNewLine ? QStringLiteral("<br/>") : QString(), title);
}

void fill(QWizardPage *page, const char *objectName, const QString &headingText, const char *picture,
          const QString &text)
{
    page->setObjectName(QLatin1String(objectName));
    auto *layout = new QVBoxLayout(page);
    if (!headingText.isEmpty()) {
        auto *head = new QLabel(headingText, page);
        head->setObjectName(QStringLiteral("lblHeading"));
        head->setTextFormat(Qt::RichText);
        layout->addWidget(head);
    }
    if (picture != nullptr && *picture != '\0') {
        auto *image = new QLabel(page);
        image->setObjectName(QStringLiteral("lblPicture"));
        image->setAlignment(Qt::AlignCenter);
        image->setPixmap(QPixmap(QStringLiteral(":/res/kivlaser/") + QLatin1String(picture)));
        image->setScaledContents(false);
        layout->addWidget(image);
    }
    auto *body = new QLabel(text, page);
    body->setObjectName(QStringLiteral("lblText"));
    body->setTextFormat(Qt::RichText);
    body->setWordWrap(true);
    layout->addWidget(body);
}

} // namespace KivlaserCleanPages
