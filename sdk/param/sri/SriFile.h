#pragma once

#include "ParamExport.h"
#include "string/WcharAdapter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class SriWchar;

// The reading state over one binary property stream held by the caller: a 256-byte header
// with the magic and the format version, then the root object. The state only ever moves
// away from 0; no read passes the end of the stream.
class PARAM_API SriFile
{
public:
    enum State : std::int32_t {
        State_Reading = 0,
        State_FormatError = 2,
        State_BadSeparator = 4,
        State_NoValueEnd = 5,
    };

    SriFile();
    SriFile(const SriFile &other);
    SriFile &operator=(const SriFile &other);
    ~SriFile();

    // The stream must outlive the reading. True when the header is there and its magic matches.
    bool readFromStream(const char *data, std::size_t size);
    std::size_t Size();
    // Positions count from the end of the header.
    void SetPos(int pos, bool absolute);
    // All bits set when the state is not 0.
    std::size_t GetPos();
    void RCurSeek(long long delta);
    bool IsOk();

    void ReadStart();
    // 1 the split token, 2 the end token, 0 anything else.
    int ReadSplit();
    void ReadInt(int &value);
    void ReadSize(void *data, std::size_t size);
    // A counted text: a signed 32-bit byte count, then the bytes. The result is the read
    // buffer, ended by two zero bytes and valid until the next counted read.
    const void *ReadSizeEx();
    const char *ReadString();
    // The counted text's 2-byte characters widened to wchar_t; an odd last byte is dropped.
    const wchar_t *ReadWString();
    // Skips the rest of the current value, up to the split or end token at its own level.
    void MoveToDataEnd();
    void CheckSize(std::size_t size);
    void WriteErr(const char *text);
    const char *GetError();

private:
    friend class SriWchar;

    // The next n bytes of the stream, consumed; null, with the state set to 2, when fewer are
    // left or the position lies outside the stream.
    const char *take(std::size_t n);
    std::size_t bytesLeft() const;
    bool tokenAt(std::int64_t pos, const std::string &token) const;
    // Reads a counted text into the read buffer; count is its byte count, 0 on failure.
    const char *readCounted(std::size_t &count);
    void fail(State state);

    std::string m_error;
    std::string m_startToken;
    std::string m_endToken;
    std::string m_splitToken;
    WcharAdapter m_adapter;
    std::int32_t m_state = State_Reading;
    std::vector<char> m_buffer;
    std::size_t m_size = 0;
    const char *m_data = nullptr;
    // Absolute offset of the next byte; seeks may take it outside the stream, and the next
    // read then fails.
    std::int64_t m_pos = 0;
};
