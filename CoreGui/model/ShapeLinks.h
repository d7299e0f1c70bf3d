#pragma once

class ProjectDocument;
class Shape;

// Breaks and restores the link between a using shape (a text laid on a path, a bitmap cropped
// by a mask) and the shape it uses, in both shapes and in the document's link map, for the
// steps that take one of the two out of the design and put it back.
class ShapeLinks
{
public:
    // The shape that user uses (a text's path, a bitmap's mask); null when none.
    static Shape *usedShapeOf(Shape *user);
    // The shape that uses s, by its back reference; null when none.
    static Shape *userOf(const Shape *s);
    // Points user at used, or clears its pointer when used is null; false for kinds that use
    // no other shape (the link is then left alone).
    static bool setUsedPointer(Shape *user, Shape *used);

    // s is leaving the design: its user forgets it.
    static void unlinkFromUser(ProjectDocument *doc, Shape *s, Shape *user);
    // s is leaving the design: it forgets the shape it uses.
    static void unlinkFromUsed(ProjectDocument *doc, Shape *s, Shape *used);
    // s is back: its user uses it again.
    static void relinkUser(ProjectDocument *doc, Shape *s, Shape *user);
    // s is back: it uses used again.
    static void relinkUsed(ProjectDocument *doc, Shape *s, Shape *used);
};
