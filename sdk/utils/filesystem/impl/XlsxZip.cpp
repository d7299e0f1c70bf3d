#include "XlsxZip.h"

#include <zip.h>

namespace utils {

namespace {

std::string xlsxZipError(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

} // namespace

XlsxZip::~XlsxZip()
{
    close();
}

std::string XlsxZip::openFile(const std::string &file)
{
    close();
    int code = 0;
    m_zip = zip_open(file.c_str(), ZIP_RDONLY, &code);
    return m_zip ? std::string() : xlsxZipError(code);
}

std::string XlsxZip::openBuffer(const void *data, std::size_t size)
{
    close();
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(data, size, 0, &error);
    if (source) {
        m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!m_zip)
            zip_source_free(source);
    }
    std::string text = m_zip ? std::string() : zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

void XlsxZip::close()
{
    if (m_zip) {
        zip_discard(m_zip);
        m_zip = nullptr;
    }
}

bool XlsxZip::hasEntry(const std::string &name) const
{
    return m_zip && zip_name_locate(m_zip, name.c_str(), 0) >= 0;
}

std::string XlsxZip::read(const std::string &name, std::string &bytes) const
{
    if (!m_zip)
        return "no archive";
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(m_zip, name.c_str(), 0, &stat) != 0)
        return "no entry " + name;
    if (!(stat.valid & ZIP_STAT_SIZE) || !(stat.valid & ZIP_STAT_COMP_SIZE))
        return "entry " + name + " has no size";
    if (stat.size > maxEntryBytes)
        return "entry " + name + " unpacks to more than 64 MiB";
    if (stat.size > maxPackRatio * stat.comp_size)
        return "entry " + name + " unpacks to more than 100 times its packed size";
    zip_file_t *file = zip_fopen_index(m_zip, stat.index, 0);
    if (!file)
        return "entry " + name + ": " + zip_strerror(m_zip);
    std::string data(static_cast<std::size_t>(stat.size), '\0');
    zip_int64_t got = 0;
    while (static_cast<zip_uint64_t>(got) < stat.size) {
        const zip_int64_t n = zip_fread(file, &data[static_cast<std::size_t>(got)], stat.size - got);
        if (n <= 0)
            break;
        got += n;
    }
    char extra;
    const bool more = static_cast<zip_uint64_t>(got) == stat.size && zip_fread(file, &extra, 1) > 0;
    std::string error;
    if (static_cast<zip_uint64_t>(got) != stat.size)
        error = "entry " + name + " is shorter than its header says: " + zip_file_strerror(file);
    else if (more)
        error = "entry " + name + " is longer than its header says";
    zip_fclose(file);
    if (error.empty())
        bytes.swap(data);
    return error;
}

} // namespace utils
