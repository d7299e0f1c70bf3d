#pragma once

#include <QDialog>

class Ui_PortraitToLandscapeChooser;

// Asks which way a portrait machine is turned for landscape output: -1 counter-clockwise 90°,
// 0 not turned, +1 clockwise 90°.
class PortraitToLandscapeChooser : public QDialog
{
    Q_OBJECT
public:
    explicit PortraitToLandscapeChooser(QWidget *parent = nullptr);
    ~PortraitToLandscapeChooser() override;

    int rotation = 0;
    // The machine's origin: on the right with mirrorX, at the top with mirrorY.
    bool mirrorX = false;
    bool mirrorY = false;

    Ui_PortraitToLandscapeChooser *form() const { return ui; }

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_buttonBox_accepted();
    void on_pbOrig_clicked(bool checked);
    void on_pbCW_clicked(bool checked);
    void on_pbCCW_clicked(bool checked);

private:
    void choose(int newRotation);
    Ui_PortraitToLandscapeChooser *ui = nullptr;
};

// The corner index of an origin (MirrorX, MirrorY) for the rotation arithmetic, and a turned
// index as a corner of the origin selector (horizontal 0 left / 2 right, vertical 0 top /
// 2 bottom).
int portraitCornerIndex(bool mirrorX, bool mirrorY);
void portraitCornerOf(int index, int &horizontal, int &vertical);
// The value kept as PortraitDeviceOrigin, and the corner it gives back when the swap is undone.
int portraitStoredOrigin(bool mirrorX, bool mirrorY);
void portraitOriginOf(int stored, int &horizontal, int &vertical);
