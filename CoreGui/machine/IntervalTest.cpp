#include "IntervalTest.h"
#include "ui_IntervalTest.h"

#include "BitmapShape.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "DeviceProfile.h"
#include "DisplayUnitsSpinBox.h"
#include "FontRegistry.h"
#include "GlobalTables.h"
#include "PatternOutputHost.h"
#include "PatternOutputPrefs.h"
#include "RectShape.h"
#include "Rect2.h"
#include "TextShape.h"
#include "Transform2.h"
#include "WorkArea.h"

#include <QImage>

namespace {

const char *const GradientImagePath = ":/res/icons/HorizontalGradient.png";
constexpr int Columns = 5;

CutSetting *newCell(int index, int priority, int type, float powerPct, float speed, float interval)
{
    auto *setting = new CutSetting();
    SubLayer &pass = setting->subLayers[0];
    pass.type = type;
    pass.minPower = powerPct;
    pass.maxPower = powerPct;
    pass.speed = speed;
    pass.interval = interval;
    setting->setOwnLayer(index);
    setting->priority = priority;
    return setting;
}

} // namespace

IntervalTest::IntervalTest(QWidget *parent) : PatternTestDialog(parent), ui(new Ui::IntervalTest)
{
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    SetupSpeedSpinBox(ui->sbSpeed, 1.0f, 1000.0f, 10.0f, 1);
    ui->lblSpeedUnit->setText(SpeedUnitLabel);
    SetupDistanceSpinBox(ui->sbMinInterval, 0.01f, 2.0f, 0.01f, 2);
    SetupDistanceSpinBox(ui->sbMaxInterval, 0.01f, 2.0f, 0.01f, 2);
    SetupDistanceSpinBox(ui->sbSize, 1.0f, 25.4f, 1.0f, 0);
    ui->lblSpacingUnitMin->setText(DistanceUnitLabel);
    ui->lblSpacingUnitMax->setText(DistanceUnitLabel);
    ui->lblSizeUnit->setText(DistanceUnitLabel);
}

IntervalTest::~IntervalTest()
{
    delete ui;
}

void IntervalTest::loadSettings()
{
    float minInterval = 0.07f, maxInterval = 0.15f, speed = 70.0f, power = 20.0f, size = 15.0f;
    int steps = 10;
    if (m_device) {
        m_device->GetFloat("IntervalTest_MinInterval", minInterval);
        m_device->GetFloat("IntervalTest_MaxInterval", maxInterval);
        m_device->GetFloat("IntervalTest_Speed", speed);
        m_device->GetFloat("IntervalTest_Power", power);
        m_device->GetInt("IntervalTest_Steps", steps);
        m_device->GetFloat("IntervalTest_Size", size);
    }
    ui->sbSpeed->setValue(ToDisplaySpeed(speed));
    ui->sbPower->setValue(power);
    ui->sbSteps->setValue(steps);
    ui->sbMinInterval->setValue(ToDisplayDistance(minInterval));
    ui->sbMaxInterval->setValue(ToDisplayDistance(maxInterval));
    ui->sbSize->setValue(ToDisplayDistance(size));
}

Rect2 IntervalTest::generatePattern()
{
    clearPattern();
    const int steps = ui->sbSteps->value();
    const float first = FromDisplayDistance(float(ui->sbMinInterval->value()));
    const float last = FromDisplayDistance(float(ui->sbMaxInterval->value()));
    const float size = FromDisplayDistance(float(ui->sbSize->value()));
    const float speed = FromDisplaySpeed(float(ui->sbSpeed->value()));
    const float power = float(ui->sbPower->value());
    const bool dither = ui->rbDither->isChecked();
    const bool inches = DisplayUnitsIndex > 1;

    const ZTFont font = FontRegistry::instance().findFont(this->font().family());
    const int rows = (steps + Columns - 1) / Columns;
    const float x0 = WorkArea::instance().width * 0.5f - float(Columns) * size;
    const float y0 = WorkArea::instance().height * 0.5f - float(rows) * size;
    QImage gradient;
    if (dither)
        gradient.load(QString::fromLatin1(GradientImagePath));

    int priority = 0;
    Rect2 bounds;
    for (int i = 0; i < steps; ++i) {
        const Point2 centre(x0 + size + 2.0f * size * float(i % Columns), y0 + 2.0f * size * float(i / Columns));
        const float interval = first + float(i) * (last - first) / float(steps - 1);
        Transform2 place;
        place.setTranslation(centre);

        CutSetting *fill = newCell(i, priority++, 1, power, speed, interval);
        fill->subLayers[0].scanOpt = 2;
        m_cutSettings.append(fill);

        Shape *square = nullptr;
        if (dither) {
            CutSetting *image = newCell(i, priority++, 4, power, speed, interval);
            image->ditherMode = 1;
            image->dpi = float(25.4 / double(interval));
            m_cutSettings.append(image);
            auto *bitmap = new BitmapShape();
            bitmap->cutSetting = image;
            bitmap->halfWidth = size * 0.5f;
            bitmap->halfHeight = size * 0.5f;
            bitmap->setImage(gradient, true, false, false);
            square = bitmap;
        } else {
            auto *rect = new RectShape();
            rect->cutSetting = fill;
            rect->halfWidth = size * 0.5f;
            rect->halfHeight = size * 0.5f;
            square = rect;
        }
        square->setTransform(place);

        auto *label = new TextShape();
        label->cutSetting = fill;
        label->height = 0.6f * size;
        label->font = font;
        label->hAlign = 1;
        label->vAlign = 1;
        label->italic = false;
        label->bold = false;
        label->weld = false;
        label->setText(QString::asprintf(inches ? "%1.4f" : "%1.2f", double(ToDisplayDistance(interval))));
        // Turned a quarter, in the middle of the gap to the left of its square.
        Transform2 turn;
        turn.setRotation(float(Pi / 2));
        turn.setTranslation(Point2(centre.x - size, centre.y));
        label->setTransform(turn);

        m_shapes.append(square);
        m_shapes.append(label);
        if (i == 0)
            bounds = square->boundingBox();
        else
            bounds.include(square->boundingBox());
        bounds.include(label->boundingBox());
    }
    return bounds;
}

void IntervalTest::outputPattern(int mode)
{
    const Rect2 bounds = generatePattern();
    if (!m_host)
        return;
    PatternOutputPrefs prefs(m_prefs);
    m_host->outputShapes(m_shapes, bounds, mode);
}

void IntervalTest::on_IntervalTest_accepted()
{
    if (!m_device)
        return;
    m_device->SetFloat("IntervalTest_MinInterval", FromDisplayDistance(float(ui->sbMinInterval->value())));
    m_device->SetFloat("IntervalTest_MaxInterval", FromDisplayDistance(float(ui->sbMaxInterval->value())));
    m_device->SetFloat("IntervalTest_Speed", FromDisplaySpeed(float(ui->sbSpeed->value())));
    m_device->SetFloat("IntervalTest_Power", float(ui->sbPower->value()));
    m_device->SetInt("IntervalTest_Steps", ui->sbSteps->value());
    m_device->SetFloat("IntervalTest_Size", FromDisplayDistance(float(ui->sbSize->value())));
}

void IntervalTest::on_pbPreview_clicked()
{
    outputPattern(4);
}

void IntervalTest::on_pbFrame_clicked()
{
    const Rect2 bounds = generatePattern();
    if (m_host)
        m_host->frameBounds(bounds, bounds, 0.0f, 0.0f, false);
}

void IntervalTest::on_pbStart_clicked()
{
    outputPattern(1);
}

void IntervalTest::on_pbSave_clicked()
{
    outputPattern(3);
}

void IntervalTest::on_pbSend_clicked()
{
    outputPattern(2);
}
