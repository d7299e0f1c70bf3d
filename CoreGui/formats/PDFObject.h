#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>

class DecodeBudget;

// The objects of a PDF file as its reader builds them. A "null" in the file is no object: a
// null pointer stands for it in arrays, dictionaries and the object table.
enum PDFObjectKind {
    PDFKind_Bool = 0,
    PDFKind_Int = 1,
    PDFKind_Real = 2,
    PDFKind_String = 3,
    PDFKind_Name = 4,
    PDFKind_Array = 5,
    PDFKind_Dictionary = 6,
    PDFKind_Stream = 7,
    PDFKind_Reference = 9,
};

class PDFObject
{
public:
    explicit PDFObject(int kind) : kind(kind) {}
    virtual ~PDFObject() = default;
    PDFObject(const PDFObject &) = delete;
    PDFObject &operator=(const PDFObject &) = delete;

    const int kind;
};

class PDFObject_Bool : public PDFObject
{
public:
    explicit PDFObject_Bool(bool value) : PDFObject(PDFKind_Bool), value(value) {}
    bool value;
};

class PDFObject_Int : public PDFObject
{
public:
    explicit PDFObject_Int(qint32 value) : PDFObject(PDFKind_Int), value(value) {}
    qint32 value;
};

class PDFObject_Real : public PDFObject
{
public:
    explicit PDFObject_Real(float value) : PDFObject(PDFKind_Real), value(value) {}
    float value;
};

class PDFObject_String : public PDFObject
{
public:
    explicit PDFObject_String(const QByteArray &bytes = {}) : PDFObject(PDFKind_String), bytes(bytes) {}
    QByteArray bytes;
};

class PDFObject_Name : public PDFObject
{
public:
    explicit PDFObject_Name(const QByteArray &bytes = {}) : PDFObject(PDFKind_Name), bytes(bytes) {}
    QByteArray bytes;
};

// Owns its items; they are deleted from the last to the first.
class PDFObject_Array : public PDFObject
{
public:
    PDFObject_Array() : PDFObject(PDFKind_Array) {}
    ~PDFObject_Array() override;
    QList<PDFObject *> items;
};

// Owns its values; storing under a present key deletes the value it replaces.
class PDFObject_Dictionary : public PDFObject
{
public:
    PDFObject_Dictionary() : PDFObject(PDFKind_Dictionary) {}
    ~PDFObject_Dictionary() override;

    void insert(const QByteArray &key, PDFObject *value);
    // The value, or null when the key is absent or holds null.
    PDFObject *value(const QByteArray &key) const { return entries.value(key, nullptr); }
    // The key holds a name of exactly these bytes (a string of the same text does not count).
    bool hasName(const QByteArray &key, const QByteArray &name) const;

    QMap<QByteArray, PDFObject *> entries;
};

// The stream's dictionary is owned; data holds the bytes after the filter chain has run.
class PDFObject_Stream : public PDFObject
{
public:
    PDFObject_Stream() : PDFObject(PDFKind_Stream) {}
    ~PDFObject_Stream() override;

    // Takes ownership; a dictionary given before is deleted.
    void setDictionary(PDFObject_Dictionary *d);
    // Runs the stream's filter chain once, in place; true when every filter succeeded. Each
    // filter's output is held to the budget's stream limit and then taken from it; without a
    // budget, to one stream's limit.
    bool decode(DecodeBudget *budget = nullptr);
    // The names of the dictionary's Filter, in the order they apply.
    QList<QByteArray> filterNames() const;

    PDFObject_Dictionary *dictionary = nullptr;
    QByteArray data;
    bool decoded = false;
};

class PDFObject_Reference : public PDFObject
{
public:
    PDFObject_Reference(qint32 number, qint32 generation)
        : PDFObject(PDFKind_Reference), number(number), generation(generation) {}
    qint32 number;
    qint32 generation;
};

// Down-casts by kind; null when the object is null or of another kind.
template<class T, int Kind>
inline T *pdfCast(PDFObject *o) { return o && o->kind == Kind ? static_cast<T *>(o) : nullptr; }
inline PDFObject_Dictionary *pdfDictionary(PDFObject *o)
{ return pdfCast<PDFObject_Dictionary, PDFKind_Dictionary>(o); }
inline PDFObject_Stream *pdfStream(PDFObject *o) { return pdfCast<PDFObject_Stream, PDFKind_Stream>(o); }
inline PDFObject_Array *pdfArray(PDFObject *o) { return pdfCast<PDFObject_Array, PDFKind_Array>(o); }
inline PDFObject_Name *pdfName(PDFObject *o) { return pdfCast<PDFObject_Name, PDFKind_Name>(o); }
inline PDFObject_Int *pdfInt(PDFObject *o) { return pdfCast<PDFObject_Int, PDFKind_Int>(o); }
inline PDFObject_Reference *pdfReference(PDFObject *o)
{ return pdfCast<PDFObject_Reference, PDFKind_Reference>(o); }
// An integer or a real as a number; *ok false, and 0, for anything else.
inline float pdfNumber(const PDFObject *o, bool *ok)
{
    *ok = o && (o->kind == PDFKind_Int || o->kind == PDFKind_Real);
    if (!*ok)
        return 0.0f;
    return o->kind == PDFKind_Int ? float(static_cast<const PDFObject_Int *>(o)->value)
                                  : static_cast<const PDFObject_Real *>(o)->value;
}
// The first count items of an array as numbers into out; false when there are fewer or one is
// no number.
inline bool pdfNumbers(const PDFObject_Array *array, int count, float *out)
{
    if (!array || array->items.size() < count)
        return false;
    bool ok = true;
    for (int i = 0; ok && i < count; ++i)
        out[i] = pdfNumber(array->items.at(i), &ok);
    return ok;
}
