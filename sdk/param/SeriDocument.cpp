#include "SeriDocument.h"

#include "DocumentKeys.h"
#include "algorithm/Aes.h"
#include "algorithm/Base64.h"
#include "algorithm/Lzma.h"
#include "algorithm/Xor.h"
#include "filesystem/Path.h"
#include "filesystem/RoMmFile.h"
#include "filesystem/WoMmFile.h"
#include "string/JsonTag.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace {

const char kSeriHeaderKey[] = "__SERIALIZE__INFORMATION__";
constexpr std::size_t kSeriOptionBytes = 8;

// By aesIndex: CBC with 128- and 192-bit keys, then ECB with the same.
const utils::algorithm::aes::AESAlgorithm kSeriAesVariants[4] = {
    utils::algorithm::aes::AES128_CBC,
    utils::algorithm::aes::AES192_CBC,
    utils::algorithm::aes::AES128_ECB,
    utils::algorithm::aes::AES192_ECB,
};

const unsigned char *seriBytes(const char *data)
{
    return reinterpret_cast<const unsigned char *>(data);
}

// The payload of a document file: 0x210001 for an encoding that has none, 0x220001 when the
// encoder gave nothing (it fails only for want of memory).
SdkError encodeSeriPayload(const std::string &text, SeriOption option, std::string &payload)
{
    const char *key = param::documentKey(static_cast<unsigned>(option.detail.keyIndex));
    switch (option.detail.encoding) {
    case 0:
        payload = utils::algorithm::base64::encode(text);
        break;
    case 1:
        payload = utils::algorithm::XOR::encode(text, key, param::documentKeyLength);
        break;
    case 2:
        payload = utils::algorithm::lzma::compress(seriBytes(text.data()), text.size());
        break;
    case 3: {
        const std::vector<unsigned char> cipher =
            utils::algorithm::aes::encrypt(kSeriAesVariants[option.detail.aesIndex], seriBytes(text.data()), text.size(),
                                           seriBytes(key), param::documentKeyLength);
        payload.assign(cipher.begin(), cipher.end());
        break;
    }
    default:
        return SdkError_InvalidArgument;
    }
    return payload.empty() && !text.empty() ? SdkError_NoMemory : SdkError_Ok;
}

// The JSON text of a payload; false for an encoding that has none. A payload that does not
// decode gives text that does not parse.
bool decodeSeriPayload(const char *data, std::size_t length, SeriOption option, std::string &text)
{
    const char *key = param::documentKey(static_cast<unsigned>(option.detail.keyIndex));
    switch (option.detail.encoding) {
    case 0:
        text = utils::algorithm::base64::decode(data, length);
        return true;
    case 1:
        text = utils::algorithm::XOR::decode(data, length, key, param::documentKeyLength);
        return true;
    case 2:
        text = utils::algorithm::lzma::decompress(seriBytes(data), length);
        return true;
    case 3: {
        const std::vector<unsigned char> plain = utils::algorithm::aes::decrypt(
            kSeriAesVariants[option.detail.aesIndex], seriBytes(data), length, seriBytes(key), param::documentKeyLength);
        text.assign(plain.begin(), plain.end());
        return true;
    }
    default:
        return false;
    }
}

void removeSeriTemporary(const utils::path &temporary)
{
    if (utils::path::isExist(temporary.getPathA()) && !utils::path::isFolder(temporary.getPathA()))
        utils::path(temporary).rm();
}

} // namespace

SeriDocument::SeriDocument(const utils::JsonLoad &tag) : SeriObject(tag)
{
    m_info = &m_header;
}

SeriDocument::SeriDocument(const utils::JsonSave &tag, const std::string &extension)
    : SeriObject(tag), m_header(extension)
{
    m_info = &m_header;
}

SeriDocument::SeriDocument(SeriObject &&object, const SeriInfo *info) : SeriObject(std::move(object))
{
    if (info)
        m_header = *info;
    m_info = &m_header;
}

SeriDocument::SeriDocument(SeriDocument &&other) noexcept
    : SeriObject(std::move(other)), m_header(std::move(other.m_header))
{
    m_info = &m_header;
    other.m_info = &other.m_header;
}

SeriDocument &SeriDocument::operator=(SeriDocument &&other) noexcept
{
    if (this != &other) {
        SeriObject::operator=(std::move(other));
        m_header = std::move(other.m_header);
        m_info = &m_header;
        other.m_info = &other.m_header;
    }
    return *this;
}

SeriDocument::~SeriDocument() = default;

SeriDocument SeriDocument::clone() const
{
    return SeriDocument(SeriObject::clone(), &m_header);
}

const SeriInfo *SeriDocument::info() const
{
    return &m_header;
}

SdkError SeriDocument::writeToFile(const utils::path &path, SeriOption option) const
{
    if (m_header.extension.empty())
        m_header.extension = path.getExtensionA();
    // The header is part of the tree, which lives on the heap: storing it changes what the
    // document holds, not the document object.
    auto &self = const_cast<SeriDocument &>(*this);
    SeriObject header(utils::JsonSave::instance);
    if (m_header.save(header) == SdkError_Ok)
        self.setSeriObject(kSeriHeaderKey, std::move(header));

    std::string payload;
    SdkError code = encodeSeriPayload(stringfy(), option, payload);
    if (code != SdkError_Ok)
        return code;

    const utils::path temporary(path.getPathA() + ".tmp");
    {
        utils::wo_mmfile file(temporary, kSeriOptionBytes + payload.size());
        if (!file.isOpen()) {
            removeSeriTemporary(temporary);
            return SdkError_NotOpen;
        }
        char word[kSeriOptionBytes];
        for (std::size_t i = 0; i < kSeriOptionBytes; ++i)
            word[i] = static_cast<char>((option.value >> (8 * i)) & 0xFF);
        code = file.write(word, kSeriOptionBytes, 0);
        if (code == SdkError_Ok)
            code = file.write(payload.data(), payload.size(), kSeriOptionBytes);
        file.close();
    }
    if (code == SdkError_Ok && !utils::path(temporary).rename(path.getFileNameW()))
        code = SdkError_OpenFailed;
    if (code != SdkError_Ok)
        removeSeriTemporary(temporary);
    return code;
}

SdkError SeriDocument::readFromFile(const utils::path &path)
{
    std::string text;
    {
        const utils::ro_mmfile file(path, 0, 0);
        if (!file.isOpen())
            return SdkError_NotOpen;
        if (file.size() < kSeriOptionBytes)
            return SdkError_ParseFailed;
        const auto *bytes = seriBytes(file.data());
        SeriOption option;
        for (std::size_t i = 0; i < kSeriOptionBytes; ++i)
            option.value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
        if (!decodeSeriPayload(file.data() + kSeriOptionBytes, static_cast<std::size_t>(file.size()) - kSeriOptionBytes,
                               option, text))
            return SdkError_ParseFailed;
    }
    if (json().parser(text.data(), text.size()) != SdkError_Ok)
        return SdkError_ParseFailed;
    SeriObject header(utils::JsonLoad::instance);
    const SdkError code = getSeriObject(kSeriHeaderKey, header);
    if (code != SdkError_Ok)
        return code;
    return m_header.load(header);
}
