#pragma once

#include "UtilsExport.h"
#include "debug/SdkError.h"

#include <string>

// One blocking HTTP/1.1 request a call against a fixed host and port. Every call is bounded in
// time (30 s a step unless setTimeout says less); a failure gives 1 and one "Error: " line on
// standard error.
class UTILS_API HttpClient
{
public:
    HttpClient(const std::string &host, unsigned short port, bool keepAlive);
    HttpClient(const HttpClient &other);
    HttpClient &operator=(const HttpClient &other);
    virtual ~HttpClient();

    // The status is not looked at: a 404 page is a success with its body.
    SdkError get(const std::string &target, std::string &response);
    SdkError post(const std::string &target, const std::string &body, std::string &response);
    // The longest the connect, the write and the read may each take; 0 restores 30 s.
    void setTimeout(unsigned ms);

    // Alphanumerics and -._~ kept, space as '+', every other byte as %xx in lower case.
    static std::string urlEncode(const std::string &text);

private:
    SdkError request(bool isPost, const std::string &target, const std::string &body, std::string &response);

    std::string m_host;
    std::string m_port;
    bool m_keepAlive;
    unsigned m_timeoutMs;
};
