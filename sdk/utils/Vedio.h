#pragma once

#include "UtilsExport.h"
#include "debug/SdkError.h"

#include <string>

namespace utils {

class Image;
class VedioImpl;
class path;

// A camera or video file's interface; this build captures nothing and its pointer stays null.
class UTILS_API Vedio
{
public:
    Vedio();
    explicit Vedio(int camera);
    explicit Vedio(const path &file);
    Vedio(const Vedio &other);
    Vedio &operator=(const Vedio &other);
    ~Vedio();

    SdkError open(const path &file);
    SdkError open(int camera);
    bool isOpen() const;
    void close();
    SdkError grab();
    SdkError capture(Image &frame);
    SdkError fetch(Image &frame);
    bool setFrame(int index);
    int getFrameWidth() const;
    int getFrameHeight() const;
    int totalFrames() const;
    double getFrameRate() const;
    static int getCameraCount();

private:
    VedioImpl *m_impl;
};

} // namespace utils
