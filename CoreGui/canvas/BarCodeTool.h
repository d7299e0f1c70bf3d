#pragma once

#include "ShapeCreationTool.h"

class BarCodeShape;

// Tool 9: drags out the square box of a new bar code in the last bar code's settings and puts
// it in the document; the window asks for its settings and keeps it or takes it out again.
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
    static void discardNewBarCode(BarCodeShape *code);
};
