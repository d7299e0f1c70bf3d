#include "debug/Stacktrace.h"

#define BOOST_STACKTRACE_LINK
#define BOOST_STACKTRACE_USE_BACKTRACE
#include <boost/stacktrace.hpp>

namespace utils::debug {

std::string getStacktrace()
{
    return boost::stacktrace::to_string(boost::stacktrace::stacktrace());
}

} // namespace utils::debug
