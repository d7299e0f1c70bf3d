#pragma once

#include <QColor>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QVector>

class Prefs;
class Shape;

// One colour met by an importer and the shapes registered under it.
struct ImportColorGroup
{
    quint8 red = 0;
    quint8 green = 0;
    quint8 blue = 0;
    int paletteIndex = -1;
    QVector<Shape *> shapes; // not owned
};

// Groups the shapes an importer creates by colour and, once the tree is complete, gives every
// colour a palette layer: the nearest palette colour when no earlier colour took it, else the
// nearest free one, else the lowest free layer.
class ImportColorMap
{
public:
    void addShape(const QColor &colour, Shape *shape);
    // Takes the shape out of its colour's group; the group stays.
    void removeShape(const QColor &colour, Shape *shape);
    // Takes every shape of the set out of its group.
    void removeShapes(const QSet<Shape *> &gone);
    // Registers a copy of a registered shape in the source's group.
    void addCopy(Shape *source, Shape *copy);
    void assignLayers();

    const QVector<ImportColorGroup> &colorGroups() const
    {
        compact();
        return groups;
    }

    // Whose "MatchToolLayerColors" counts; null: the defaults.
    const Prefs *prefs = nullptr;

private:
    // Where a filed shape is listed. A shape taken out leaves a null in its group's list, which
    // compact() drops, so that taking out many shapes costs no pass over the lists each.
    struct Place
    {
        int group = -1;
        int index = -1;
    };
    void file(int group, Shape *shape);
    void compact() const;

    QMap<QRgb, int> colorIndex;
    mutable QHash<Shape *, Place> shapeGroup;
    mutable QVector<ImportColorGroup> groups;
    mutable bool holes = false;
};
