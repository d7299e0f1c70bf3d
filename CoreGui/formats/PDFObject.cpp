/*
 * Frees nested objects through their containers: each destructor deletes the children it owns,
 * which delete theirs.
 */
#include "PDFObject.h"

PDFObject_Array::~PDFObject_Array()
{
    for (int i = items.size() - 1; i >= 0; --i)
        delete items.at(i);
}

PDFObject_Dictionary::~PDFObject_Dictionary()
{
    qDeleteAll(entries);
}

void PDFObject_Dictionary::insert(const QByteArray &key, PDFObject *value)
{
    auto it = entries.find(key);
    if (it != entries.end()) {
        // Storing the pointer already held must not delete it, or the entry would dangle.
        if (it.value() != value)
            delete it.value();
        it.value() = value;
    } else {
        entries.insert(key, value);
    }
}

bool PDFObject_Dictionary::hasName(const QByteArray &key, const QByteArray &name) const
{
    // pdfName returns null for a missing key or another kind, so both give false.
    const PDFObject_Name *n = pdfName(value(key));
    return n && n->bytes == name;
}

PDFObject_Stream::~PDFObject_Stream()
{
    delete dictionary;
}

void PDFObject_Stream::setDictionary(PDFObject_Dictionary *d)
{
    if (d != dictionary)
        delete dictionary;
    dictionary = d;
}
