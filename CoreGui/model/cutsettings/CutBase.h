#pragma once

class QJsonObject;
class QXmlStreamWriter;

// Interface of a layer's cut parameters: the writers and the type queries that output code asks.
class CutBase
{
public:
    virtual ~CutBase() = default;

    virtual void writeJson(QJsonObject &object, bool writeHidden) const = 0;
    virtual void writeXml(QXmlStreamWriter &writer) const = 0;

    virtual bool isTool() const { return false; }
    virtual bool hasFill() const { return false; }
    virtual bool hasScan() const { return false; }
    virtual bool hasOffsetFill() const { return false; }
    virtual bool hasLine() const { return false; }
    virtual bool isImage() const { return false; }

    virtual float speed() const = 0;
};
