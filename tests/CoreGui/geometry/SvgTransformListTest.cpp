#include "GeometryExpect.h"
#include "SvgTransformList.h"

#include <gtest/gtest.h>

// Where the point (1, 2) lands under a transform attribute; expected values worked by hand from
// the SVG definitions (matrix(a b c d e f) maps x to a x + c y + e and y to b x + d y + f).
TEST(SvgTransformList, MapsAPointAsTheSvgItemsDefine)
{
    struct Case
    {
        const char *text;
        Point2 expected;
    };
    const Case cases[] = {
        {"", {1, 2}},
        {"translate(10)", {11, 2}},
        {"translate(10 -3)", {11, -1}},
        {"  translate ( 3 , 4 )  ", {4, 6}},
        {"scale(2)", {2, 4}},
        {"scale(2,3)", {2, 6}},
        {"matrix(1 2 3 4 5 6)", {12, 16}},
        {"rotate(90)", {-2, 1}},
        {"rotate(90 1 1)", {0, 1}},
        {"skewX(45)", {3, 2}},
        {"skewY(45)", {1, 3}},
        // The rightmost item acts first.
        {"translate(10) scale(2)", {12, 4}},
        {"scale(2) translate(10)", {22, 4}},
        // An item not understood ends the list; what came before it stays.
        {"translate(5) bogus(1) scale(2)", {6, 2}},
        {"translate(5) rotate() scale(2)", {6, 2}},
        {"matrix(1 0 0 1 5)", {1, 2}},
        // A number that is not finite ends the item's numbers.
        {"translate(5 nan)", {6, 2}},
        {"translate(5 inf)", {6, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        expectNear(parseSvgTransform(QString::fromLatin1(c.text)).map(Point2(1, 2)), c.expected, 1e-4f);
    }
}
