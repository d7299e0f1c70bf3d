#include "TransformRules.h"

#include "Shape.h"

bool TransformRules::followsPath(const Shape *s)
{
    return s->type() == Shape::Kind_Text && s->testUser(Shape::hasPartner);
}

bool TransformRules::isSkipped(const Shape *s)
{
    return s->testUser(Shape::locked) || followsPath(s);
}

Transform2 TransformRules::rotatedAbout(Transform2 t, float angle, Point2 c)
{
    t.translate(-c);
    t.rotate(angle);
    t.translate(c);
    return t;
}

Transform2 TransformRules::appliedAbout(Transform2 t, const Transform2 &x, Point2 c)
{
    t.translate(-c);
    t = t * x;
    t.translate(c);
    return t;
}

bool TransformRules::activeTabsManual(const Shape *s)
{
    return s->testUser(s->activeTabList() == 1 ? Shape::manualTabsEdit : Shape::manualTabs);
}

void TransformRules::restoreManualTabs(Shape *s, const QVector<Point2> &tabs)
{
    if (activeTabsManual(s) && !s->tabPositions(false, false).isEmpty())
        s->setTabs(tabs, true);
}
