#include "PathShape.h"
#include "TextShape.h"
#include "TextWeld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

std::unique_ptr<TextShape> overlappingText(bool weld)
{
    auto t = std::make_unique<TextShape>();
    t->font.family = t->font.name = QStringLiteral("DejaVu Sans");
    t->font.font = QFont(t->font.name);
    t->height = 10;
    t->vAlign = 2;
    // Negative spacing pushes the second ring into the first.
    t->letterSpacing = -40;
    t->weld = weld;
    t->setText(QStringLiteral("OO"));
    return t;
}

} // namespace

TEST(TextWeld, OverlappingGlyphsBecomeOneOutline)
{
    const TextShape::WeldFunction saved = TextShape::weldFunction();
    TextShape::setWeldFunction(&WeldTextOutline);
    auto plain = overlappingText(false);
    auto welded = overlappingText(true);
    PathShape *a = plain->toPath();
    PathShape *b = welded->toPath();
    TextShape::setWeldFunction(saved);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Four rings overlap in pairs; united they leave one outer ring and its holes.
    EXPECT_NE(a->prims.size(), b->prims.size());
    EXPECT_NEAR(plain->boundingBox().width, welded->boundingBox().width, 0.05);
    EXPECT_NEAR(plain->boundingBox().height, welded->boundingBox().height, 0.05);
    // The union covers less area than the rings counted one by one.
    EXPECT_LT(std::fabs(b->signedArea()), std::fabs(a->signedArea()));
}
