#pragma once

#include "ParamExport.h"
#include "SeriInfo.h"
#include "SeriObject.h"
#include "SeriOption.h"
#include "debug/SdkError.h"

#include <string>

namespace utils {
class path;
}

// A tree of records with its header, written to and read from a document file: the 8-byte
// option word (little-endian) and the compact JSON text, encoded as the option says. The header
// is stored under "__SERIALIZE__INFORMATION__" at every write. Views taken from a document stay
// valid until it is destroyed or read again.
class PARAM_API SeriDocument : public SeriObject
{
public:
    // Empty, to be filled by readFromFile; the default header.
    explicit SeriDocument(const utils::JsonLoad &tag);
    // Owns an empty object; the header with that extension.
    SeriDocument(const utils::JsonSave &tag, const std::string &extension);
    SeriDocument(SeriDocument &&other) noexcept;
    SeriDocument &operator=(SeriDocument &&other) noexcept;
    ~SeriDocument() override;

    SeriDocument clone() const;
    // The document's own header, also after a move.
    const SeriInfo *info() const;

    // An empty extension becomes that of the path first, and the header is stored again. The
    // file is written beside the target as <name>.tmp and then renamed over it, so the target
    // is either the whole new document or left as it was: 0x210001 for an encoding of 4 to 15
    // (nothing is written), 0x230004 when the temporary file cannot be made, the write's code
    // when it fails, 0x270000 when the rename fails. No temporary file is left behind.
    SdkError writeToFile(const utils::path &path, SeriOption option) const;
    // 0x230004 for a file that is missing, empty or not mappable, 0x270001 for one shorter than
    // the option word, an encoding of 4 to 15 or a payload that is no JSON object (the document
    // then keeps its content). A readable file replaces the content; then 0x230003 or 0x260001
    // when it has no header object, else the header's load.
    SdkError readFromFile(const utils::path &path);

protected:
    SeriDocument(SeriObject &&object, const SeriInfo *info);

private:
    // writeToFile is const yet fills in the extension.
    mutable SeriInfo m_header;
};
