#pragma once

#include "ShapeCreationTool.h"

// Tool 9: drags out the square box of a new bar code; the window makes the bar code and asks
// for its settings.
class BarCodeTool : public ShapeCreationTool
{
public:
    explicit BarCodeTool(EditWindow *canvas);
    ~BarCodeTool() override;

    void mouseDown(Point2 world) override;
    void mouseUp(Point2 world) override;
    bool keyPress(QKeyEvent *event) override;
    const char *name() const override { return "BarCode"; }

protected:
    bool forcedSquare() const override { return true; }
    int otherSnapCursor() const override { return Cursor_BarCode; }
    int lineCentreCursor() const override { return Cursor_Line; }
    void create() override;
    void paintPreview(QPainter *painter, const QRectF &box) override;

private:
    void showHint();
};
