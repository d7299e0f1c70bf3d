#include "XlsxXml.h"

#include <expat.h>

#include <cstring>
#include <limits>

namespace utils {

namespace {

struct XlsxXmlState
{
    XML_Parser parser;
    XlsxXml::Handler *handler;
    int depth = 0;
    std::string failure;
};

void xlsxXmlStop(XlsxXmlState &state, const std::string &why)
{
    if (state.failure.empty())
        state.failure = why;
    XML_StopParser(state.parser, XML_FALSE);
}

void XMLCALL xlsxXmlStart(void *data, const XML_Char *name, const XML_Char **attributes)
{
    auto &state = *static_cast<XlsxXmlState *>(data);
    if (++state.depth > XlsxXml::maxDepth) {
        xlsxXmlStop(state, "XML nested deeper than 256 elements");
        return;
    }
    state.handler->start(XlsxXml::localName(name), attributes);
    if (!state.handler->failure.empty())
        xlsxXmlStop(state, state.handler->failure);
}

void XMLCALL xlsxXmlEnd(void *data, const XML_Char *name)
{
    auto &state = *static_cast<XlsxXmlState *>(data);
    --state.depth;
    state.handler->end(XlsxXml::localName(name));
    if (!state.handler->failure.empty())
        xlsxXmlStop(state, state.handler->failure);
}

void XMLCALL xlsxXmlText(void *data, const XML_Char *text, int length)
{
    auto &state = *static_cast<XlsxXmlState *>(data);
    state.handler->text(text, length);
}

} // namespace

std::string XlsxXml::parse(const std::string &bytes, Handler &handler)
{
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return "XML part too large";
    XlsxXmlState state;
    state.parser = XML_ParserCreate(nullptr);
    if (!state.parser)
        return "no memory for the XML parser";
    state.handler = &handler;
    XML_SetUserData(state.parser, &state);
    XML_SetElementHandler(state.parser, xlsxXmlStart, xlsxXmlEnd);
    XML_SetCharacterDataHandler(state.parser, xlsxXmlText);
    const XML_Status status = XML_Parse(state.parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE);
    std::string error = state.failure;
    if (error.empty() && status != XML_STATUS_OK) {
        error = std::string(XML_ErrorString(XML_GetErrorCode(state.parser))) + " at line " +
                std::to_string(XML_GetCurrentLineNumber(state.parser));
    }
    XML_ParserFree(state.parser);
    return error;
}

const char *XlsxXml::attribute(const char **attributes, const char *name)
{
    for (const char **a = attributes; a && a[0]; a += 2) {
        if (std::strcmp(localName(a[0]), name) == 0)
            return a[1];
    }
    return nullptr;
}

const char *XlsxXml::localName(const char *name)
{
    const char *colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

} // namespace utils
